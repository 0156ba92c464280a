/*
 * Loads TrueType fonts, rasterises their glyphs with stb_truetype and lays UTF-8 text out as
 * placed bitmaps. Load shares one Font per path and hands it out only after Init has succeeded,
 * since metrics and glyphs read what Init sets up. Sizes are rounded by SizeKey both for the glyph
 * cache and in Scale, so bitmaps, advances and line metrics agree. LayOutInto works in two passes,
 * first cutting the text into lines with their widths, then placing glyphs along each baseline;
 * LayOut and LayOutKept differ only in whose buffers it fills.
 */
#include "engine/render/Font.h"

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/RegularFile.h"
#include "engine/Resources.h"

#include <stb_truetype.h>

#include <cmath>
#include <map>

namespace engine {

namespace {

// Next code point of UTF-8 text; malformed bytes read as U+FFFD, one byte at a time.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return uint32_t(uint8_t(s[k])); };
    const uint32_t c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The count of bytes that follow the lead byte. Stray continuation bytes, the overlong leads
    // C0 and C1, and leads above F4 give -1.
    const int extra = (c >= 0xC2 && c < 0xE0)   ? 1
                      : (c >= 0xE0 && c < 0xF0) ? 2
                      : (c >= 0xF0 && c < 0xF5) ? 3
                                                : -1;
    if (extra < 0 || i + size_t(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the payload bits of the lead byte: 1F, 0F or 07 for one, two or three
    // following bytes. For C3 A9 that is 3, then 3 << 6 | 29 hex gives E9 hex.
    uint32_t cp = c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        const uint32_t b = byte(i + size_t(k));
        // Only the lead byte is skipped, so the byte that broke the sequence is read again on its
        // own: C3 followed by 'A' gives U+FFFD and then 'A'.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = cp << 6 | (b & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

std::vector<uint32_t> Decode(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        out.push_back(NextCodepoint(s, i));
    return out;
}

// Glyph sizes are kept in quarter pixels, so that tiny differences in a computed size share bitmaps.
int SizeKey(float sizePx) {
    // 12.0 and 12.1 both give 48. The lower bound keeps a zero or negative size from producing a
    // zero scale.
    return std::clamp(int(std::lround(sizePx * 4.0f)), 1, 4 * 2048);
}

} // namespace

std::shared_ptr<Font> Font::Load(const std::string& path) {
    static std::map<std::string, std::shared_ptr<Font>> s_Fonts;
    // Only fonts that loaded are kept here, so a path that failed is tried, and logged, again on
    // the next call.
    if (auto it = s_Fonts.find(path); it != s_Fonts.end()) return it->second;
    std::string bytes, why;
    if (ReadRegularFile(path, bytes, c_MaxFileBytes, why) != FileRead::Ok) {
        Log::Error(Format("Font could not be loaded: {0}: {1}", path, why.empty() ? "not found" : why));
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    if (!font->Init()) {
        Log::Error(Format("Font could not be loaded: {0}: not a TrueType font", path));
        return nullptr;
    }
    s_Fonts[path] = font;
    return font;
}

std::shared_ptr<Font> Font::Default() {
    return Resources::LoadFont(c_DefaultName);
}

Font::Font(std::vector<uint8_t> data) : m_Data(std::move(data)), m_Info(std::make_unique<stbtt_fontinfo>()) {}

// Defined here because the unique_ptr needs the complete stbtt_fontinfo to delete it, and the
// header only declares that type.
Font::~Font() = default;

bool Font::Init() {
    if (m_Data.empty()) return false;
    const int offset = stbtt_GetFontOffsetForIndex(m_Data.data(), 0);
    // stb keeps a pointer into m_Data instead of copying it, so the bytes must stay in place and
    // unchanged as long as the Font lives.
    if (offset < 0 || !stbtt_InitFont(m_Info.get(), m_Data.data(), offset)) return false;
    stbtt_GetFontVMetrics(m_Info.get(), &m_Ascent, &m_Descent, &m_LineGap);
    m_HasKerning = m_Info->kern != 0 || m_Info->gpos != 0;
    return true;
}

float Font::Scale(float sizePx) const {
    // Uses the rounded size, so a text asked for at 12.1 pixels is measured and drawn as 12.0.
    return stbtt_ScaleForMappingEmToPixels(m_Info.get(), float(SizeKey(sizePx)) / 4.0f);
}

float Font::Ascent(float sizePx) const {
    return float(m_Ascent) * Scale(sizePx);
}
float Font::Descent(float sizePx) const {
    return float(m_Descent) * Scale(sizePx);
}
float Font::LineHeight(float sizePx) const {
    // Descent is negative, so subtracting it adds the part below the baseline.
    return float(m_Ascent - m_Descent + m_LineGap) * Scale(sizePx);
}

int Font::GlyphIndex(uint32_t codepoint) {
    if (auto it = m_GlyphIndices.find(codepoint); it != m_GlyphIndices.end()) return it->second;
    // A code point the font lacks gives index 0, the font's missing-glyph shape, and that answer
    // is cached as well.
    const int index = stbtt_FindGlyphIndex(m_Info.get(), int(codepoint));
    m_GlyphIndices.emplace(codepoint, index);
    return index;
}

float Font::Kerning(int glyphA, int glyphB, float sizePx) const {
    if (!m_HasKerning) return 0.0f;
    return float(stbtt_GetGlyphKernAdvance(m_Info.get(), glyphA, glyphB)) * Scale(sizePx);
}

std::shared_ptr<const Font::Glyph> Font::GetGlyph(uint32_t codepoint, float sizePx) {
    const int sizeKey = SizeKey(sizePx);
    // The code point fills the upper 32 bits and the size key the lower: 'A' at 12 pixels is 65 <<
    // 32 | 48.
    const uint64_t key = uint64_t(codepoint) << 32 | uint32_t(sizeKey);
    if (auto it = m_Glyphs.find(key); it != m_Glyphs.end()) return it->second;
    if (m_Glyphs.size() >= c_MaxCachedGlyphs) m_Glyphs.clear();

    auto glyph = std::make_shared<Glyph>();
    const int index = GlyphIndex(codepoint);
    const float scale = Scale(sizePx);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(m_Info.get(), index, &advance, &bearing);
    glyph->advance = float(advance) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(m_Info.get(), index, scale, scale, &x0, &y0, &x1, &y1);
    // A blank keeps w and h at 0 but already has its advance, so layout moves the pen without
    // placing a bitmap.
    if (x1 > x0 && y1 > y0 && !stbtt_IsGlyphEmpty(m_Info.get(), index)) {
        glyph->w = x1 - x0;
        glyph->h = y1 - y0;
        // stb's boxes are y-down from the baseline; the bitmap's bottom row sits at -y1 in y-up terms.
        glyph->left = x0;
        // A box from y0 = -9 to y1 = 2 is 11 rows high and gives bottom = -2, two pixels below the
        // baseline.
        glyph->bottom = -y1;
        std::vector<uint8_t> topDown(size_t(glyph->w) * size_t(glyph->h));
        stbtt_MakeGlyphBitmap(m_Info.get(), topDown.data(), glyph->w, glyph->h, glyph->w, scale, scale,
                              index);
        glyph->coverage.resize(topDown.size());
        for (int row = 0; row < glyph->h; ++row) {
            // stb writes the top row first, so the rows are copied in reverse: with 11 rows, row 0
            // takes source row 10.
            std::copy_n(topDown.data() + size_t(glyph->h - 1 - row) * size_t(glyph->w), glyph->w,
                        glyph->coverage.data() + size_t(row) * size_t(glyph->w));
        }
    }
    m_Glyphs.emplace(key, glyph);
    return glyph;
}

float Font::MeasureWidth(std::string_view utf8, float sizePx) {
    float pen = 0.0f;
    int previous = -1;
    for (uint32_t cp : Decode(utf8)) {
        const int index = GlyphIndex(cp);
        // Index 0 is a real glyph, so -1 marks the start of the text, where there is no pair to
        // kern.
        if (previous >= 0) pen += Kerning(previous, index, sizePx);
        pen += GetGlyph(cp, sizePx)->advance;
        previous = index;
    }
    return pen;
}

std::vector<Font::PlacedGlyph> Font::LayOut(std::string_view utf8, float sizePx, const RectF& rect,
                                            const TextStyle& style) {
    TextLayout out;
    LayOutInto(utf8, sizePx, rect, style, out);
    return std::move(out.glyphs);
}

const std::vector<Font::PlacedGlyph>& Font::LayOutKept(std::string_view utf8, float sizePx, const RectF& rect,
                                                       const TextStyle& style, TextLayout& kept) {
    // Every input that LayOutInto uses has to be compared here; a style field that starts to
    // affect layout but is left out would bring back stale glyphs.
    const bool same = kept.font == this && kept.text == utf8 && kept.sizePx == sizePx &&
                      kept.rect.x0 == rect.x0 && kept.rect.y0 == rect.y0 && kept.rect.x1 == rect.x1 &&
                      kept.rect.y1 == rect.y1 && kept.style.hAlign == style.hAlign &&
                      kept.style.vAlign == style.vAlign && kept.style.wrap == style.wrap &&
                      kept.style.lineSpacing == style.lineSpacing;
    if (same) return kept.glyphs;
    kept.font = this;
    kept.text.assign(utf8);
    kept.sizePx = sizePx;
    kept.rect = rect;
    kept.style = style;
    LayOutInto(utf8, sizePx, rect, style, kept);
    return kept.glyphs;
}

void Font::LayOutInto(std::string_view utf8, float sizePx, const RectF& rect, const TextStyle& style,
                      TextLayout& out) {
    std::vector<uint32_t>& text = out.codepoints;
    text.clear();
    for (size_t i = 0; i < utf8.size();)
        text.push_back(NextCodepoint(utf8, i));
    std::vector<TextLayout::Line>& lines = out.lines;
    lines.clear();
    const float maxWidth = rect.Width();

    // Greedy lines: a word that does not fit starts a new line; a word longer than a line stays whole.
    size_t lineBegin = 0;
    // The <= lets an empty text, or the end after a final '\n', still add a line: "a\n" gives two.
    // So lines is never empty and lines.size() - 1 below cannot wrap around.
    while (lineBegin <= text.size()) {
        float pen = 0.0f, widthAtBreak = 0.0f;
        size_t breakAt = std::string::npos; // index of the blank where the line may break
        int previous = -1;
        size_t i = lineBegin;
        bool hardBreak = false;
        for (; i < text.size(); ++i) {
            const uint32_t cp = text[i];
            if (cp == '\n') {
                hardBreak = true;
                break;
            }
            const int index = GlyphIndex(cp);
            const float kern = previous >= 0 ? Kerning(previous, index, sizePx) : 0.0f;
            const float advance = GetGlyph(cp, sizePx)->advance;
            // Needs a blank already passed on this line, which is why an overlong first word stays
            // whole. With 10-pixel glyphs, no kerning and a width of 50, "abc defg" overflows at
            // 'e' and breaks at index 3 with width 30.
            if (style.wrap && cp != ' ' && pen + kern + advance > maxWidth && breakAt != std::string::npos)
                break;
            if (cp == ' ') {
                breakAt = i;
                widthAtBreak = pen;
            }
            pen += kern + advance;
            previous = index;
        }
        if (i < text.size() && !hardBreak) {
            // Wrapped at the last blank before the word that did not fit.
            lines.push_back({lineBegin, breakAt, widthAtBreak});
            lineBegin = breakAt + 1;
            while (lineBegin < text.size() && text[lineBegin] == ' ')
                ++lineBegin;
            continue;
        }
        size_t end = i;
        float width = pen;
        // Trailing blanks are taken off the width too, so that centred and right-aligned lines are
        // placed by their visible text.
        while (end > lineBegin && text[end - 1] == ' ') {
            --end;
            width -= GetGlyph(' ', sizePx)->advance;
        }
        lines.push_back({lineBegin, end, width});
        if (!hardBreak) break;
        lineBegin = i + 1;
    }

    const float ascent = Ascent(sizePx), descent = Descent(sizePx);
    const float lineHeight = LineHeight(sizePx) * style.lineSpacing;
    // From the top of the first line to the bottom of the last: ascent 12, descent -4, line height
    // 18 and three lines give 16 + 36 = 52.
    const float blockHeight = ascent - descent + lineHeight * float(lines.size() - 1);
    float top = rect.y1;
    if (style.vAlign == VAlign::Bottom) top = rect.y0 + blockHeight;
    // y points up, so top is the upper edge of the block. A block 52 high in a rectangle from 0 to
    // 100 gets top 76 and ends at 24.
    if (style.vAlign == VAlign::Middle) top = (rect.y0 + rect.y1 + blockHeight) * 0.5f;

    std::vector<PlacedGlyph>& placed = out.glyphs;
    placed.clear();
    for (size_t l = 0; l < lines.size(); ++l) {
        const TextLayout::Line& line = lines[l];
        // Rounded once for the line, so that its glyphs all sit on the same pixel row.
        const int baseline = int(std::floor(top - ascent - lineHeight * float(l) + 0.5f));
        float pen = rect.x0;
        if (style.hAlign == HAlign::Center) pen = (rect.x0 + rect.x1 - line.width) * 0.5f;
        if (style.hAlign == HAlign::Right) pen = rect.x1 - line.width;
        int previous = -1;
        for (size_t i = line.begin; i < line.end; ++i) {
            const int index = GlyphIndex(text[i]);
            if (previous >= 0) pen += Kerning(previous, index, sizePx);
            auto glyph = GetGlyph(text[i], sizePx);
            if (glyph->w > 0) {
                // Only the drawn position is rounded while pen keeps its fraction, so errors do
                // not add up: advances of 10.4 from 0 land at 0, 10, 21 and 31.
                const int x = int(std::floor(pen + 0.5f)) + glyph->left;
                placed.push_back({glyph, x, baseline + glyph->bottom});
            }
            pen += glyph->advance;
            previous = index;
        }
    }
}

} // namespace engine
