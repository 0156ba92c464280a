#pragma once
// The CPU renderer core: a framebuffer with a stencil plane and the drawing primitives the UI renderer
// calls while it walks the UI tree.
//
// Pixel conventions
// - The framebuffer is RGBA8 with straight (not premultiplied) alpha, W x H, stored row by row from the
//   bottom row up: pixel (x, y) starts at Pixels()[(x + y * W) * 4], y = 0 is the bottom row. It is ready to
//   show as it is; WritePng flips it to the top-down order image files use.
// - Textures come in as PixelView in the same layout (straight RGBA8, bottom-up). Sprite rectangles are in
//   texture pixels, measured from the texture's bottom-left corner.
// - Rectangles are floats in framebuffer pixels, origin bottom-left, y up. A pixel is drawn when its centre
//   lies inside the destination rectangle (and inside the clip), so rectangles that share an edge never
//   draw a pixel twice.
// - The stencil plane is one byte per pixel beside the framebuffer, in the same layout.
//
// How to use it
//   Raster r(1080, 1920);
//   r.Clear({0, 0, 0, 1});
//   r.DrawImage(texView, spriteRect, destRect, state);     // state: colour, group alpha, clip, effects
//   r.DrawText(*Font::Default(), "NICE!", 64, labelRect, state, {HAlign::Center, VAlign::Middle});
//   r.Flush();                                             // now r.Pixels() holds the frame
// Draws are recorded and carried out by Flush(), band by band (BandHeight() rows at a time) so that each
// band of the framebuffer stays in cache while every draw that touches it is blended. The texture pixels
// of a recorded draw must therefore stay alive and unchanged until Flush(). Draws that cannot show (fully
// transparent, outside the framebuffer or the clip, empty) are dropped when they are recorded, and draws
// that a later opaque draw covers completely are left out when flushing.
//
// Speed
// - Mark fully opaque textures (PixelView::opaque): their untinted draws become row copies, and they can
//   hide what lies under them.
// - Unscaled, pixel-aligned draws read texels directly and cost about what a blend costs. Scaled draws
//   cost more: Filter::Nearest about twice a blend, Filter::Bilinear (the default) about four to five
//   times. Choose Nearest where a blocky look is fine (drawing layers, whose pixels are painted squares).
#include "engine/render/DrawState.h"
#include "engine/render/Font.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SmoothInkAvx2.h"
#include "engine/render/SmoothMask.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Raster {
  public:
    static constexpr int c_DefaultBandHeight = 32;

    struct Stats {
        int recorded = 0; // primitive pieces recorded (a nine-slice is up to nine, a text one per glyph)
        int skipped = 0;  // primitive calls dropped because nothing of them could show
        int hidden = 0;   // pieces not carried out because a later opaque draw covers them
    };

    Raster() = default;
    Raster(int width, int height);

    // New size: transparent black pixels, stencil 0, pending draws dropped.
    void Resize(int width, int height);
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // Rows blended per band while flushing; 0 blends every draw over the whole framebuffer in turn.
    void SetBandHeight(int rows) { m_BandHeight = rows < 0 ? 0 : rows; }
    int BandHeight() const { return m_BandHeight; }

    // The frame as far as it has been flushed.
    const uint8_t* Pixels() const { return m_Pixels.data(); }
    uint8_t* MutablePixels() { return m_Pixels.data(); }
    const uint8_t* PixelAt(int x, int y) const {
        return m_Pixels.data() + (size_t(y) * size_t(m_Width) + size_t(x)) * 4;
    }
    const uint8_t* StencilPlane() const { return m_Stencil.data(); }
    uint8_t StencilAt(int x, int y) const { return m_Stencil[size_t(y) * size_t(m_Width) + size_t(x)]; }
    PixelView View() const { return {m_Width, m_Height, m_Pixels.data(), false}; }

    void Clear(const ColorF& color);
    void ClearStencil(uint8_t value = 0);

    // A rectangle of state.color (placeholders, fades to black).
    void DrawRect(const RectF& dst, const DrawState& state);
    // The sprite rectangle src of tex, scaled to dst.
    void DrawImage(const PixelView& tex, const RectF& src, const RectF& dst, const DrawState& state);
    void DrawImage(const PixelView& tex, const RectF& dst, const DrawState& state);
    // Nine-slice: corners keep their size (borders in texture pixels times borderScale, shrunk when dst is
    // too small for them), edges stretch along one axis, the centre along both (or is left out).
    // The four edges of a nine-slice along one axis: lo, lo + a, hi - b, hi; when both borders do not fit,
    // they shrink together to share what there is.
    static void SliceSpans(float lo, float hi, float a, float b, float out[4]);
    void DrawSliced(const PixelView& tex, const RectF& src, const Borders& borders, const RectF& dst,
                    const DrawState& state, float borderScale = 1.0f, bool fillCenter = true);
    // The sprite repeated at its pixel size times tileScale, starting from dst's bottom-left corner and
    // shifted by offset in units of one repetition (the material's "_Offset").
    void DrawTiled(const PixelView& tex, const RectF& src, const RectF& dst, const DrawState& state,
                   Vec2F offset = {}, float tileScale = 1.0f);
    // A simple image of which only fill.amount shows: a part cut from one side, or a pie from the origin.
    void DrawFilled(const PixelView& tex, const RectF& src, const RectF& dst, const DrawState& state,
                    const FillParams& fill);
    // A drawing layer: its painted pixels (alpha > 0) in their own colours or all in state.color.
    void DrawLayer(const PixelView& tex, const RectF& src, const RectF& dst, const DrawState& state,
                   LayerColours colours);
    // A painted texture's smooth field (SmoothField) as a shape: the field sampled like an image and cut
    // with a soft threshold at one half about a pixel wide, filled with state.color or the mixed channels,
    // shaded by the style's rim and grain. peaks (may be empty) let what has nothing to show be passed
    // over; they must agree with the field.
    void DrawSmoothMask(const PixelView& field, const SmoothPeaks& peaks, const RectF& src, const RectF& dst,
                        const DrawState& state, const SmoothMaskStyle& style);
    // A stencil mask: writes value into the stencil plane wherever the sprite has alpha > 0 inside dst
    // (and the clip, and the stencil test of state.effects, for nested masks). Draws no colour.
    void DrawMask(const PixelView& tex, const RectF& src, const RectF& dst, const DrawState& state,
                  uint8_t value = 1);
    // UTF-8 text in state.color, laid out inside dst (Font::LayOut; with kept, laid out again only when
    // something it depends on changed).
    void DrawText(Font& font, std::string_view text, float sizePx, const RectF& dst, const DrawState& state,
                  const TextStyle& style = {}, Font::TextLayout* kept = nullptr);
    // Small sprites, each centred on its position, tinted by its colour and state.color. An empty texture
    // draws soft round dots.
    void DrawParticles(const PixelView& tex, const RectF& src, std::span<const RasterParticle> particles,
                       const DrawState& state);

    // Damage support. Between BeginCapture and EndCapture, the boxes of the recorded draws are united and
    // everything that decides their pixels is hashed (texture contents aside: only the pixel pointer): two
    // captures with the same hash draw the same pixels from the same texels. With boxes, each draw's own
    // box is appended there too (particles: many small draws far apart damage only where they are).
    // solid: the largest draw box that comes out one opaque colour whatever lies below, with nothing of
    // the capture drawn over it later (a panel, a nine-slice's flat centre); solidKey names that colour.
    // Where two captures' solid boxes with the same key overlap, the pixels are the same in both.
    struct Capture {
        IntRect box;
        uint64_t hash = 0;
        IntRect solid;
        uint64_t solidKey = 0;
    };
    static constexpr long long c_SolidMinPixels = 64 * 64; // smaller solid boxes are not worth naming
    void BeginCapture(std::vector<IntRect>* boxes = nullptr);
    Capture EndCapture();
    // Keeps of the recorded draws only their parts inside these rectangles (which must not overlap): a
    // damaged redraw. Every pixel inside them comes out as a full redraw would give it.
    void ClipPending(std::span<const IntRect> rects);

    // Resampling cache: a scaled draw of a texture with an id (PixelView::id) whose texels, placement and
    // filter are the same as in the flush before is fetched from a copy resampled once at its on-screen size
    // (row by row as rows are needed) instead of being filtered again: the same pixels. The copies live in
    // c_ResampleSlots buffers, reserved with the framebuffer (memory is only taken where a copy writes), so
    // keeping a copy never allocates; a copy not used for c_ResampleKeep flushes gives its slot up, and when
    // all that can hold it are taken the least recently used one not needed in this flush goes. Small draws
    // (particles) are not kept. A linear fill is the whole image cut to its part, so one copy serves every
    // amount. On by default.
    static constexpr int c_ResampleSlots = 16;
    // The first slots hold a copy up to the framebuffer's size, the others up to this share of it (the
    // many small pictures of a screen: buttons, stars, bars).
    static constexpr int c_ResampleLargeSlots = 8;
    static constexpr size_t c_ResampleSmallShare = 8;
    static constexpr int c_ResampleKeep = 120;
    static constexpr long long c_ResampleMinPixels = 64 * 64;
    void SetResampleCache(bool on);
    size_t ResampledCopies() const;

    // Carries out every recorded draw, in order.
    void Flush();
    size_t PendingDraws() const { return m_Commands.size(); }
    const Stats& FrameStats() const { return m_Stats; }
    void ResetStats() { m_Stats = {}; }

    // Flushes and writes the frame as a PNG file (top row first).
    bool WritePng(const std::string& path);

  private:
    enum class Kind : uint8_t { Clear, ClearStencil, Solid, Image, Glyph, Mask };
    enum class Sample : uint8_t { Direct, Nearest, Bilinear };

    struct Command {
        Kind kind = Kind::Solid;
        Sample sample = Sample::Direct;
        bool wrap = false;          // tiled: texel coordinates repeat over the sprite
        bool replaceColour = false; // layer in one colour: the texture gives only alpha
        bool modulate = false;      // mul differs from white
        bool copy = false;          // opaque, untinted, unscaled: a plain row copy
        bool radial = false;
        bool moreThanHalf = false;
        uint8_t colour[4] = {255, 255, 255, 255};
        uint8_t mul[4] = {255, 255, 255, 255};
        uint8_t maskValue = 1;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // destination pixels, end exclusive
        // The box before ClipPending cut it: stepped texel positions start there, as in a full redraw.
        int bx0 = 0, bw = 0, by0 = 0, bh = 0;
        int resample = -1; // index into m_Resampled during a flush
        PixelView tex;
        int sx0 = 0, sy0 = 0, sw = 1, sh = 1; // sprite texels that sampling stays in (or wraps over)
        int dx = 0, dy = 0;                   // direct: texel = sprite origin + (x + dx, y + dy)
        // Texel coordinate, relative to the sprite origin, of the centre of pixel x: uA + x * uB.
        double uA = 0, uB = 1, vA = 0, vB = 1;
        int stencilTable = -1; // index into m_Tables: coverage per stencil byte
        int uncoverTable = -1; // index into m_Tables: coverage per noise value
        float noiseX0 = 0, noiseY0 = 0, noiseScale = 0;
        float rcx = 0, rcy = 0, rix = 0, riy = 0, ox = 0, oy = 0, ex = 0, ey = 0, dir = 1;
        std::shared_ptr<const Font::Glyph> glyph;
        int gx = 0, gy = 0;
        int turn = -1; // a turned image, glyph or mask: index into m_Turned
        // A smooth mask: indices into m_Tables of the coverage, the shading per field alpha and per grain
        // noise; the channel mix; where the grain starts.
        bool smooth = false;
        bool mixChannels = false;
        int smoothTable = -1, shadeTable = -1, grainTable = -1;
        uint64_t smoothKey = 0; // the look: colour, mix, grain and tables (what a kept finished row needs)
        uint8_t mix[3][3] = {};
        int grainX = 0, grainY = 0;
        SmoothPeaks peaks; // follow from the field's texels: not part of the hash
    };

    struct ImageJob {
        PixelView tex;
        RectF src;
        RectF dst;
        RectF element; // the whole element, for effects that span its pieces
        bool wrap = false;
        float tileScale = 1.0f;
        Vec2F offset;
        bool replaceColour = false;
        bool mask = false;
        uint8_t maskValue = 1;
        const FillParams* radial = nullptr;
        const RectF* shown = nullptr; // a linear fill's part of dst: sampled as the whole image is
        const SmoothMaskStyle* smooth = nullptr;
        SmoothPeaks peaks;
    };

    // A scaled draw's source resampled at its whole on-screen box; rows are filled when first needed.
    static constexpr uint8_t c_RowBlank = 2;
    struct Resampled {
        Command full; // the draw with its unclipped box (the key, what FetchRow reads)
        std::unique_ptr<uint8_t[]>
            pixels; // bw x bh used of a framebuffer's size, untinted (smooth: finished)
        std::vector<uint8_t>
            rowReady;        // per row of the box: 0, 1 ready, c_RowBlank (a smooth row shows nothing)
        size_t capacity = 0; // pixels
        long long lastUse = 0;
        bool inUse = false;
    };
    // The slots; a copy of a raster starts without them (they are its own buffers).
    struct ResamplePool {
        std::vector<std::unique_ptr<Resampled>> slots;
        ResamplePool() = default;
        ResamplePool(const ResamplePool&) {}
        ResamplePool& operator=(const ResamplePool&) {
            slots.clear();
            return *this;
        }
    };
    void ReserveResampleSlots();
    static bool SameResample(const Command& a, const Command& b);
    void AssignResampled();
    bool PixelBox(const RectF& rect, const DrawState& state, Command& c) const;
    // shown: the part of c's box that is drawn (a linear fill); texels are still placed by the whole box.
    void Record(Command&& c, const IntRect* shown = nullptr);
    uint64_t Hash(const Command& c) const;
    bool SetUpColour(const DrawState& state, Command& c);
    void SetUpEffects(const DrawState& state, const RectF& element, Command& c);
    bool RecordImage(const ImageJob& job, const DrawState& state);

    // A draw under a rotation (DrawState::turn): each pixel centre is taken back into the unturned frame
    // and sampled there; the element's outer edges are smoothed over a pixel, the seams between the pieces
    // of a nine-slice are not. Every field is a double or a flag byte, so the bytes hash without padding.
    struct TurnedDraw {
        double ia = 1, ib = 0, ic = 0, id = 1, itx = 0, ity = 0; // screen -> unturned frame
        double lx0 = 0, ly0 = 0, lx1 = 0, ly1 = 0;               // the piece in the unturned frame
        double su = 1, ou = 0, sv = 1, ov = 0; // texel = s * frame + o, from the sprite origin
        uint8_t smooth = 0;                    // edges smoothed: 1 left, 2 bottom, 4 right, 8 top
        uint8_t bilinear = 0;
        uint8_t mask = 0;
        uint8_t glyph = 0; // the texture is the glyph's coverage, transparent around it
        uint8_t pad[4] = {};
    };
    // c: RecordImage's command with its colour and sprite texels set; s: the sprite rectangle inside the
    // texture.
    bool RecordTurned(const ImageJob& job, const DrawState& state, const RectF& s, Command&& c);
    void DrawTurnedRect(const RectF& dst, const DrawState& state);
    bool RecordTurnedGlyph(const Command& base, const Font::PlacedGlyph& g, const DrawState& state);
    // Sets the pixel box (the turned piece's bounds grown by a pixel) and the frame mapping; false when
    // nothing of it can show.
    bool SetUpTurn(const RectF& piece, uint8_t smooth, const DrawState& state, Command& c,
                   TurnedDraw& t) const;
    void ExecuteTurnedRow(const Command& c, int y);
    bool NeedsCoverage(const Command& c) const;
    // Coverage of one row of c; returns false when it is zero everywhere.
    bool BuildCoverage(const Command& c, int y, uint8_t* cov) const;
    void SourceRows(const Command& c, int y, const uint8_t*& row0, const uint8_t*& row1, uint32_t& fv) const;
    void FetchRow(const Command& c, const uint8_t* row0, const uint8_t* row1, uint32_t fv,
                  uint8_t* out) const;
    // Bilinear row in two passes (texel columns blended vertically, then across): for magnified and
    // moderately scaled sprites.
    void FetchBilinearSeparable(const Command& c, const uint8_t* row0, const uint8_t* row1, uint32_t fv,
                                uint8_t* out) const;
    // The scaled source row of c for framebuffer row y, reused while it stays the same.
    const uint8_t* FetchCached(const Command& c, int y);
    // tinted: src already carries the draw's colour (scaled rows are tinted when fetched).
    void BlendRow(const Command& c, uint8_t* dst, const uint8_t* src, int n, bool tinted) const;
    bool CoversOpaquely(const Command& c) const;
    void MarkHidden();
    void Execute(const Command& c, int yBegin, int yEnd);
    void ExecuteImageRow(const Command& c, int y);
    void ExecuteGlyphRow(const Command& c, int y);
    void ExecuteSolidRow(const Command& c, int y);
    void ExecuteMaskRow(const Command& c, int y);
    int AddTable(const std::array<uint8_t, 256>& table);
    void SetUpSmooth(const SmoothMaskStyle& style, const RectF& element, Command& c);
    void ExecuteSmoothRow(const Command& c, int y);
    // The field alpha below which c shows nothing (-1: none).
    int SmoothCut(const Command& c);
    // Sets m_SmoothSpans to the runs of pixels of [x0, x1) on row y that may show something (conservatively,
    // from the peaks); false when there are none.
    bool FindSmoothSpans(const Command& c, int y, int x0, int x1);
    // The finished pixels of row y of a smooth mask in m_SmoothSpans, straight RGBA, before any stencil,
    // at out + (x - x0) * 4; with clearGaps, the pixels between them cleared.
    void BuildSmoothSpans(const Command& c, int y, int x0, int x1, uint8_t* out, bool clearGaps);
    // The field columns that pixels [i0, i1) of the range of m_SmoothColumns read, blended vertically (alpha
    // only, or four premultiplied channels).
    void FetchSmoothColumns(const uint8_t* row0, const uint8_t* row1, uint32_t fv, int i0, int i1, bool alpha,
                            bool straight);
    // Then the field's alpha (alpha: true) or colours over those pixels, at out + i (alpha) or out + i * 4,
    // sampled as FetchRow samples; colours whose alpha is at most cut come out clear.
    void FetchSmoothSpan(int i0, int i1, bool alpha, bool straight, int cut, uint8_t* out) const;
    // A mixing draw's grain values along row y (eight in order from any start), or eight 255s without grain.
    const uint8_t* GrainLine(const Command& c, int y);
    // The grain noise of pixels [i0, i1) of row y at the result + i, or null without grain.
    const uint8_t* LayOutGrain(const Command& c, int y, int x0, int i0, int i1);
    SmoothInkRow InkRow(int cut) const;
    void ShadeSmoothOne(const Command& c, int y, int x0, int i0, int i1, const uint8_t* alpha, uint8_t* out);
    void ShadeSmoothMix(const Command& c, int y, int x0, int i0, int i1, const uint8_t* field, uint8_t* out);
    const PixelView& DotTexture();

    int m_Width = 0;
    int m_Height = 0;
    int m_BandHeight = c_DefaultBandHeight;
    std::vector<uint8_t> m_Pixels;
    std::vector<uint8_t> m_Stencil;
    std::vector<Command> m_Commands;
    std::vector<std::array<uint8_t, 256>> m_Tables;
    std::vector<uint64_t> m_TableHashes; // per table, for Hash
    std::vector<TurnedDraw> m_Turned;
    std::vector<Command> m_Clipped; // ClipPending's output, kept for its capacity
    bool m_ResampleOn = true;
    long long m_Flushes = 0;
    ResamplePool m_Resampled;
    std::vector<Command> m_ResampleSeen, m_ResampleSeenBefore; // candidates: kept once seen twice in a row
    bool m_Capturing = false;
    Capture m_Capture;
    std::vector<IntRect>* m_CaptureBoxes = nullptr;
    // Whether c draws one opaque colour over its whole box whatever lies below; key names it.
    bool SolidKey(const Command& c, uint64_t& key);
    // Whether every texel c can read is the same; the texel. Recent answers are kept per texture part.
    bool UniformTexels(const Command& c, uint32_t& texel);
    struct UniformAnswer {
        const uint8_t* rgba = nullptr;
        uint64_t id = 0, revision = 0;
        int sx0 = 0, sy0 = 0, sw = 0, sh = 0;
        bool uniform = false;
        uint32_t texel = 0;
    };
    std::array<UniformAnswer, 64> m_Uniform{}; // more than the big draws of a screen
    size_t m_UniformNext = 0;
    std::vector<uint8_t> m_Hidden;           // per command, set by MarkHidden
    std::vector<size_t> m_Covers;            // opaque covering draws, for MarkHidden
    std::vector<uint8_t> m_RowBuffer;        // source row being worked on
    std::vector<uint8_t> m_CacheBuffer;      // last scaled source row fetched
    mutable std::vector<uint16_t> m_Columns; // vertically blended texel columns of the bilinear filter
    // Per pixel of the last bilinear draw: its left texel column and weights (4 x left, 4 x right).
    mutable struct {
        const Command* command = nullptr;
        std::vector<int32_t> column;
        std::vector<uint16_t> weights;
        int first = 0, end = 0; // the texel columns read: [first, end)
    } m_Horizontal;
    struct RowCache {
        const Command* command = nullptr;
        const uint8_t* row0 = nullptr;
        const uint8_t* row1 = nullptr;
        uint32_t fv = 0;
        bool uniform = false;
    } m_Cache;
    std::vector<uint8_t> m_CoverageBuffer; // coverage row
    std::vector<uint8_t> m_SmoothAlpha;    // a smooth mask's field along a row (alpha, or RGBA to mix)
    // Per pixel of a smooth mask's range: its texel columns and weight, and the columns' vertical blend;
    // per block of c_SmoothBlock pixels, the columns its pixels read.
    static constexpr int c_SmoothBlock = 16;
    struct SmoothColumns {
        const Command* command = nullptr;
        long long flush = -1;
        int x0 = 0, x1 = 0, first = 0, count = 0;
        std::vector<int32_t> left;                   // from the first column
        std::vector<uint16_t> weight;                // of the right column
        std::vector<uint16_t> pairWeights;           // by pixel pair, as FetchBilinearSeparable has them
        std::vector<uint16_t> column;                // one row's columns (alpha, or four channels)
        std::vector<std::array<int32_t, 2>> reaches; // per block: first and last column read
    };
    SmoothColumns m_SmoothColumns;
    const SmoothColumns& SmoothColumnsFor(const Command& c, int x0, int x1);
    std::vector<std::array<int, 2>> m_SmoothSpans; // pixel runs [x0, x1) of the row being built
    // A one-colour smooth mask's pixels by field alpha (in steps of 4) and grain (in steps of 8), kept for a
    // few looks (one per layer) from flush to flush.
    static constexpr int c_LookAlphaShift = 2, c_LookGrainShift = 3, c_LookGrains = 256 >> c_LookGrainShift;
    struct SmoothLook {
        uint64_t key = 0;
        bool ready = false;
        long long lastUse = 0;
        std::array<uint8_t, 256> alpha{};
        int clear = -1; // field alphas 0 .. clear (at most 127) give no pixel; -1 when even 0 gives one
        int cut = -1;   // the same without the limit
        std::array<uint32_t, (256 >> c_LookAlphaShift) * c_LookGrains> rgb{};
        bool wide = false; // kernel holds the look
        SmoothInkOne kernel;
    };
    std::array<SmoothLook, 4> m_Looks;
    long long m_LookUses = 0;
    const SmoothLook& LookFor(const Command& c);
    // A mixing smooth mask's fetch (its draw with the range being built) and, per source channel and
    // share, the thresholded share times the mix colour, one lane per channel (three fit a lane unsummed).
    Command m_MixFetch;
    const Command* m_MixFetchOf = nullptr;
    long long m_MixFetchFlush = -1;
    static constexpr int c_MixLaneBits = 21;
    std::array<uint64_t, 3 * 256> m_MixProducts{};
    // A mixing draw's grain along one row of noise (its start repeated past the end).
    std::array<uint8_t, Effects::c_NoiseTableSize + 8> m_GrainLine{};
    const Command* m_GrainLineOf = nullptr;
    long long m_GrainLineFlush = -1;
    int m_GrainLineY = 0;
    uint64_t m_MixProductsKey = 0;
    int m_MixCut = -1; // field alphas 0 .. m_MixCut give no pixel
    // For the wide kernels: the soft band from the cut (when 32 values hold it); per field alpha, the
    // unpremultiplying multiplier and the shade (multiplier | shade << 16).
    bool m_MixRampFits = false;
    std::array<uint8_t, 32> m_MixRamp{};
    std::array<uint32_t, 256> m_MixPerAlpha{};
    bool m_MixProductsReady = false;
    const uint64_t* MixProductsFor(const Command& c);
    std::vector<uint8_t> m_DotPixels;
    PixelView m_Dot;
    Stats m_Stats;
};

} // namespace engine
