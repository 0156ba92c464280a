#pragma once
// A TrueType font rasterised with stb_truetype. Glyph bitmaps are made on first use for each size and
// kept; draws hold on to the bitmaps they use, so clearing the cache never pulls one from under a draw.
#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct stbtt_fontinfo;

namespace engine {

class Font {
  public:
    // The font resource (assets/fonts/) used where a text names none.
    static constexpr const char* c_DefaultName = "DejaVuSans-Bold";
    // The cache starts afresh past this many glyph bitmaps (sizes that animate would grow it forever).
    static constexpr size_t c_MaxCachedGlyphs = 4096;
    // A font file larger than this is refused unread (the shipped one is under 1 MB).
    static constexpr size_t c_MaxFileBytes = size_t(32) << 20;

    struct Glyph {
        int w = 0; // bitmap size in pixels (0 for blanks)
        int h = 0;
        int left = 0; // the bitmap's bottom-left corner relative to the pen on the baseline, y up
        int bottom = 0;
        float advance = 0.0f;
        std::vector<uint8_t> coverage; // w x h, rows bottom-up like every pixel array
    };

    // A glyph placed for drawing: (x, y) is the bottom-left pixel of its bitmap in framebuffer pixels.
    struct PlacedGlyph {
        std::shared_ptr<const Glyph> glyph;
        int x = 0;
        int y = 0;
    };

    // A text's glyphs as last laid out, kept by whoever draws that text (see LayOutKept).
    struct TextLayout {
        const Font* font = nullptr;
        std::string text;
        float sizePx = 0.0f;
        RectF rect;
        TextStyle style;
        std::vector<PlacedGlyph> glyphs;
        // Reused between layouts, so laying a text out again allocates nothing once they are big enough.
        struct Line {
            size_t begin, end; // code point range, trailing blanks excluded
            float width;
        };
        std::vector<uint32_t> codepoints;
        std::vector<Line> lines;
    };

    // The font at a path, loaded once and shared; empty (with an error in the log) when it cannot be read.
    static std::shared_ptr<Font> Load(const std::string& path);
    static std::shared_ptr<Font> Default();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Metrics for a font size in pixels (the em size). Descent is negative (below the baseline).
    float Ascent(float sizePx) const;
    float Descent(float sizePx) const;
    float LineHeight(float sizePx) const;

    std::shared_ptr<const Glyph> GetGlyph(uint32_t codepoint, float sizePx);
    // Width of one line of UTF-8 text from the first pen position to the last.
    float MeasureWidth(std::string_view utf8, float sizePx);
    // Places the glyphs of UTF-8 text inside rect: lines break at '\n' (and at spaces when style.wrap is
    // set and a line would be wider than rect), each line aligned left, centred or right, the block of lines
    // at the bottom, middle or top. Glyphs may reach outside rect when the text does not fit.
    std::vector<PlacedGlyph> LayOut(std::string_view utf8, float sizePx, const RectF& rect,
                                    const TextStyle& style);
    // The same into a kept layout, done again only when the text, size, rectangle, style or font differ.
    const std::vector<PlacedGlyph>& LayOutKept(std::string_view utf8, float sizePx, const RectF& rect,
                                               const TextStyle& style, TextLayout& kept);

    size_t CachedGlyphs() const { return m_Glyphs.size(); }

  private:
    explicit Font(std::vector<uint8_t> data);
    bool Init();
    float Scale(float sizePx) const;
    int GlyphIndex(uint32_t codepoint);
    float Kerning(int glyphA, int glyphB, float sizePx) const;
    void LayOutInto(std::string_view utf8, float sizePx, const RectF& rect, const TextStyle& style,
                    TextLayout& out);

    std::vector<uint8_t> m_Data;
    std::unique_ptr<stbtt_fontinfo> m_Info;
    int m_Ascent = 0;
    int m_Descent = 0;
    int m_LineGap = 0;
    bool m_HasKerning = false;
    std::unordered_map<uint64_t, std::shared_ptr<const Glyph>> m_Glyphs;
    std::unordered_map<uint32_t, int> m_GlyphIndices;
};

} // namespace engine
