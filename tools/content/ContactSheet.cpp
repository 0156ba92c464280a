/*
 * Draws a single sheet for looking over a finished build: a card per level, then a row of pattern
 * tiles, then a grid of UI pieces. Make loads the font first, because the labels depend on it,
 * then works out the full size, creates the sheet and paints it from top to bottom. Later drawing
 * covers earlier drawing, so panels come before pictures, and pictures before grid lines and
 * labels. Level pictures and coverage come from the builder, while patterns and UI pieces are
 * rendered here.
 */
#include "ContactSheet.h"

#include "ArtKit.h"
#include "PatternArt.h"
#include "UiArt.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Labels are drawn with stb_truetype, compiled privately into this file.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace content {

namespace {
constexpr int c_CardW = 540;
constexpr int c_CardH = 330;
constexpr int c_Columns = 2;
constexpr int c_Margin = 20;
constexpr int c_PictureBox = 260;

// The game's own font, so that the sheet reads the same on every system.
class Font {
  public:
    // m_Info keeps pointers into m_Data, so the bytes must stay in place for as long as the font
    // is used; do not copy or move a Font. Empty data is caught first, since the offset lookup
    // reads the bytes.
    explicit Font(std::string data) : m_Data(std::move(data)) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_Data.data());
        const int offset = m_Data.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes, 0);
        m_Ok = offset >= 0 && stbtt_InitFont(&m_Info, bytes, offset);
    }
    bool Ok() const { return m_Ok; }

    void Draw(Raster& r, const std::string& text, int x, int baseline, double px, const Color& color) {
        if (!m_Ok) return;
        float scale = stbtt_ScaleForPixelHeight(&m_Info, static_cast<float>(px));
        // The pen keeps its fraction and is cut to whole pixels per glyph only, so rounding does
        // not add up along the text.
        double pen = x;
        // Each byte is one code point, which suits ASCII labels; unsigned keeps bytes above 127
        // from turning negative.
        for (unsigned char ch : text) {
            int adv = 0, lsb = 0, x0, y0, x1, y1;
            stbtt_GetCodepointHMetrics(&m_Info, ch, &adv, &lsb);
            stbtt_GetCodepointBitmapBox(&m_Info, ch, scale, scale, &x0, &y0, &x1, &y1);
            int w = x1 - x0, h = y1 - y0;
            // A space has an empty box: nothing is drawn, but the pen still advances.
            if (w > 0 && h > 0) {
                std::vector<unsigned char> bmp(static_cast<size_t>(w) * h);
                stbtt_MakeCodepointBitmap(&m_Info, bmp.data(), w, h, w, scale, scale, ch);
                for (int j = 0; j < h; ++j)
                    for (int i = 0; i < w; ++i) {
                        // The box is relative to the pen and the baseline, so y0 is negative for
                        // the part above the line. Pixels off the raster are skipped.
                        int tx = static_cast<int>(pen) + x0 + i, ty = baseline + y0 + j;
                        if (tx < 0 || ty < 0 || tx >= r.Width() || ty >= r.Height()) continue;
                        // Glyph coverage times the colour's opacity. At 0.5 the pixel becomes half
                        // text and half background, and an opaque background stays opaque (0.5 + 1
                        // * 0.5).
                        float a = bmp[static_cast<size_t>(j) * w + i] / 255.0f * static_cast<float>(color.a);
                        Raster::Pixel& d = r.At(tx, ty);
                        d.r = static_cast<float>(color.r) * a + d.r * (1 - a);
                        d.g = static_cast<float>(color.g) * a + d.g * (1 - a);
                        d.b = static_cast<float>(color.b) * a + d.b * (1 - a);
                        d.a = a + d.a * (1 - a);
                    }
            }
            pen += adv * scale;
        }
    }

  private:
    std::string m_Data;
    stbtt_fontinfo m_Info{};
    bool m_Ok = false;
};

// A regular file only: a FIFO or a folder in its place would hang the read or read as nothing.
bool ReadFontFile(const std::string& path, std::string& data) {
    std::error_code ec;
    // With an error code a missing path returns false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading through buffer iterators leaves the stream state alone at the end of the file, so
    // this is false when the file could not be opened.
    return bool(in);
}

void Box(Raster& r, int x, int y, int w, int h, const Color& c, double radius = 0) {
    r.Fill(Path::RoundRect({x * 1.0, y * 1.0}, {x + w * 1.0, y + h * 1.0}, radius), c);
}
} // namespace

// The sheet is replaced only after the font has loaded; on failure it keeps its old content and
// error tells why.
bool ContactSheet::Make(const ContentBuilder& built, const std::string& fontFile, Raster& sheet,
                        std::string& error) {
    std::string fontData;
    if (!ReadFontFile(fontFile, fontData)) {
        error = "cannot read the font " + fontFile;
        return false;
    }
    Font font(std::move(fontData));
    if (!font.Ok()) {
        error = "the font " + fontFile + " is not a TrueType font";
        return false;
    }
    Path::SetDetail(1.0);
    const auto& levels = built.Levels();
    // Rounds up, so 3 levels in 2 columns take 2 rows.
    int levelRows = static_cast<int>((levels.size() + c_Columns - 1) / c_Columns);
    std::vector<UiArt::Piece> ui = UiArt::All();
    const int uiCell = 120, uiPerRow = (c_Columns * c_CardW + (c_Columns - 1) * c_Margin) / uiCell;
    int uiRows = static_cast<int>((ui.size() + uiPerRow - 1) / uiPerRow);
    const std::vector<std::string>& patterns = PatternArt::Names();
    int width = c_Margin + c_Columns * (c_CardW + c_Margin);
    // Must be kept in step with the moves of y further down: 60 for the title, 50 for each later
    // heading and 110 for the pattern row. With 3 levels and 10 UI pieces, 9 to a row, it comes to
    // 20 + 60 + 700 + 210 + 240 + 20 = 1250.
    int height =
        c_Margin + 60 + levelRows * (c_CardH + c_Margin) + 50 + 110 + 50 + uiRows * uiCell + c_Margin;
    sheet = Raster(width, height);
    sheet.Clear(Color::Rgb(0xf3f0fa));
    font.Draw(sheet, "MemoDraw content: levels, pieces and patterns", c_Margin, c_Margin + 34, 30,
              ArtKit::Ink());

    for (size_t i = 0; i < levels.size(); ++i) {
        const ContentBuilder::LevelSummary& l = levels[i];
        int cx = c_Margin + static_cast<int>(i % c_Columns) * (c_CardW + c_Margin);
        int cy = c_Margin + 60 + static_cast<int>(i / c_Columns) * (c_CardH + c_Margin);
        Box(sheet, cx, cy, c_CardW, c_CardH, Color::Rgb(0xffffff), 18);
        std::string title = std::to_string(l.id) + "  " + l.picture + "  " + std::to_string(l.columns) + "x" +
                            std::to_string(l.rows) + (l.onboarding ? "  onboarding" : "");
        font.Draw(sheet, title, cx + 16, cy + 32, 22, ArtKit::Ink());

        // The final picture fitted into its box, with the piece grid over it.
        const Raster& fin = l.finalPicture;
        // The smaller ratio makes both sides fit: 1024 x 512 becomes 260 x 130 and is then centred
        // with 65 free above.
        double scale = std::min(static_cast<double>(c_PictureBox) / fin.Width(),
                                static_cast<double>(c_PictureBox) / fin.Height());
        int pw = static_cast<int>(fin.Width() * scale), ph = static_cast<int>(fin.Height() * scale);
        int px = cx + 16 + (c_PictureBox - pw) / 2, py = cy + 50 + (c_PictureBox - ph) / 2;
        sheet.DrawOver(fin.Resized(pw, ph), px, py);
        Color grid = Color::Rgb(0x3a2f5b, 0.7);
        for (int c = 0; c <= l.columns; ++c) {
            // Multiplying before dividing keeps rounding from piling up. The last line moves in by
            // its own width to stay on the picture: 260 pixels in 3 columns give 0, 86, 173 and
            // 258.
            int x = px + c * pw / l.columns - (c == l.columns ? 2 : 0);
            Box(sheet, x, py, 2, ph, grid);
        }
        for (int r = 0; r <= l.rows; ++r) {
            int y = py + r * ph / l.rows - (r == l.rows ? 2 : 0);
            Box(sheet, px, y, pw, 2, grid);
        }
        // Coverage of each piece, in the middle of its cell.
        for (int r = 0; r < l.rows; ++r)
            for (int c = 0; c < l.columns; ++c) {
                // Coverage is a fraction stored row by row; adding 0.5 before the cut rounds to
                // the nearest percent.
                std::string pct = std::to_string(static_cast<int>(
                                      l.coverage[static_cast<size_t>(r * l.columns + c)] * 100 + 0.5)) +
                                  "%";
                int tx = px + c * pw / l.columns + 6, ty = py + r * ph / l.rows + 18;
                Box(sheet, tx - 3, ty - 15, 44, 20, Color::Rgb(0xffffff, 0.75), 5);
                font.Draw(sheet, pct, tx, ty, 14, ArtKit::Ink());
            }

        // Patterns, one per drawing layer.
        int sx = cx + 16 + c_PictureBox + 24;
        for (size_t p = 0; p < l.patterns.size(); ++p) {
            // Steps of 88 leave 8 pixels between the 80-pixel frames; the third frame ends at 304
            // of the card's 330.
            int sy = cy + 50 + static_cast<int>(p) * 88;
            Raster tile = PatternArt::Render(l.patterns[p]).Resized(76, 76);
            // Painted before the tile, which is 4 pixels smaller and so leaves a 2-pixel border.
            Box(sheet, sx - 2, sy - 2, 80, 80, ArtKit::Ink(), 6);
            sheet.DrawOver(tile, sx, sy);
            font.Draw(sheet, "layer " + std::to_string(p) + ": " + l.patterns[p], sx + 90, sy + 44, 18,
                      ArtKit::Ink());
        }
    }

    int y = c_Margin + 60 + levelRows * (c_CardH + c_Margin) + 36;
    font.Draw(sheet, "Patterns (tiled 2 x 2 to show the seams) and the hidden cover", c_Margin, y, 22,
              ArtKit::Ink());
    y += 14;
    std::vector<std::string> all = patterns;
    all.push_back("hidden");
    for (size_t p = 0; p < all.size(); ++p) {
        Raster tile = PatternArt::Render(all[p]).Resized(48, 48);
        // Four 48-pixel copies make a block 96 wide, so steps of 118 leave a gap of 22.
        int x = c_Margin + static_cast<int>(p) * 118;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                sheet.DrawOver(tile, x + i * 48, y + j * 48);
        font.Draw(sheet, all[p], x, y + 96 + 18, 15, ArtKit::Ink());
    }
    y += 110 + 40;
    font.Draw(sheet, "UI art", c_Margin, y, 22, ArtKit::Ink());
    y += 12;
    for (size_t i = 0; i < ui.size(); ++i) {
        int x = c_Margin + static_cast<int>(i % uiPerRow) * uiCell;
        int ty = y + static_cast<int>(i / uiPerRow) * uiCell;
        const Raster& img = ui[i].image;
        double s = std::min(96.0 / img.Width(), 86.0 / img.Height());
        // A very flat image could shrink to nothing: 960 x 4 is scaled by 0.1, giving a height of
        // 0.4, which is raised to 1.
        int w = std::max(1, static_cast<int>(img.Width() * s)),
            h = std::max(1, static_cast<int>(img.Height() * s));
        Box(sheet, x, ty, uiCell - 8, uiCell - 8, Color::Rgb(0xe4def5), 10);
        // Centred in the upper 86 pixels of the panel, which leaves the strip below for the label.
        sheet.DrawOver(img.Resized(w, h), x + (uiCell - 8 - w) / 2, ty + 4 + (86 - h) / 2);
        // Long names lose their first three characters to fit the cell; the length test also
        // guarantees that substr(3) is within the name.
        std::string label = ui[i].name.size() > 15 ? ui[i].name.substr(3) : ui[i].name;
        font.Draw(sheet, label, x + 4, ty + uiCell - 14, 11, ArtKit::Ink());
    }
    return true;
}

} // namespace content
