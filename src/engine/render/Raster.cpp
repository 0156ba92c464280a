/*
 * Turns drawing calls into a queue of commands and paints them in software onto an RGBA8
 * framebuffer, bottom row first, with a one-byte stencil value beside each pixel. A draw call
 * works out its pixel box, colours, sampling and effect tables and hands the command to Record; no
 * pixel changes until Flush runs the queue. Flush picks kept resampled copies, marks draws that
 * later ones cover, then runs the commands in order, row by row and band by band. Commands refer
 * to shared tables by index, and several row caches recognise a draw by its address, so Flush
 * empties the tables and resets those caches together with the queue.
 */
#include "engine/render/Raster.h"

#include "engine/render/Bilinear.h"
#include "engine/render/Png.h"
#include "engine/render/SmoothInkAvx2.h"
#include "engine/render/SpanBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

using raster_detail::Bilerp;
using raster_detail::c_Unpremultiply;

constexpr double c_Pi = 3.14159265358979323846;

// The comparison is negated so that NaN lands in the first branch and gives 0 instead of reaching
// the integer conversion. Values in between are rounded, not cut: 0.5 becomes 127.5 and then 128.
uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return uint8_t(std::lround(v * 255.0f));
}

// First pixel whose centre lies at or after edge (NaN and infinities are pushed far outside).
int PixelStart(float edge) {
    // NaN has to go before the clamp, which would pass it through, and converting NaN to int is
    // undefined.
    if (std::isnan(edge)) edge = -1e7f;
    edge = std::clamp(edge, -1e7f, 1e7f);
    // Pixel i has its centre at i + 0.5, so an edge at 2.5 gives pixel 2 and an edge at 2.6 gives
    // pixel 3. Used for both ends of a half-open box, this makes two rectangles that share an edge
    // neither overlap nor leave a gap.
    return int(std::ceil(edge - 0.5f));
}

// The tolerance absorbs the rounding left by float rectangles, so that a sprite placed on whole
// pixels still counts as aligned and can be copied without filtering.
bool NearInteger(double v) {
    return std::abs(v - std::round(v)) < 1e-4;
}

// The remainder of a negative number is negative or zero in C++, so it is lifted by one period:
// index -1 in a size of 8 gives 7. The size must be above zero.
inline int WrapIndex(int i, int size) {
    const int m = i % size;
    return m < 0 ? m + size : m;
}

// Pixels as little-endian words: r in the low byte, alpha in the high byte.
inline uint32_t Load32(const uint8_t* p) {
    // Copied bytewise because p may have no four-byte alignment and points into a byte array.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// The same as four 16-bit lanes (r, r, r, 256) ready to load: the colour lanes scale, alpha stays.
[[maybe_unused]] constexpr std::array<uint64_t, 256> c_UnpremultiplyLanes = [] { // SSE2 builds only
    // The alpha lane's factor of 256 leaves alpha unchanged in the multiply that uses this table:
    // a channel is shifted left by 8, multiplied and the high 16 bits kept, so alpha 200 becomes
    // 51200, times 256, shifted down by 16, which is 200 again.
    std::array<uint64_t, 256> r{};
    for (uint32_t a = 0; a < 256; ++a) {
        const uint64_t m = c_Unpremultiply[a];
        r[a] = m | m << 16 | m << 32 | uint64_t(256) << 48;
    }
    return r;
}();

// The capture hash of the damage tracking: eight bytes a step (every frame hashes every draw), each step a
// bijection of the state, so that a difference in one word always shows.
constexpr uint64_t c_HashSeed = 1469598103934665603ull;
// The prime is odd, so multiplying by it modulo 2^64 can be undone; that is what keeps each hash
// step a bijection.
constexpr uint64_t c_HashPrime = 1099511628211ull;
uint64_t HashBytes(const void* data, size_t n, uint64_t h = c_HashSeed) {
    const auto* p = static_cast<const uint8_t*>(data);
    size_t i = 0;
    // Whole words first, then the remaining bytes one at a time: 20 bytes take two word steps and
    // four byte steps. Passing an earlier result as h chains several pieces into one hash, and
    // then their order matters.
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * c_HashPrime;
        // A multiplication carries differences only upwards; folding the high bits back down lets
        // them reach the low bits in the next step.
        h ^= h >> 29;
    }
    for (; i < n; ++i)
        h = (h ^ p[i]) * c_HashPrime;
    return h;
}
// Hashes the object's raw bytes, so T must have no padding, whose content is not defined. A
// pointer is hashed as an address, not by what it points to.
template <class T> void HashIn(uint64_t& h, const T& v) {
    h = HashBytes(&v, sizeof v, h);
}

} // namespace

Raster::Raster(int width, int height) {
    Resize(width, height);
}

// Starts over at the new size: pixels and stencil become zero and draws still queued are dropped.
// Negative sizes count as 0, which leaves a raster that accepts calls but shows nothing. The row
// buffers follow the width because the row functions write up to a full row into them without
// checking, and the kept copies are laid out anew because their capacity comes from the screen
// size.
void Raster::Resize(int width, int height) {
    m_Width = std::max(0, width);
    m_Height = std::max(0, height);
    m_Pixels.assign(size_t(m_Width) * size_t(m_Height) * 4, 0);
    m_Stencil.assign(size_t(m_Width) * size_t(m_Height), 0);
    m_RowBuffer.assign(size_t(m_Width) * 4 + 16, 0);
    m_CacheBuffer.assign(size_t(m_Width) * 4 + 16, 0);
    m_Cache = {};
    m_Horizontal.command = nullptr;
    m_CoverageBuffer.assign(size_t(m_Width) + 16, 0);
    m_Commands.clear();
    m_Tables.clear();
    m_TableHashes.clear();
    m_Turned.clear();
    m_ResampleSeen.clear();
    m_ResampleSeenBefore.clear();
    ReserveResampleSlots();
}

// Fills the command's half-open box with the pixels whose centres lie in the rectangle, cut by the
// clip and the framebuffer, and returns false when none is left. The row functions index the
// pixels and the stencil without further checks, so a recorded box must have come through a cut
// like this.
bool Raster::PixelBox(const RectF& rect, const DrawState& state, Command& c) const {
    RectF r = rect;
    if (state.clip) r = r.Intersect(*state.clip);
    c.x0 = std::max(0, PixelStart(r.x0));
    c.x1 = std::min(m_Width, PixelStart(r.x1));
    c.y0 = std::max(0, PixelStart(r.y0));
    c.y1 = std::min(m_Height, PixelStart(r.y1));
    return c.x1 > c.x0 && c.y1 > c.y0;
}

// Last step of recording. The box before the cut to shown is kept in bx0, by0, bw and bh, since
// sampling starts from it and the kept copies are compared by it; a draw cut down later, here or
// in ClipPending, thus reads the same texels as the whole one. The command is hashed before it is
// moved into the queue.
void Raster::Record(Command&& c, const IntRect* shown) {
    c.bx0 = c.x0;
    c.bw = c.x1 - c.x0;
    c.by0 = c.y0;
    c.bh = c.y1 - c.y0;
    if (shown) {
        c.x0 = std::max(c.x0, shown->x0);
        c.y0 = std::max(c.y0, shown->y0);
        c.x1 = std::min(c.x1, shown->x1);
        c.y1 = std::min(c.y1, shown->y1);
    }
    if (m_Capturing) {
        const IntRect box{c.x0, c.y0, c.x1, c.y1};
        m_Capture.box = m_Capture.box.Union(box);
        // The running value is multiplied after each draw is mixed in, so the same draws in
        // another order give another hash.
        m_Capture.hash = (m_Capture.hash ^ Hash(c)) * 1099511628211ull;
        if (m_CaptureBoxes) m_CaptureBoxes->push_back(box);
        // A solid box only holds while nothing recorded after it touches it, so an overlapping
        // draw drops it before the new draw is itself considered.
        if (m_Capture.solid.Overlaps(box)) m_Capture.solid = {}; // drawn over
        uint64_t key = 0;
        // The cheap area tests come first because SolidKey may have to scan a whole texel
        // rectangle. Among the candidates the larger box wins.
        if (box.Area() > m_Capture.solid.Area() && box.Area() >= c_SolidMinPixels && SolidKey(c, key)) {
            m_Capture.solid = box;
            m_Capture.solidKey = key;
        }
    }
    m_Commands.push_back(std::move(c));
    ++m_Stats.recorded;
}

// Covers the values that decide what a command paints, so that an unchanged draw hashes alike from
// frame to frame. The texels and the glyph enter by address, not by content.
uint64_t Raster::Hash(const Command& c) const {
    uint64_t h = c_HashSeed;
    const uint8_t flags[] = {
        uint8_t(c.kind), uint8_t(c.sample), c.wrap,         c.replaceColour, c.modulate,
        c.copy,          c.radial,          c.moreThanHalf, c.maskValue,     c.tex.opaque};
    HashIn(h, flags);
    HashIn(h, c.colour);
    HashIn(h, c.mul);
    const int ints[] = {c.x0,    c.y0,  c.x1,  c.y1, c.bx0, c.by0, c.bw, c.bh, c.tex.w,
                        c.tex.h, c.sx0, c.sy0, c.sw, c.sh,  c.dx,  c.dy, c.gx, c.gy};
    HashIn(h, ints);
    HashIn(h, c.tex.rgba);
    const double doubles[] = {c.uA, c.uB, c.vA, c.vB};
    HashIn(h, doubles);
    const float floats[] = {c.noiseX0, c.noiseY0, c.noiseScale, c.rcx, c.rcy, c.rix,
                            c.riy,     c.ox,      c.oy,         c.ex,  c.ey,  c.dir};
    HashIn(h, floats);
    // A table's index depends on how many draws came before it, so the hash of its content is
    // used; the same effect then hashes alike whatever else is drawn.
    HashIn(h, c.stencilTable >= 0 ? m_TableHashes[size_t(c.stencilTable)] : 0);
    HashIn(h, c.uncoverTable >= 0 ? m_TableHashes[size_t(c.uncoverTable)] : 0);
    HashIn(h, c.glyph.get());
    // The entry is hashed as raw bytes, so its type has to stay free of padding.
    if (c.turn >= 0) HashIn(h, m_Turned[size_t(c.turn)]);
    // Stands for the threshold, rim, grain and mixed colours of a smooth draw, whose table indices
    // are left out above.
    HashIn(h, c.smoothKey);
    return h;
}

// Tells whether the command's texel rectangle holds one value throughout and hands that value out.
// The answers sit in a small ring, matched by pointer, id, revision and rectangle, so an unchanged
// texture is scanned once while its answer stays in the ring. The rectangle must hold at least one
// texel inside the texture, which the clamping in RecordImage ensures. When the result is false,
// texel is merely the first one.
bool Raster::UniformTexels(const Command& c, uint32_t& texel) {
    const auto same = [&](const UniformAnswer& a) {
        return a.rgba == c.tex.rgba && a.id == c.tex.id && a.revision == c.tex.revision && a.sx0 == c.sx0 &&
               a.sy0 == c.sy0 && a.sw == c.sw && a.sh == c.sh;
    };
    if (c.tex.id != 0) { // a texture without an id may change under the same pointer
        for (const UniformAnswer& a : m_Uniform) {
            if (!same(a)) continue;
            texel = a.texel;
            return a.uniform;
        }
    }
    std::memcpy(&texel, c.tex.Row(c.sy0) + size_t(c.sx0) * 4, 4);
    bool uniform = true;
    for (int y = 0; y < c.sh && uniform; ++y) {
        const uint8_t* row = c.tex.Row(c.sy0 + y) + size_t(c.sx0) * 4;
        for (int x = 0; x < c.sw; ++x) {
            uint32_t t;
            std::memcpy(&t, row + size_t(x) * 4, 4);
            if (t != texel) {
                uniform = false;
                break;
            }
        }
    }
    if (c.tex.id != 0) {
        m_Uniform[m_UniformNext] = {c.tex.rgba, c.tex.id, c.tex.revision, c.sx0, c.sy0,
                                    c.sw,       c.sh,     uniform,        texel};
        // The ring overwrites its oldest answer, so its size stays fixed.
        m_UniformNext = (m_UniformNext + 1) % m_Uniform.size();
    }
    return uniform;
}

// Decides whether a draw leaves one opaque colour over its whole box and builds a key for that
// colour. Position and size stay out of the key, so equal keys mean the same colour wherever the
// boxes lie. Anything that varies coverage inside the box, such as a stencil test, uncovering, a
// radial fill, a turn or a smooth edge, rules the draw out.
bool Raster::SolidKey(const Command& c, uint64_t& key) {
    if (c.turn >= 0 || c.smooth || NeedsCoverage(c)) return false;
    uint32_t texel = 0;
    if (c.kind == Kind::Solid) {
        if (c.colour[3] != 255) return false;
    } else if (c.kind == Kind::Image) {
        // Equal texels give that texel under every filter; an opaque one over anything gives itself.
        if (c.replaceColour || c.mul[3] != 255 || !UniformTexels(c, texel) || (texel >> 24) != 255)
            return false;
    } else {
        return false;
    }
    uint64_t h = c_HashSeed;
    // An unscaled image is tinted while blending and a scaled one when its row is fetched, so the
    // key tells the two routes apart.
    const uint8_t flags[] = {uint8_t(c.kind), uint8_t(c.sample == Sample::Direct), c.modulate, c.copy};
    HashIn(h, flags);
    HashIn(h, c.colour);
    HashIn(h, c.mul);
    HashIn(h, texel);
    key = h;
    return true;
}

// Starts a fresh capture: from here on Record adds each draw's box and hash to it. The optional
// vector is appended to without being cleared, and it must live until EndCapture, which lets go of
// the pointer.
void Raster::BeginCapture(std::vector<IntRect>* boxes) {
    m_Capturing = true;
    m_Capture = {};
    m_CaptureBoxes = boxes;
}

Raster::Capture Raster::EndCapture() {
    m_Capturing = false;
    m_CaptureBoxes = nullptr;
    return m_Capture;
}

// Limits the queued draws to the given rectangles by replacing each command with one copy per
// rectangle it meets. A draw from x 0 to 100 with rectangles 10 to 20 and 50 to 60 becomes two
// commands. The rectangles must not overlap, since a translucent draw would blend twice where they
// do. No rectangles at all drops every queued draw.
void Raster::ClipPending(std::span<const IntRect> rects) {
    if (rects.size() == 1 && rects[0].x0 <= 0 && rects[0].y0 <= 0 && rects[0].x1 >= m_Width &&
        rects[0].y1 >= m_Height)
        return; // the whole framebuffer
    m_Clipped.clear();
    // Commands in the outer loop, rectangles in the inner one: the pieces of an earlier draw stay
    // ahead of those of a later draw, which keeps the painting order.
    for (const Command& c : m_Commands) {
        for (const IntRect& r : rects) {
            const IntRect piece = IntRect{c.x0, c.y0, c.x1, c.y1}.Intersect(r);
            if (piece.Empty()) continue;
            // Only the visible box of the copy is cut. The bx0, by0, bw and bh taken over from the
            // original keep the sampling as it was.
            Command& p = m_Clipped.emplace_back(c);
            p.x0 = piece.x0;
            p.y0 = piece.y0;
            p.x1 = piece.x1;
            p.y1 = piece.y1;
        }
    }
    // Swapping instead of assigning lets both vectors keep their memory for the next call.
    m_Commands.swap(m_Clipped);
    m_Clipped.clear();
}

// Turns the state's colour into bytes, with the three alpha factors multiplied before rounding,
// and returns false when the draw cannot show: alpha rounds to 0, the element is fully uncovered,
// or the stencil test passes nowhere. The command's colour fields are filled in either case.
bool Raster::SetUpColour(const DrawState& state, Command& c) {
    c.colour[0] = ToByte(state.color.r);
    c.colour[1] = ToByte(state.color.g);
    c.colour[2] = ToByte(state.color.b);
    c.colour[3] = ToByte(state.color.a * state.alpha * state.effects.alpha);
    std::memcpy(c.mul, c.colour, 4);
    // The bitwise AND of four bytes is 255 only when all four are, so white at full alpha needs no
    // tint, while 255, 255, 255, 128 gives 128 and does.
    c.modulate = (c.mul[0] & c.mul[1] & c.mul[2] & c.mul[3]) != 255;
    return c.colour[3] != 0 && state.effects.uncover < 1.0f &&
           state.effects.stencilComp != StencilComp::Never;
}

// Turns the stencil test and the uncover effect into tables of 256 results, one for each possible
// stencil value or noise value, so that the row loops only look up. The kind must be set
// beforehand, because masks take no uncover table. Callers come here once the draw is known to
// have pixels, so skipped draws leave no tables behind.
void Raster::SetUpEffects(const DrawState& state, const RectF& element, Command& c) {
    const Effects& e = state.effects;
    if (e.stencilComp != StencilComp::Disabled && e.stencilComp != StencilComp::Always) {
        std::array<uint8_t, 256> t;
        for (int v = 0; v < 256; ++v)
            t[size_t(v)] = Effects::StencilPasses(e.stencilComp, e.stencilRef, uint8_t(v)) ? 255 : 0;
        c.stencilTable = int(m_Tables.size());
        m_Tables.push_back(t);
        // The hashes run parallel to the tables and are read by the same index, so both vectors
        // must grow together.
        m_TableHashes.push_back(HashBytes(t.data(), t.size()));
    }
    if (e.uncover > 0.0f && c.kind != Kind::Mask) {
        std::array<uint8_t, 256> t;
        for (int n = 0; n < 256; ++n)
            t[size_t(n)] = Effects::UncoverCoverage(uint8_t(n), e.uncover);
        c.uncoverTable = int(m_Tables.size());
        m_Tables.push_back(t);
        m_TableHashes.push_back(HashBytes(t.data(), t.size()));
        // The noise is anchored to the whole element rather than the piece being drawn, so the
        // nine parts of a sliced image share one unbroken pattern.
        c.noiseX0 = element.x0;
        c.noiseY0 = element.y0;
        // Noise texels per screen pixel: the texels in one cell divided by the cell's size on
        // screen.
        c.noiseScale = float(Effects::c_NoiseTexelsPerCell) /
                       Effects::UncoverCellSize(element.Width(), element.Height());
    }
}

// Draws that need a per-pixel coverage row take the slower path through BuildCoverage and cannot
// count as opaque covers.
bool Raster::NeedsCoverage(const Command& c) const {
    return c.stencilTable >= 0 || c.uncoverTable >= 0 || c.radial;
}

// The common path of sprites, tiles, fills, layers, masks, particles and smooth shapes. It checks
// that something can show, works out the texel rectangle and the mapping from pixels to texels,
// picks the cheapest sampling, adds effects and records one command. It returns false when nothing
// was recorded, and the callers count that as skipped. The pointers in the job are read during the
// call and not kept.
bool Raster::RecordImage(const ImageJob& job, const DrawState& state) {
    if (job.tex.Empty() || job.dst.Empty()) return false;
    Command c;
    c.kind = job.mask ? Kind::Mask : Kind::Image;
    if (job.mask) {
        if (state.effects.stencilComp == StencilComp::Never) return false;
    } else if (!SetUpColour(state, c)) {
        return false;
    }
    const RectF s = job.src.Intersect({0.0f, 0.0f, float(job.tex.w), float(job.tex.h)});
    if (s.Empty()) return false;
    c.tex = job.tex;
    // The texel rectangle is the source rounded outwards and holds at least one texel: 2.5 to 5.2
    // gives sx0 = 2 and sw = 4, texels 2 to 5. Later texel positions count from this corner.
    c.sx0 = std::clamp(int(std::floor(s.x0)), 0, job.tex.w - 1);
    c.sy0 = std::clamp(int(std::floor(s.y0)), 0, job.tex.h - 1);
    c.sw = std::clamp(int(std::ceil(s.x1)), c.sx0 + 1, job.tex.w) - c.sx0;
    c.sh = std::clamp(int(std::ceil(s.y1)), c.sy0 + 1, job.tex.h) - c.sy0;
    if (!state.turn.IsIdentity() && !job.radial) return RecordTurned(job, state, s, std::move(c));
    if (!PixelBox(job.dst, state, c)) return false;
    IntRect shown;
    if (job.shown) {
        // A scratch command, used only to turn the shown rectangle into pixels with the same
        // rounding and clip as the draw itself.
        Command part;
        if (!PixelBox(*job.shown, state, part)) return false;
        shown = IntRect{part.x0, part.y0, part.x1, part.y1}.Intersect({c.x0, c.y0, c.x1, c.y1});
        if (shown.Empty()) return false;
    }
    if (job.wrap) {
        // tileScale is the number of pixels per texel, so a pixel step moves 1 / scale texels.
        // Zero, negative and NaN values fail the comparison and count as 1, which also keeps the
        // divisions defined. The offset counts in widths and heights of the source.
        const double scale = job.tileScale > 0.0f ? job.tileScale : 1.0;
        c.wrap = true;
        c.uB = 1.0 / scale;
        c.vB = 1.0 / scale;
        c.uA = (0.5 - double(job.dst.x0)) / scale + double(job.offset.x) * s.Width();
        c.vA = (0.5 - double(job.dst.y0)) / scale + double(job.offset.y) * s.Height();
        // Keep the start inside one repetition so that fixed-point positions stay small.
        c.uA -= std::floor(c.uA / c.sw) * c.sw;
        // With sh = 32 a start of 70 becomes 6 and a start of -5 becomes 27. Whole repetitions can
        // be taken off freely because the texture wraps.
        c.vA -= std::floor(c.vA / c.sh) * c.sh;
    } else {
        // Pixel x samples at uA + x * uB, measured from the texel rectangle's corner at the
        // pixel's centre. Source 0 to 16 on pixels 100 to 132 gives uB = 0.5 and uA = -49.75, so
        // pixel 100 reads 0.25 and pixel 131 reads 15.75.
        c.uB = double(s.Width()) / job.dst.Width();
        c.vB = double(s.Height()) / job.dst.Height();
        c.uA = double(s.x0) - c.sx0 + (0.5 - double(job.dst.x0)) * c.uB;
        c.vA = double(s.y0) - c.sy0 + (0.5 - double(job.dst.y0)) * c.vB;
    }

    // Masks stay on the nearest texel because their rows are tested for alpha above zero;
    // filtering would let a faint blend widen the shape.
    c.sample = state.filter == Filter::Bilinear && !job.mask ? Sample::Bilinear : Sample::Nearest;
    const bool unscaled = std::abs(c.uB - 1.0) < 1e-6 && std::abs(c.vB - 1.0) < 1e-6;
    // At scale 1, with pixel centres on texel centres, filtering would return the texels
    // themselves, so a whole offset is enough. A sprite at x = 10 has uA = -9.5, which gives dx =
    // -10, and pixel 10 reads texel 0.
    if (unscaled && NearInteger(c.uA - 0.5) && NearInteger(c.vA - 0.5)) {
        c.dx = int(std::lround(c.uA - 0.5));
        c.dy = int(std::lround(c.vA - 0.5));
        // Direct sampling does not clamp, so without wrapping each pixel of the box must name a
        // texel inside the rectangle. A box that reaches past it stays on the clamping filters.
        const bool inside =
            c.x0 + c.dx >= 0 && c.x1 - 1 + c.dx < c.sw && c.y0 + c.dy >= 0 && c.y1 - 1 + c.dy < c.sh;
        if (c.wrap || inside) c.sample = Sample::Direct;
    }

    c.replaceColour = job.replaceColour;
    c.maskValue = job.maskValue;
    if (job.radial) {
        const FillParams& f = *job.radial;
        c.radial = true;
        // Dividing by the width and height turns the rectangle into a unit square around its
        // centre, so the fill's angle is measured in that square and the corners lie on the
        // diagonals whatever the proportions.
        c.rcx = (job.dst.x0 + job.dst.x1) * 0.5f;
        c.rcy = (job.dst.y0 + job.dst.y1) * 0.5f;
        c.rix = 1.0f / job.dst.Width();
        c.riy = 1.0f / job.dst.Height();
        // The directions, with y upwards, run bottom, right, top, left for the origins 0 to 3.
        static constexpr float c_Origins[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        const int origin = std::clamp(f.origin, 0, 3);
        c.ox = c_Origins[origin][0];
        c.oy = c_Origins[origin][1];
        c.dir = f.clockwise ? -1.0f : 1.0f;
        // The fill ends in the origin direction turned by this angle, negative when clockwise.
        // Origin 2 (top), clockwise, with an amount of 0.25 turns (0, 1) by -90 degrees to (1, 0),
        // the right side.
        const double angle = double(c.dir) * double(f.amount) * 2.0 * c_Pi;
        c.ex = float(c.ox * std::cos(angle) - c.oy * std::sin(angle));
        c.ey = float(c.ox * std::sin(angle) + c.oy * std::cos(angle));
        c.moreThanHalf = f.amount > 0.5f;
    }
    SetUpEffects(state, job.element, c);
    // Opaque texels that stay opaque replace what is below: plain row copies. Scaled rows are tinted when
    // fetched, so for them a tint keeps the copy; unscaled rows are tinted while blending.
    const bool opaqueResult = job.tex.opaque && c.mul[3] == 255 && !c.replaceColour && !NeedsCoverage(c);
    c.copy = opaqueResult && (c.sample != Sample::Direct || !c.modulate);
    // Must come after the copy flag and the tint are set, because a smooth draw overrides both.
    if (job.smooth) {
        SetUpSmooth(*job.smooth, job.element, c);
        c.peaks = job.peaks;
    }
    Record(std::move(c), job.shown ? &shown : nullptr);
    return true;
}

// Recorded like any draw instead of touching the pixels at once, so it keeps its place in the
// order and MarkHidden can drop the colour draws before it. It takes no state, so no clip and no
// stencil test apply, and the colour's alpha is written as given.
void Raster::Clear(const ColorF& color) {
    Command c;
    c.kind = Kind::Clear;
    c.colour[0] = ToByte(color.r);
    c.colour[1] = ToByte(color.g);
    c.colour[2] = ToByte(color.b);
    c.colour[3] = ToByte(color.a);
    c.x1 = m_Width;
    c.y1 = m_Height;
    if (c.x1 <= 0 || c.y1 <= 0) return;
    Record(std::move(c));
}

// Queued in order with the masks, so that a mask drawn earlier is still seen by the draws recorded
// between it and this clear.
void Raster::ClearStencil(uint8_t value) {
    Command c;
    c.kind = Kind::ClearStencil;
    c.maskValue = value;
    c.x1 = m_Width;
    c.y1 = m_Height;
    if (c.x1 <= 0 || c.y1 <= 0) return;
    Record(std::move(c));
}

void Raster::DrawRect(const RectF& dst, const DrawState& state) {
    if (!state.turn.IsIdentity()) {
        DrawTurnedRect(dst, state);
        return;
    }
    Command c;
    c.kind = Kind::Solid;
    // The tests run from left to right and stop at the first failure; the effect tables are built
    // only after all of them pass.
    if (dst.Empty() || !SetUpColour(state, c) || !PixelBox(dst, state, c)) {
        ++m_Stats.skipped;
        return;
    }
    SetUpEffects(state, dst, c);
    Record(std::move(c));
}

void Raster::DrawImage(const PixelView& tex, const RectF& src, const RectF& dst, const DrawState& state) {
    ImageJob job;
    job.tex = tex;
    job.src = src;
    job.dst = dst;
    job.element = dst;
    if (!RecordImage(job, state)) ++m_Stats.skipped;
}

void Raster::DrawImage(const PixelView& tex, const RectF& dst, const DrawState& state) {
    DrawImage(tex, {0.0f, 0.0f, float(tex.w), float(tex.h)}, dst, state);
}

// Places the four cuts of a nine-slice along one axis. Borders that together exceed the size
// shrink in proportion: two borders of 20 in a size of 30 become 15 each, and the middle span is
// empty. Testing for a sum above zero keeps the division defined when the size is negative.
void Raster::SliceSpans(float lo, float hi, float a, float b, float out[4]) {
    const float size = hi - lo;
    if (a + b > size && a + b > 0.0f) {
        const float f = size / (a + b);
        a *= f;
        b *= f;
    }
    out[0] = lo;
    out[1] = lo + a;
    out[2] = hi - b;
    out[3] = hi;
}

// Draws an image as up to nine pieces: corners at the border scale, edges stretched along one
// axis, the centre along both. Borders are measured in texels of the source and multiplied by
// borderScale on screen. Each piece is a command of its own, but the whole image counts as skipped
// at most once.
void Raster::DrawSliced(const PixelView& tex, const RectF& src, const Borders& borders, const RectF& dst,
                        const DrawState& state, float borderScale, bool fillCenter) {
    // Border sizes on screen.
    const float l = std::max(0.0f, borders.left), r = std::max(0.0f, borders.right);
    const float b = std::max(0.0f, borders.bottom), t = std::max(0.0f, borders.top);
    float dx[4], dy[4];
    SliceSpans(dst.x0, dst.x1, l * borderScale, r * borderScale, dx);
    SliceSpans(dst.y0, dst.y1, b * borderScale, t * borderScale, dy);
    const float sx[4] = {src.x0, src.x0 + l, src.x1 - r, src.x1};
    const float sy[4] = {src.y0, src.y0 + b, src.y1 - t, src.y1};

    bool any = false;
    ImageJob job;
    job.tex = tex;
    // Every piece carries the whole rectangle as its element, so effects run across the pieces
    // without a seam.
    job.element = dst;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (!fillCenter && i == 1 && j == 1) continue;
            job.src = {sx[i], sy[j], sx[i + 1], sy[j + 1]};
            job.dst = {dx[i], dy[j], dx[i + 1], dy[j + 1]};
            if (job.src.Empty()) continue;
            // RecordImage stands on the left of the || on purpose: the other way round, the first
            // recorded piece would stop the remaining ones from being recorded.
            any = RecordImage(job, state) || any;
        }
    }
    if (!any) ++m_Stats.skipped;
}

void Raster::DrawTiled(const PixelView& tex, const RectF& src, const RectF& dst, const DrawState& state,
                       Vec2F offset, float tileScale) {
    ImageJob job;
    job.tex = tex;
    job.src = src;
    job.dst = dst;
    job.element = dst;
    job.wrap = true;
    job.offset = offset;
    job.tileScale = tileScale;
    if (!RecordImage(job, state)) ++m_Stats.skipped;
}

// Draws the part of an image given by the amount, which is held to 0 to 1, with NaN counting as 0.
// A horizontal or vertical fill is a cut rectangle, the other methods go through the radial test
// in BuildCoverage, and a full amount is a plain image.
void Raster::DrawFilled(const PixelView& tex, const RectF& src, const RectF& dst, const DrawState& state,
                        const FillParams& fill) {
    const float amount = std::isnan(fill.amount) ? 0.0f : std::clamp(fill.amount, 0.0f, 1.0f);
    ImageJob job;
    job.tex = tex;
    job.src = src;
    job.dst = dst;
    job.element = dst;
    if (amount <= 0.0f) {
        ++m_Stats.skipped;
        return;
    }
    RectF part = dst, partSrc = src;
    if (amount < 1.0f) {
        // The shown part keeps the image's scale: the same share of the sprite and of the rectangle.
        const bool fromEnd = fill.origin == 1;
        if (fill.method == FillMethod::Horizontal) {
            // The same share is taken from both rectangles: an amount of 0.25 shows 50 pixels of a
            // 200 pixel width and reads 16 texels of a 64 texel source.
            const float w = dst.Width() * amount, sw = src.Width() * amount;
            if (fromEnd) {
                part.x0 = dst.x1 - w;
                partSrc.x0 = src.x1 - sw;
            } else {
                part.x1 = dst.x0 + w;
                partSrc.x1 = src.x0 + sw;
            }
        } else if (fill.method == FillMethod::Vertical) {
            const float h = dst.Height() * amount, sh = src.Height() * amount;
            if (fromEnd) {
                part.y0 = dst.y1 - h;
                partSrc.y0 = src.y1 - sh;
            } else {
                part.y1 = dst.y0 + h;
                partSrc.y1 = src.y0 + sh;
            }
        } else {
            // The radial setup reads the amount from the job, so it is given a copy with the
            // clamped value. The copy lives on the stack and is used up within RecordImage.
            FillParams clamped = fill;
            clamped.amount = amount;
            job.radial = &clamped;
            if (!RecordImage(job, state)) ++m_Stats.skipped;
            return;
        }
        if (state.turn.IsIdentity()) {
            // The whole image cut to the part: its pixels do not depend on the amount, so a kept
            // resampled copy serves every amount.
            job.shown = &part;
        } else {
            // A turned draw returns from RecordImage before the shown rectangle is looked at, so
            // it gets the cut rectangles themselves.
            job.src = partSrc;
            job.dst = part;
        }
    }
    if (!RecordImage(job, state)) ++m_Stats.skipped;
}

void Raster::DrawLayer(const PixelView& tex, const RectF& src, const RectF& dst, const DrawState& state,
                       LayerColours colours) {
    ImageJob job;
    job.tex = tex;
    job.src = src;
    job.dst = dst;
    job.element = dst;
    // With Tint the texture supplies its alpha alone, and the colour comes entirely from the
    // state.
    job.replaceColour = colours == LayerColours::Tint;
    if (!RecordImage(job, state)) ++m_Stats.skipped;
}

// Writes the value into the stencil where the texture's alpha is above zero and the state's own
// stencil test passes. No pixel changes and the state's colour is not read; later draws see the
// result through their stencil comparison.
void Raster::DrawMask(const PixelView& tex, const RectF& src, const RectF& dst, const DrawState& state,
                      uint8_t value) {
    ImageJob job;
    job.tex = tex;
    job.src = src;
    job.dst = dst;
    job.element = dst;
    job.mask = true;
    job.maskValue = value;
    if (!RecordImage(job, state)) ++m_Stats.skipped;
}

// Lays the text out and records one command per glyph that has pixels on screen. A layout passed
// in kept can be reused between calls; without one, a local layout serves this call. The size test
// is negated so that NaN is refused too.
void Raster::DrawText(Font& font, std::string_view text, float sizePx, const RectF& dst,
                      const DrawState& state, const TextStyle& style, Font::TextLayout* kept) {
    Command base;
    base.kind = Kind::Glyph;
    if (text.empty() || !(sizePx > 0.0f) || !SetUpColour(state, base)) {
        ++m_Stats.skipped;
        return;
    }
    bool effectsSet = false;
    bool any = false;
    // Declared at this level because the glyph list is held by reference and may lie inside it, so
    // it has to outlive the loops below.
    Font::TextLayout once;
    const std::vector<Font::PlacedGlyph>& glyphs = kept ? font.LayOutKept(text, sizePx, dst, style, *kept)
                                                        : font.LayOutKept(text, sizePx, dst, style, once);
    if (!state.turn.IsIdentity()) {
        SetUpEffects(state, dst, base);
        for (const Font::PlacedGlyph& g : glyphs)
            any = RecordTurnedGlyph(base, g, state) || any;
        if (!any) ++m_Stats.skipped;
        return;
    }
    for (const Font::PlacedGlyph& g : glyphs) {
        Command c = base;
        const RectF box = RectF::FromSize(float(g.x), float(g.y), float(g.glyph->w), float(g.glyph->h));
        if (!PixelBox(box, state, c)) continue;
        // Built at the first glyph that shows, so text wholly outside the clip adds no tables.
        // This glyph's command was copied from base earlier and gets the fields by hand; the later
        // ones inherit them with their copy.
        if (!effectsSet) {
            // One set of effect tables serves every glyph of the text.
            SetUpEffects(state, dst, base);
            c.stencilTable = base.stencilTable;
            c.uncoverTable = base.uncoverTable;
            c.noiseX0 = base.noiseX0;
            c.noiseY0 = base.noiseY0;
            c.noiseScale = base.noiseScale;
            effectsSet = true;
        }
        // The command shares ownership of the glyph, so its coverage stays alive until the queue
        // is run even if the layout is replaced in between.
        c.glyph = g.glyph;
        c.gx = g.x;
        c.gy = g.y;
        Record(std::move(c));
        any = true;
    }
    if (!any) ++m_Stats.skipped;
}

// Builds, on first use, a round white dot for particles that come without a texture. The view
// points into m_DotPixels, which must not change size afterwards.
const PixelView& Raster::DotTexture() {
    if (m_DotPixels.empty()) {
        constexpr int size = 32;
        m_DotPixels.resize(size * size * 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const float dx = (float(x) + 0.5f - size / 2.0f) / (size / 2.0f);
                const float dy = (float(y) + 0.5f - size / 2.0f) / (size / 2.0f);
                const float d2 = std::min(1.0f, dx * dx + dy * dy);
                uint8_t* p = m_DotPixels.data() + (y * size + x) * 4;
                p[0] = p[1] = p[2] = 255;
                // The alpha falls off as the square of 1 - d2: half way out d2 is 0.25, which
                // gives 0.5625 and a byte of 143, and from the circle's edge to the corners it is
                // 0.
                p[3] = ToByte((1.0f - d2) * (1.0f - d2));
            }
        }
        m_Dot = {size, size, m_DotPixels.data(), false};
    }
    return m_Dot;
}

// Records one image per particle, centred on its position, with size as the full edge length and
// the particle's colour multiplied into the state's. Each particle is its own element, so the
// uncover noise starts afresh at each one. An empty list counts as one skipped draw.
void Raster::DrawParticles(const PixelView& tex, const RectF& src, std::span<const RasterParticle> particles,
                           const DrawState& state) {
    const bool dot = tex.Empty();
    ImageJob job;
    job.tex = dot ? DotTexture() : tex;
    job.src = dot ? RectF{0.0f, 0.0f, float(job.tex.w), float(job.tex.h)} : src;
    DrawState ps = state;
    bool any = false;
    for (const RasterParticle& p : particles) {
        const float half = p.size * 0.5f;
        job.dst = {p.x - half, p.y - half, p.x + half, p.y + half};
        job.element = job.dst;
        ps.color = {state.color.r * p.color.r, state.color.g * p.color.g, state.color.b * p.color.b,
                    state.color.a * p.color.a};
        any = RecordImage(job, ps) || any;
    }
    if (!any) ++m_Stats.skipped;
}

// Fills one byte per pixel of the command's row, with index 0 at c.x0, telling how much of the
// draw may show. The stencil test sets the value, uncovering can only lower it and the radial test
// can only clear it. It returns false when the row is wholly zero, so that callers can leave
// before fetching any texels.
bool Raster::BuildCoverage(const Command& c, int y, uint8_t* cov) const {
    const int n = c.x1 - c.x0;
    if (c.stencilTable >= 0) {
        const uint8_t* st = m_Stencil.data() + size_t(y) * size_t(m_Width) + size_t(c.x0);
        const uint8_t* t = m_Tables[size_t(c.stencilTable)].data();
        for (int i = 0; i < n; ++i)
            cov[i] = t[st[i]];
    } else {
        std::memset(cov, 255, size_t(n));
    }
    if (c.uncoverTable >= 0) {
        constexpr int size = Effects::c_NoiseTableSize;
        const uint8_t* t = m_Tables[size_t(c.uncoverTable)].data();
        // The mask stands in for a modulo, which needs the table size to be a power of two; it
        // also wraps the negative positions left of or below the element.
        const int ny = int(std::floor((float(y) + 0.5f - c.noiseY0) * c.noiseScale)) & (size - 1);
        const uint8_t* noise = Effects::UncoverNoiseTable() + size_t(ny) * size;
        for (int i = 0; i < n; ++i) {
            const int nx = int(std::floor((float(c.x0 + i) + 0.5f - c.noiseX0) * c.noiseScale)) & (size - 1);
            cov[i] = std::min(cov[i], t[noise[nx]]);
        }
    }
    if (c.radial) {
        // Position inside the unit square around the fill's centre, about -0.5 to 0.5 on each
        // axis.
        const float py = (float(y) + 0.5f - c.rcy) * c.riy;
        for (int i = 0; i < n; ++i) {
            const float px = (float(c.x0 + i) + 0.5f - c.rcx) * c.rix;
            // Inside when the angle from the origin direction, turning the fill's way, is below the fill's.
            const bool firstHalf = c.dir * (c.ox * py - c.oy * px) >= 0.0f;
            // The signs of two cross products tell on which side of the start line and of the end
            // line the pixel lies. Up to half a turn it must pass both tests, beyond that either
            // is enough. For a quarter from the top, clockwise, they reduce to px >= 0 and py > 0,
            // the upper right quadrant.
            const bool beforeEnd = c.dir * (px * c.ey - py * c.ex) > 0.0f;
            if (!(c.moreThanHalf ? (firstHalf || beforeEnd) : (firstHalf && beforeEnd))) cov[i] = 0;
        }
    }
    // A byte OR over the row is zero only when every coverage value is.
    uint8_t any = 0;
    for (int i = 0; i < n; ++i)
        any |= cov[i];
    return any != 0;
}

void Raster::SourceRows(const Command& c, int y, const uint8_t*& row0, const uint8_t*& row1,
                        uint32_t& fv) const {
    // Wrapping draws come round to the other edge; others repeat their edge row.
    const auto mapRow = [&](int i) { return c.wrap ? WrapIndex(i, c.sh) : std::clamp(i, 0, c.sh - 1); };
    if (c.sample == Sample::Bilinear) {
        // Texel centres lie at half positions, hence the 0.5. A v of 2.75 blends rows 2 and 3 with
        // fv = 192, three quarters of 256 in favour of the second.
        const double v = c.vA + double(y) * c.vB - 0.5;
        const double vFloor = std::floor(v);
        fv = uint32_t(std::clamp(int((v - vFloor) * 256.0), 0, 255));
        const int iv = int(vFloor);
        row0 = c.tex.Row(c.sy0 + mapRow(iv)) + size_t(c.sx0) * 4;
        // With no weight on the second row both pointers are set alike. That also avoids naming a
        // row that is not needed and lets FetchCached see at once that fv does not matter.
        row1 = fv == 0 ? row0 : c.tex.Row(c.sy0 + mapRow(iv + 1)) + size_t(c.sx0) * 4;
        return;
    }
    // A direct, unwrapped row needs no clamp because RecordImage chose that sampling only for
    // boxes that stay inside the texels.
    const int ty = c.sample == Sample::Direct ? (c.wrap ? WrapIndex(y + c.dy, c.sh) : y + c.dy)
                                              : mapRow(int(std::floor(c.vA + double(y) * c.vB)));
    row0 = row1 = c.tex.Row(c.sy0 + ty) + size_t(c.sx0) * 4;
    fv = 0;
}

// Writes the n pixels of one row, untinted, from the two texel rows that SourceRows chose. Both
// pointers start at the draw's texel rectangle, so column 0 here is sx0 in the texture.
void Raster::FetchRow(const Command& c, const uint8_t* row0, const uint8_t* row1, uint32_t fv,
                      uint8_t* out) const {
    const int n = c.x1 - c.x0;
    if (c.sample == Sample::Direct) {
        if (!c.wrap) {
            std::memcpy(out, row0 + size_t(c.x0 + c.dx) * 4, size_t(n) * 4);
            return;
        }
        // Copies run by run up to the end of each repetition: with sw = 8, a start at 5 and 20
        // pixels, the runs are 3, 8, 8 and 1.
        int tx = WrapIndex(c.x0 + c.dx, c.sw);
        for (int i = 0; i < n;) {
            const int len = std::min(n - i, c.sw - tx);
            std::memcpy(out + size_t(i) * 4, row0 + size_t(tx) * 4, size_t(len) * 4);
            i += len;
            tx = 0;
        }
        return;
    }

    // When the texels are not much more than twice as many as the pixels, blending each column
    // once and sharing it between neighbouring pixels pays off. For stronger shrinking most
    // columns would go unread, so the loop below blends per pixel.
    if (c.sample == Sample::Bilinear && c.sw <= 2 * c.bw + 16) { // the unclipped width: same path either way
        FetchBilinearSeparable(c, row0, row1, fv, out);
        return;
    }

    // Texel positions in 16.16 fixed point, stepped across the row.
    const bool bilinear = c.sample == Sample::Bilinear;
    const int64_t period = int64_t(c.sw) << 16;
    const int64_t step = std::llround(c.uB * 65536.0);
    // The start is rounded at the unclipped box and then moved by whole steps. Rounding at the
    // clipped edge instead could shift a texel position by one unit, and a redraw of a small
    // damaged part would no longer match its surroundings.
    int64_t u = std::llround((c.uA + double(c.bx0) * c.uB - (bilinear ? 0.5 : 0.0)) * 65536.0) +
                int64_t(c.x0 - c.bx0) * step;
    const int last = c.sw - 1;
    if (c.wrap) {
        // The remainder of a negative position is negative; adding one period and reducing again
        // brings it into 0 to period - 1.
        u = ((u % period) + period) % period;
        // A step shorter than one repetition can overshoot by at most one period, so a subtraction
        // replaces the division for every pixel.
        const bool smallStep = step < period;
        for (int i = 0; i < n; ++i) {
            const int t0 = int(u >> 16);
            uint32_t p;
            if (bilinear) {
                // The right neighbour of the last texel is the first one, so that repetitions meet
                // without a seam.
                const int t1 = t0 == last ? 0 : t0 + 1;
                const uint32_t fu = uint32_t(u >> 8) & 0xFFu;
                p = Bilerp(Load32(row0 + size_t(t0) * 4), Load32(row0 + size_t(t1) * 4),
                           Load32(row1 + size_t(t0) * 4), Load32(row1 + size_t(t1) * 4), fu, fv);
            } else {
                p = Load32(row0 + size_t(t0) * 4);
            }
            Store32(out + size_t(i) * 4, p);
            u += step;
            if (smallStep) {
                if (u >= period) u -= period;
            } else {
                u %= period;
            }
        }
        return;
    }
    if (!bilinear) {
        for (int i = 0; i < n; ++i, u += step) {
            const int t = std::clamp(int(u >> 16), 0, last);
            Store32(out + size_t(i) * 4, Load32(row0 + size_t(t) * 4));
        }
        return;
    }
    for (int i = 0; i < n; ++i, u += step) {
        const int iu = int(u >> 16);
        int t0 = iu, t1 = iu + 1;
        // Left of the first texel both clamp to texel 0, and from the last one on both clamp to
        // it, so the edge colour continues whatever the weight.
        if (iu < 0 || iu >= last) {
            t0 = std::clamp(iu, 0, last);
            t1 = std::clamp(iu + 1, 0, last);
        }
        const uint32_t fu = uint32_t(u >> 8) & 0xFFu;
        Store32(out + size_t(i) * 4,
                Bilerp(Load32(row0 + size_t(t0) * 4), Load32(row0 + size_t(t1) * 4),
                       Load32(row1 + size_t(t0) * 4), Load32(row1 + size_t(t1) * 4), fu, fv));
    }
}

namespace {

// One column step of the separable bilinear filter: texels of the two source rows, premultiplied unless
// the texture is opaque, blended vertically with weight fv into four 16-bit channels per texel.
void VerticalPass(const uint8_t* row0, const uint8_t* row1, uint32_t fv, int count, bool straight,
                  uint16_t* col) {
    // Counts texels, not bytes. The vector loop moves it on in fours and the plain loop finishes
    // the rest.
    int t = 0;
#if ENGINE_RENDER_SSE2
    const __m128i z = _mm_setzero_si128();
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    // The two weights add up to 256, so a weighted sum of bytes is at most 255 * 256 = 65280 and
    // fits an unsigned 16-bit lane.
    const __m128i w0 = _mm_set1_epi16(int16_t(256 - fv)), w1 = _mm_set1_epi16(int16_t(fv));
    const auto premultiply = [&](__m128i x) {
        if (straight) return x;
        // Alpha is spread over the four lanes of its texel and multiplied in. Adding 128 and then
        // the value's own high byte before the shift is a rounded division by 255 that stays
        // within 16 bits. The alpha lanes are put back unchanged at the end.
        __m128i a =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        __m128i m = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(128));
        m = _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_epi16(m, 8)), 8);
        return _mm_or_si128(_mm_andnot_si128(alphaLanes, m), _mm_and_si128(alphaLanes, x));
    };
    for (; t + 4 <= count; t += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + t * 4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + t * 4));
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(premultiply(_mm_unpacklo_epi8(a, z)), w0),
                                         _mm_mullo_epi16(premultiply(_mm_unpacklo_epi8(b, z)), w1)),
                           8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(premultiply(_mm_unpackhi_epi8(a, z)), w0),
                                         _mm_mullo_epi16(premultiply(_mm_unpackhi_epi8(b, z)), w1)),
                           8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(col + t * 4), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(col + t * 4 + 8), hi);
    }
#endif
    for (; t < count; ++t) {
        const uint32_t a0 = row0[t * 4 + 3], a1 = row1[t * 4 + 3];
        for (int k = 0; k < 4; ++k) {
            uint32_t p0 = row0[t * 4 + k], p1 = row1[t * 4 + k];
            // Alpha itself is the fourth channel and is not multiplied by itself.
            if (!straight && k < 3) {
                p0 = SpanBlend::Div255(p0 * a0);
                p1 = SpanBlend::Div255(p1 * a1);
            }
            col[t * 4 + k] = uint16_t((p0 * (256 - fv) + p1 * fv) >> 8);
        }
    }
}

} // namespace

void Raster::FetchBilinearSeparable(const Command& c, const uint8_t* row0, const uint8_t* row1, uint32_t fv,
                                    uint8_t* out) const {
    // Bilinear filtering in two steps: the two rows are blended vertically into m_Columns, then
    // each pixel blends two neighbouring columns. Colours are premultiplied in between, so that
    // the colour of clear texels does not bleed in: half way between opaque red and clear black
    // comes out as half-transparent red, not dark red.
    const int n = c.x1 - c.x0, sw = c.sw, last = sw - 1;
    const bool straight = c.tex.opaque; // no alpha differences to weight
    // Grows to the widest texel rectangle met so far and is then reused, so most rows allocate
    // nothing.
    if (m_Columns.size() < size_t(sw + 2) * 4) m_Columns.resize(size_t(sw + 2) * 4);
    uint16_t* col = m_Columns.data();

    // Where each pixel samples does not change from row to row: work it out once per draw.
    if (m_Horizontal.command != &c) {
        m_Horizontal.command = &c;
        // Start values for the minimum and maximum gathered in the loop: first can only fall and
        // end can only rise.
        m_Horizontal.first = last;
        m_Horizontal.end = 0;
        m_Horizontal.column.resize(size_t(n));
        m_Horizontal.weights.resize(size_t(n + 1) / 2 * 16);
        const int64_t period = int64_t(sw) << 16;
        const int64_t step = std::llround(c.uB * 65536.0);
        int64_t u =
            std::llround((c.uA + double(c.bx0) * c.uB - 0.5) * 65536.0) + int64_t(c.x0 - c.bx0) * step;
        if (c.wrap) u = ((u % period) + period) % period;
        for (int i = 0; i < n; ++i) {
            int t = int(u >> 16);
            uint16_t fu = uint16_t((u >> 8) & 0xFF);
            // Beyond an edge the pixel takes the edge texel alone, so the right weight drops to 0
            // and the neighbour adds nothing.
            if (!c.wrap && t < 0) {
                t = 0;
                fu = 0;
            } else if (!c.wrap && t >= last) {
                t = last;
                fu = 0;
            }
            m_Horizontal.column[size_t(i)] = t;
            m_Horizontal.first = std::min(m_Horizontal.first, t);
            // A pixel reads columns t and t + 1, so the end, which is exclusive, is t + 2 but at
            // most sw.
            m_Horizontal.end = std::max(m_Horizontal.end, std::min(t + 2, sw));
            // Weights by pixel pair, as the vector loop loads them: the left weights of pixels i and i + 1,
            // then their right weights.
            uint16_t* w = m_Horizontal.weights.data() + size_t(i / 2) * 16 + size_t(i % 2) * 4;
            // Each weight is stored four times, once per channel. Pixel 5 is the second of pair 2,
            // so its left weights start at 2 * 16 + 4 = 36 and its right weights at 44.
            std::fill_n(w, 4, uint16_t(256 - fu));
            std::fill_n(w + 8, 4, fu);
            u += step;
            if (c.wrap) {
                // A loop rather than one subtraction, because a strongly shrunk sprite may step
                // over several repetitions at once.
                while (u >= period)
                    u -= period;
            }
        }
    }
    const int32_t* column = m_Horizontal.column.data();
    const uint16_t* weights = m_Horizontal.weights.data();
    // Only the texel columns the pixels read (a draw cut to a narrow damage rectangle reads few), all of
    // them when the sprite repeats.
    const int first = c.wrap ? 0 : m_Horizontal.first, end = c.wrap ? sw : m_Horizontal.end;
    if (end > first)
        VerticalPass(row0 + size_t(first) * 4, row1 + size_t(first) * 4, fv, end - first, straight,
                     col + size_t(first) * 4);
    // One more column, so that every pixel reads a pair at t and t + 1: the first again when the sprite
    // repeats, the last again when it is clamped.
    if (c.wrap || end == sw) std::copy_n(col + (c.wrap ? 0 : last) * 4, 4, col + sw * 4);

    int i = 0;
#if ENGINE_RENDER_SSE2
    const __m128i z = _mm_setzero_si128();
    // One load at column t brings in texels t and t + 1 together. The unpacking then gathers the
    // left texels of both pixels in one register and the right ones in the other, to match the
    // order of the weights.
    for (; i + 2 <= n; i += 2) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + column[i] * 4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + column[i + 1] * 4));
        const __m128i wl = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i * 8));
        const __m128i wr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i * 8 + 8));
        const __m128i left = _mm_unpacklo_epi64(a, b), right = _mm_unpackhi_epi64(a, b);
        const __m128i h =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, wl), _mm_mullo_epi16(right, wr)), 8);
        __m128i result = h;
        if (!straight) {
            const uint32_t alphaA = uint32_t(_mm_extract_epi16(h, 3)),
                           alphaB = uint32_t(_mm_extract_epi16(h, 7));
            // Two fully opaque pixels need no division by alpha; the AND is 255 only when both
            // alphas are.
            if ((alphaA & alphaB) != 255) {
                const __m128i ma =
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&c_UnpremultiplyLanes[alphaA]));
                const __m128i mb =
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&c_UnpremultiplyLanes[alphaB]));
                result = _mm_mulhi_epu16(_mm_slli_epi16(h, 8), _mm_unpacklo_epi64(ma, mb));
            }
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * 4), _mm_packus_epi16(result, z));
    }
#endif
    for (; i < n; ++i) {
        const uint16_t* l = col + column[i] * 4;
        const uint16_t* w = weights + size_t(i / 2) * 16 + size_t(i % 2) * 4;
        const uint32_t g = w[0], f = w[8];
        uint32_t h[4];
        for (int k = 0; k < 4; ++k)
            h[k] = (uint32_t(l[k]) * g + uint32_t(l[k + 4]) * f) >> 8;
        uint8_t* o = out + i * 4;
        o[3] = uint8_t(h[3]);
        for (int k = 0; k < 3; ++k) {
            // Premultiplied values are rounded, so dividing by alpha can land slightly above 255,
            // and the minimum keeps the byte from wrapping. In the vector loop the saturating pack
            // does the same.
            o[k] = straight ? uint8_t(h[k])
                            : uint8_t(std::min(255u, ((h[k] << 8) * c_Unpremultiply[h[3]]) >> 16));
        }
    }
}

// Turning the cache on or off drops all kept copies and the memory of recently seen draws, so a
// draw has to prove itself again before it is kept.
void Raster::SetResampleCache(bool on) {
    m_ResampleOn = on;
    m_ResampleSeen.clear();
    m_ResampleSeenBefore.clear();
    ReserveResampleSlots();
}

void Raster::ReserveResampleSlots() {
    // The slots get their memory here, ahead of use, so that keeping a copy during a flush needs
    // no pixel allocation. The first few can hold a whole screen, the others a fixed share of one.
    m_Resampled.slots.clear();
    if (!m_ResampleOn || m_Width <= 0 || m_Height <= 0) return;
    const size_t screen = size_t(m_Width) * size_t(m_Height);
    for (int i = 0; i < c_ResampleSlots; ++i) {
        auto e = std::make_unique<Resampled>();
        e->capacity = i < c_ResampleLargeSlots ? screen : screen / c_ResampleSmallShare;
        e->pixels.reset(new uint8_t[e->capacity * 4]); // left untouched until used
        // Later assigns of one flag per row stay within this capacity, since a draw's box is no
        // taller than the screen.
        e->rowReady.reserve(size_t(m_Height));
        m_Resampled.slots.push_back(std::move(e));
    }
}

size_t Raster::ResampledCopies() const {
    return size_t(std::count_if(m_Resampled.slots.begin(), m_Resampled.slots.end(),
                                [](const std::unique_ptr<Resampled>& e) { return e->inUse; }));
}

// Compares what decides the resampled pixels before tinting: the texture with its revision, the
// texel rectangle, the mapping and the box before cutting. Colour, effects and the visible part
// are left out for plain images, since they are applied after the row is taken from the copy; for
// smooth draws smoothKey brings the look in.
bool Raster::SameResample(const Command& a, const Command& b) {
    return a.tex.id == b.tex.id && a.tex.revision == b.tex.revision && a.tex.rgba == b.tex.rgba &&
           a.tex.w == b.tex.w && a.tex.h == b.tex.h && a.tex.opaque == b.tex.opaque && a.sample == b.sample &&
           a.wrap == b.wrap && a.sx0 == b.sx0 && a.sy0 == b.sy0 && a.sw == b.sw && a.sh == b.sh &&
           a.uA == b.uA && a.uB == b.uB && a.vA == b.vA && a.vB == b.vB && a.bx0 == b.bx0 && a.bw == b.bw &&
           a.by0 == b.by0 && a.bh == b.bh && a.smooth == b.smooth && a.smoothKey == b.smoothKey;
}

// Gives each large scaled image of this flush a slot for its resampled pixels, or -1. A still
// picture met first in flush 10 is only noted, in flush 11 it gets a slot whose rows fill as they
// are drawn, and from flush 12 on its rows are read back.
void Raster::AssignResampled() {
    ++m_Flushes;
    m_ResampleSeen.clear();
    if (m_ResampleOn) {
        for (Command& c : m_Commands) {
            c.resample = -1;
            // Unscaled images are copied straight from the texture and gain nothing. A texture
            // with id 0 may change without notice, so a copy of it could go stale.
            if (c.kind != Kind::Image || c.turn >= 0 || c.sample == Sample::Direct || c.tex.id == 0 ||
                (long long)c.bw * c.bh < c_ResampleMinPixels)
                continue;
            std::vector<std::unique_ptr<Resampled>>& slots = m_Resampled.slots;
            int found = -1;
            for (size_t i = 0; i < slots.size() && found < 0; ++i)
                if (slots[i]->inUse && SameResample(slots[i]->full, c)) found = int(i);
            if (found < 0) {
                // Kept only when the same draw came in the flush before too: a moving one never is.
                const bool before = std::any_of(m_ResampleSeenBefore.begin(), m_ResampleSeenBefore.end(),
                                                [&](const Command& o) { return SameResample(o, c); });
                if (!before) {
                    // Only noted for the next flush; the draw is fetched row by row this time. The
                    // glyph pointer is released so that the note keeps nothing alive.
                    m_ResampleSeen.push_back(c);
                    m_ResampleSeen.back().glyph.reset();
                    continue;
                }
                // A free slot that holds it (the smallest such), else the least recently used one that no
                // draw of this flush needs.
                const size_t need = size_t(c.bw) * size_t(c.bh);
                int freeSlot = -1;
                for (size_t i = 0; i < slots.size(); ++i) {
                    const Resampled& e = *slots[i];
                    if (e.capacity < need) continue;
                    if (!e.inUse) {
                        if (freeSlot < 0 || e.capacity < slots[size_t(freeSlot)]->capacity) freeSlot = int(i);
                        continue;
                    }
                    // A slot already used in this flush has lastUse equal to m_Flushes and is left
                    // alone, because an earlier command points to it and its rows would be
                    // overwritten.
                    if (e.lastUse < m_Flushes && (found < 0 || e.lastUse < slots[size_t(found)]->lastUse))
                        found = int(i);
                }
                // An unused slot goes before throwing out a copy that may still be wanted.
                if (freeSlot >= 0) found = freeSlot;
                // Every fitting slot is taken by this flush, so the draw goes on without a copy.
                if (found < 0) continue;
                Resampled& e = *slots[size_t(found)];
                // The slot keeps its own command, widened to the whole box. Rows are fetched
                // through it at full width even when only a part shows, so the copy also serves
                // later draws with another visible part.
                e.full = c;
                e.full.glyph.reset();
                e.full.x0 = c.bx0;
                e.full.x1 = c.bx0 + c.bw;
                e.full.y0 = c.by0;
                e.full.y1 = c.by0 + c.bh;
                // Zero marks a row as not built yet; the pixels of the previous owner are thereby
                // void.
                e.rowReady.assign(size_t(c.bh), 0);
                e.inUse = true;
            }
            slots[size_t(found)]->lastUse = m_Flushes;
            c.resample = found;
        }
    }
    // This flush's notes become the ones to compare with next time, and the older list is emptied
    // at the next call.
    m_ResampleSeenBefore.swap(m_ResampleSeen);
}

// Returns one resampled row of the draw, starting at c.x0, from its kept copy or from the one-row
// cache. The tint is already in it unless the draw replaces the colour. The pointer may lead into
// a kept copy, so callers must not write through it, and it holds until the next call at most.
const uint8_t* Raster::FetchCached(const Command& c, int y) {
    if (c.resample >= 0) {
        Resampled& e = *m_Resampled.slots[size_t(c.resample)];
        const int row = y - e.full.by0;
        uint8_t* px = e.pixels.get() + size_t(row) * size_t(e.full.bw) * 4;
        // Rows are filled on demand, so parts of a picture outside the damaged area cost nothing
        // until they are needed.
        if (!e.rowReady[size_t(row)]) {
            const uint8_t* row0;
            const uint8_t* row1;
            uint32_t fv;
            SourceRows(e.full, y, row0, row1, fv);
            FetchRow(e.full, row0, row1, fv, px);
            e.rowReady[size_t(row)] = 1;
        }
        const uint8_t* src = px + size_t(c.x0 - e.full.bx0) * 4;
        if (!c.modulate || c.replaceColour) return src;
        // The tint on a copy: the kept row stays untinted.
        std::memcpy(m_CacheBuffer.data(), src, size_t(c.x1 - c.x0) * 4);
        SpanBlend::Modulate(m_CacheBuffer.data(), c.x1 - c.x0, c.mul);
        // The buffer now holds a row of another origin, so the one-row cache must forget what it
        // believed to be there.
        m_Cache = {};
        return m_CacheBuffer.data();
    }
    const uint8_t* row0;
    const uint8_t* row1;
    uint32_t fv;
    SourceRows(c, y, row0, row1, fv);
    const size_t rowBytes = size_t(c.sw) * 4;
    // Content checks only where they are cheap next to fetching the row.
    const bool compareContent = c.sw <= 2 * (c.x1 - c.x0) + 64;
    // When both texel rows are equal, blending them gives the same row at any weight, so fv can be
    // left out of the comparisons below.
    const bool uniform = row0 == row1 || (compareContent && std::memcmp(row0, row1, rowBytes) == 0);
    if (m_Cache.command == &c) {
        // Magnified images map many rows to the same texels, and stretched parts of nine-slices often read
        // identical texel rows: fetch such a row once.
        const bool samePlace = row0 == m_Cache.row0 && row1 == m_Cache.row1 && (uniform || fv == m_Cache.fv);
        const bool sameContent =
            uniform && m_Cache.uniform && compareContent && std::memcmp(row0, m_Cache.row0, rowBytes) == 0;
        if (samePlace || sameContent) return m_CacheBuffer.data();
    }
    // From here on the buffer no longer matches the old entry; the new one is written after the
    // tint, with the command's address as part of it.
    FetchRow(c, row0, row1, fv, m_CacheBuffer.data());
    // The tint goes into the cached row, so that rows fetched once are tinted once.
    if (c.modulate && !c.replaceColour) SpanBlend::Modulate(m_CacheBuffer.data(), c.x1 - c.x0, c.mul);
    m_Cache = {&c, row0, row1, fv, uniform};
    return m_CacheBuffer.data();
}

// Chooses the blend for n pixels. Replacing the colour comes first because then the texture is
// just a mask, read from its alpha bytes four apart. The tinted flag says that src already carries
// the tint, as rows from FetchCached do; without the flag the tint would be applied twice.
void Raster::BlendRow(const Command& c, uint8_t* dst, const uint8_t* src, int n, bool tinted) const {
    if (c.replaceColour) {
        SpanBlend::OverColourMasked(dst, n, c.colour, src + 3, 4);
    } else if (c.copy) {
        SpanBlend::Copy(dst, src, n);
    } else if (c.modulate && !tinted) {
        SpanBlend::OverModulated(dst, src, n, c.mul);
    } else {
        SpanBlend::Over(dst, src, n);
    }
}

void Raster::ExecuteImageRow(const Command& c, int y) {
    if (c.smooth) {
        ExecuteSmoothRow(c, y);
        return;
    }
    const int n = c.x1 - c.x0;
    uint8_t* dst = m_Pixels.data() + (size_t(y) * size_t(m_Width) + size_t(c.x0)) * 4;
    // Coverage is multiplied into the source's alpha, so the row is first brought into a buffer
    // that may be written to; the texture and the kept copies must stay as they are.
    if (NeedsCoverage(c)) {
        uint8_t* cov = m_CoverageBuffer.data();
        if (!BuildCoverage(c, y, cov)) return;
        uint8_t* buffer = m_RowBuffer.data();
        if (c.sample == Sample::Direct) {
            const uint8_t* row0;
            const uint8_t* row1;
            uint32_t fv;
            SourceRows(c, y, row0, row1, fv);
            FetchRow(c, row0, row1, fv, buffer);
        } else {
            std::memcpy(buffer, FetchCached(c, y), size_t(n) * 4);
        }
        SpanBlend::MultiplyAlpha(buffer, n, cov);
        // A direct row was copied from the texture untinted, a resampled one came tinted from
        // FetchCached.
        BlendRow(c, dst, buffer, n, c.sample != Sample::Direct);
        return;
    }
    if (c.sample != Sample::Direct) {
        BlendRow(c, dst, FetchCached(c, y), n, true);
        return;
    }
    // Straight from the texture: no copy of the source row.
    const int ty = c.wrap ? WrapIndex(y + c.dy, c.sh) : y + c.dy;
    const uint8_t* row = c.tex.Row(c.sy0 + ty) + size_t(c.sx0) * 4;
    if (!c.wrap) {
        const uint8_t* src = row + size_t(c.x0 + c.dx) * 4;
        BlendRow(c, dst, src, n, false);
        return;
    }
    // The row is blended in runs that end where the texture does, beginning part way through a
    // repetition and going on from column 0.
    int tx = WrapIndex(c.x0 + c.dx, c.sw);
    for (int i = 0; i < n;) {
        const int len = std::min(n - i, c.sw - tx);
        BlendRow(c, dst + size_t(i) * 4, row + size_t(tx) * 4, len, false);
        i += len;
        tx = 0;
    }
}

// A glyph is its coverage bitmap painted in the draw's colour. Its box was recorded at whole
// pixels and at the bitmap's own size, so one coverage byte belongs to one pixel, and the offsets
// from gx and gy skip what the clip cut off at the left and below.
void Raster::ExecuteGlyphRow(const Command& c, int y) {
    const int n = c.x1 - c.x0;
    uint8_t* dst = m_Pixels.data() + (size_t(y) * size_t(m_Width) + size_t(c.x0)) * 4;
    const Font::Glyph& g = *c.glyph;
    const uint8_t* coverage = g.coverage.data() + size_t(y - c.gy) * size_t(g.w) + size_t(c.x0 - c.gx);
    if (NeedsCoverage(c)) {
        uint8_t* cov = m_CoverageBuffer.data();
        if (!BuildCoverage(c, y, cov)) return;
        // The effect's coverage and the glyph's multiply: 128 from the effect over a glyph value
        // of 255 leaves 128.
        for (int i = 0; i < n; ++i)
            cov[i] = SpanBlend::Div255(unsigned(cov[i]) * coverage[i]);
        SpanBlend::OverColourMasked(dst, n, c.colour, cov, 1);
        return;
    }
    SpanBlend::OverColourMasked(dst, n, c.colour, coverage, 1);
}

void Raster::ExecuteSolidRow(const Command& c, int y) {
    const int n = c.x1 - c.x0;
    uint8_t* dst = m_Pixels.data() + (size_t(y) * size_t(m_Width) + size_t(c.x0)) * 4;
    if (NeedsCoverage(c)) {
        uint8_t* cov = m_CoverageBuffer.data();
        if (!BuildCoverage(c, y, cov)) return;
        SpanBlend::OverColourMasked(dst, n, c.colour, cov, 1);
        return;
    }
    SpanBlend::OverColour(dst, n, c.colour);
}

// Reads the texture's alpha for the row and sets the stencil value where it is above zero. The
// test looks at the old stencil value of the same pixel, so masks can be nested by letting an
// inner one pass only where an outer one has written.
void Raster::ExecuteMaskRow(const Command& c, int y) {
    const int n = c.x1 - c.x0;
    uint8_t* buffer = m_RowBuffer.data();
    const uint8_t* row0;
    const uint8_t* row1;
    uint32_t fv;
    SourceRows(c, y, row0, row1, fv);
    FetchRow(c, row0, row1, fv, buffer);
    uint8_t* st = m_Stencil.data() + size_t(y) * size_t(m_Width) + size_t(c.x0);
    const uint8_t* t = c.stencilTable >= 0 ? m_Tables[size_t(c.stencilTable)].data() : nullptr;
    for (int i = 0; i < n; ++i) {
        if (buffer[i * 4 + 3] != 0 && (t == nullptr || t[st[i]] != 0)) st[i] = c.maskValue;
    }
}

// Runs the rows from yBegin up to but not including yEnd, which must lie inside the command's box.
// Turned draws are sorted out first because they have a row function of their own, whatever their
// kind.
void Raster::Execute(const Command& c, int yBegin, int yEnd) {
    if (c.turn >= 0) {
        for (int y = yBegin; y < yEnd; ++y)
            ExecuteTurnedRow(c, y);
        return;
    }
    switch (c.kind) {
    case Kind::Clear:
        for (int y = yBegin; y < yEnd; ++y)
            SpanBlend::Fill(m_Pixels.data() + (size_t(y) * size_t(m_Width) + size_t(c.x0)) * 4, c.x1 - c.x0,
                            c.colour);
        return;
    case Kind::ClearStencil:
        for (int y = yBegin; y < yEnd; ++y)
            std::memset(m_Stencil.data() + size_t(y) * size_t(m_Width) + size_t(c.x0), c.maskValue,
                        size_t(c.x1 - c.x0));
        return;
    case Kind::Solid:
        for (int y = yBegin; y < yEnd; ++y)
            ExecuteSolidRow(c, y);
        return;
    case Kind::Image:
        for (int y = yBegin; y < yEnd; ++y)
            ExecuteImageRow(c, y);
        return;
    case Kind::Glyph:
        for (int y = yBegin; y < yEnd; ++y)
            ExecuteGlyphRow(c, y);
        return;
    case Kind::Mask:
        for (int y = yBegin; y < yEnd; ++y)
            ExecuteMaskRow(c, y);
        return;
    }
}

// True for draws after which nothing of what lay below can be seen inside their box. For images
// this is the copy flag, which RecordImage leaves off for translucent texels, tinted alpha,
// replaced colours and partial coverage, and which smooth draws switch off.
bool Raster::CoversOpaquely(const Command& c) const {
    switch (c.kind) {
    case Kind::Clear:
        return true; // replaces whatever was there
    case Kind::Solid:
        return c.colour[3] == 255 && !NeedsCoverage(c);
    case Kind::Image:
        return c.copy;
    default:
        return false;
    }
}

void Raster::MarkHidden() {
    // Colour draws that a later opaque draw covers completely cannot show (a picture under an opaque
    // cover, everything before a clear). Stencil work always runs.
    m_Hidden.assign(m_Commands.size(), 0);
    std::vector<size_t>& covers = m_Covers; // kept from frame to frame: no allocation once it is big enough
    covers.clear();
    // The indices go in ascending, which the binary search below relies on.
    for (size_t i = 0; i < m_Commands.size(); ++i)
        if (CoversOpaquely(m_Commands[i])) covers.push_back(i);
    if (covers.empty()) return;
    for (size_t i = 0; i < m_Commands.size(); ++i) {
        const Command& c = m_Commands[i];
        if (c.kind == Kind::Mask || c.kind == Kind::ClearStencil) continue;
        // Only covers recorded after the draw can hide it, hence the search for the first index
        // above i. A cover that is itself hidden still counts, because whatever hides it covers
        // this draw as well.
        for (auto it = std::upper_bound(covers.begin(), covers.end(), i); it != covers.end(); ++it) {
            const Command& o = m_Commands[*it];
            // One single cover has to contain the whole box; two that contain it together do not
            // count.
            if (o.x0 <= c.x0 && o.y0 <= c.y0 && o.x1 >= c.x1 && o.y1 >= c.y1) {
                m_Hidden[i] = 1;
                ++m_Stats.hidden;
                break;
            }
        }
    }
}

// Paints the queue and empties it. Two steps come before any pixel: giving out the kept copies and
// marking the hidden draws. With no commands or no area nothing is painted and the flush counter
// stands still, so idle calls do not age the kept copies.
void Raster::Flush() {
    m_Cache = {};
    m_Horizontal.command = nullptr;
    if (!m_Commands.empty() && m_Width > 0 && m_Height > 0) {
        AssignResampled();
        MarkHidden();
        // Splitting the screen into bands changes the order of the work but not the result: within
        // a band the commands still run in recorded order, and a row depends only on its own
        // pixels and stencil values. A band height of 0 or less means one band.
        const int band = m_BandHeight > 0 ? m_BandHeight : m_Height;
        for (int b0 = 0; b0 < m_Height; b0 += band) {
            const int b1 = std::min(m_Height, b0 + band);
            for (size_t i = 0; i < m_Commands.size(); ++i) {
                const Command& c = m_Commands[i];
                if (m_Hidden[i] || c.y1 <= b0 || c.y0 >= b1) continue;
                Execute(c, std::max(c.y0, b0), std::min(c.y1, b1));
            }
        }
    }
    // Commands hold indices into these vectors, so they are emptied together; their memory stays
    // for the next frame.
    m_Commands.clear();
    m_Tables.clear();
    m_TableHashes.clear();
    m_Turned.clear();
    // The addresses these caches know a draw by will belong to other commands in the next flush.
    m_Cache = {};
    m_Horizontal.command = nullptr;
    // Release the copies no draw has used for a while.
    for (const std::unique_ptr<Resampled>& e : m_Resampled.slots)
        if (e->inUse && e->lastUse < m_Flushes - c_ResampleKeep) e->inUse = false;
}

// Adds a table together with its hash, so that the index returned is valid in both vectors.
int Raster::AddTable(const std::array<uint8_t, 256>& table) {
    m_Tables.push_back(table);
    m_TableHashes.push_back(HashBytes(table.data(), table.size()));
    return int(m_Tables.size()) - 1;
}

// Draws a shape from a field whose alpha passes one half at the outline. The optional peaks let
// rows and stretches without paint be passed over. The style is read while recording and need not
// outlive the call.
void Raster::DrawSmoothMask(const PixelView& field, const SmoothPeaks& peaks, const RectF& src,
                            const RectF& dst, const DrawState& state, const SmoothMaskStyle& style) {
    ImageJob job;
    job.peaks = peaks;
    job.tex = field;
    job.src = src;
    job.dst = dst;
    job.element = dst;
    job.smooth = &style;
    if (!RecordImage(job, state)) ++m_Stats.skipped;
}

// Turns the style into tables indexed by the field's alpha or the noise value, so a finished pixel
// takes a few lookups. It overrides the tint and the copy flag set before it, while c.colour keeps
// the real colour for the shading.
void Raster::SetUpSmooth(const SmoothMaskStyle& style, const RectF& element, Command& c) {
    c.smooth = true;
    // The field is fetched untinted; the colour is applied per pixel after the threshold.
    c.copy = false;
    c.modulate = false;
    std::memset(c.mul, 255, 4);
    const auto smoothstep = [](float e0, float e1, float v) {
        const float t = std::clamp((v - e0) / (e1 - e0), 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    };
    // Across a straight edge the field climbs 1 / (radius + 1) per texel: a threshold band that wide in
    // texels times the texels per pixel makes the edge about one pixel soft at any scale.
    const float texelsPerPixel = float(std::max(std::abs(c.uB), std::abs(c.vB)));
    // With a radius of 7 at scale 1 the half band is 0.5 / 8 = 0.0625, so field alphas up to 111
    // give 0 and those from 144 on give 255. At double size it is half as wide. The lower limit
    // keeps the band from shrinking to nothing, which would divide by zero in smoothstep.
    const float half = std::max(0.5f * texelsPerPixel / float(std::max(style.radius, 0) + 1), 1.0f / 255.0f);
    std::array<uint8_t, 256> coverage, shade, grain;
    for (int a = 0; a < 256; ++a) {
        const float v = float(a) / 255.0f;
        coverage[size_t(a)] = ToByte(smoothstep(0.5f - half, 0.5f + half, v));
        // The rim: darkest at the edge, gone where the field is whole again (radius texels inside).
        shade[size_t(a)] =
            ToByte(1.0f - std::clamp(style.rim, 0.0f, 1.0f) * (1.0f - smoothstep(0.5f, 1.0f, v)));
        grain[size_t(a)] = ToByte(1.0f - std::clamp(style.grain, 0.0f, 1.0f) * float(a) / 255.0f);
    }
    // Rim and grain get a table only when the style asks for them; otherwise their index stays
    // negative and the row code takes a factor of 255.
    c.smoothTable = AddTable(coverage);
    if (style.rim > 0.0f) c.shadeTable = AddTable(shade);
    if (style.grain > 0.0f) {
        c.grainTable = AddTable(grain);
        // The grain starts at the element's corner, rounded to a whole pixel, so it travels with
        // the shape instead of standing still on the screen.
        c.grainX = int(std::floor(element.x0));
        c.grainY = int(std::floor(element.y0));
    }
    c.mixChannels = style.mixChannels;
    if (c.mixChannels) {
        // Row from of the matrix is the colour that the field's red, green or blue share
        // contributes to the pixel.
        for (int from = 0; from < 3; ++from) {
            const ColorF& to = style.channels[from];
            c.mix[from][0] = ToByte(to.r);
            c.mix[from][1] = ToByte(to.g);
            c.mix[from][2] = ToByte(to.b);
        }
    }
    // Everything besides the field that decides a finished row, for keeping rows from flush to flush.
    uint64_t key = c_HashSeed;
    HashIn(key, c.colour);
    HashIn(key, c.mixChannels);
    HashIn(key, c.mix);
    const int grainAt[] = {c.grainX, c.grainY};
    HashIn(key, grainAt);
    // Hashes of the contents, since the indices change with the number of draws before this one.
    // The field itself is not in the key; SameResample compares the texture separately.
    for (const int t : {c.smoothTable, c.shadeTable, c.grainTable})
        HashIn(key, t >= 0 ? m_TableHashes[size_t(t)] : 0);
    c.smoothKey = key;
}

// Works out, for pixels x0 to x1 of a draw, the left texel column and the weight of its right
// neighbour, and per block of pixels the span of columns read. The result is shared by the search
// for paint, the column blend and the pixel fetch.
const Raster::SmoothColumns& Raster::SmoothColumnsFor(const Command& c, int x0, int x1) {
    SmoothColumns& k = m_SmoothColumns;
    if (k.command == &c && k.flush == m_Flushes && k.x0 == x0 && k.x1 == x1) return k;
    // Where each pixel samples is the same on every row of the draw: worked out once per draw and range.
    k.command = &c;
    // The flush number is part of the match because a later flush may put another command at the
    // same address.
    k.flush = m_Flushes;
    k.x0 = x0;
    k.x1 = x1;
    const int n = x1 - x0, last = c.sw - 1;
    k.left.resize(size_t(n));
    k.weight.resize(size_t(n));
    k.first = last;
    int end = 0;
    // Stores one pixel's place and widens the range of columns needed, from the lowest left column
    // to one past the highest right one.
    const auto place = [&](int i, int t0, int t1, uint16_t weight) {
        k.left[size_t(i)] = t0;
        k.weight[size_t(i)] = weight;
        k.first = std::min(k.first, t0);
        end = std::max(end, t1 + 1);
    };
    if (c.sample == Sample::Direct) {
        for (int i = 0; i < n; ++i)
            place(i, x0 + i + c.dx, x0 + i + c.dx, 0);
    } else {
        // Stepped from the unclipped box's start, as FetchRow does, so that a damaged redraw samples alike.
        const bool bilinear = c.sample == Sample::Bilinear;
        const int64_t step = std::llround(c.uB * 65536.0);
        int64_t u = std::llround((c.uA + double(c.bx0) * c.uB - (bilinear ? 0.5 : 0.0)) * 65536.0) +
                    int64_t(x0 - c.bx0) * step;
        for (int i = 0; i < n; ++i, u += step) {
            const int iu = int(u >> 16);
            if (!bilinear) {
                const int t = std::clamp(iu, 0, last);
                place(i, t, t, 0);
                continue;
            }
            const int t0 = std::clamp(iu, 0, last), t1 = std::clamp(iu + 1, 0, last);
            // A clamped pair is one texel: weight 0 reads only the left one.
            place(i, t0, t1, t1 == t0 ? 0 : uint16_t((u >> 8) & 0xFF));
        }
    }
    // Columns now count from the first one read, so the column buffer covers just the stretch this
    // range needs.
    for (int32_t& t : k.left)
        t -= k.first;
    k.count = std::max(0, end - k.first);
    // Four channels per column and one spare column, because the fetch reads a pair even at the
    // last column.
    k.column.resize(size_t(k.count + 1) * 4);
    k.reaches.resize(size_t(n + c_SmoothBlock - 1) / c_SmoothBlock);
    for (size_t b = 0; b < k.reaches.size(); ++b) {
        const int i0 = int(b) * c_SmoothBlock, i1 = std::min(n, i0 + c_SmoothBlock);
        // Per block the lowest and highest column read; a right neighbour of weight 0 adds nothing
        // to the pixel and is left out.
        std::array<int32_t, 2> r{k.left[size_t(i0)], 0};
        for (int i = i0; i < i1; ++i) {
            r[0] = std::min(r[0], k.left[size_t(i)]);
            r[1] = std::max(r[1], k.left[size_t(i)] + (k.weight[size_t(i)] != 0 ? 1 : 0));
        }
        k.reaches[b] = r;
    }
    // The weights by pixel pair, as the vector loop loads them: the left weights of pixels i and i + 1, then
    // their right weights.
    k.pairWeights.resize(size_t(n + 1) / 2 * 16);
    for (int i = 0; i < n; ++i) {
        uint16_t* w = k.pairWeights.data() + size_t(i / 2) * 16 + size_t(i % 2) * 4;
        std::fill_n(w, 4, uint16_t(256 - k.weight[size_t(i)]));
        std::fill_n(w + 8, 4, k.weight[size_t(i)]);
    }
    return k;
}

// The highest field alpha up to which the draw paints nothing, or -1 when even alpha 0 leaves a
// trace. It also brings the lookups of this draw's look up to date, which the shading then uses.
int Raster::SmoothCut(const Command& c) {
    if (c.mixChannels) {
        MixProductsFor(c);
        return m_MixCut;
    }
    return LookFor(c).cut;
}

// Lists in m_SmoothSpans the stretches of a row that may show paint, as half-open pixel ranges,
// and returns false when the row is blank. It may name too much but not too little: a field
// without peaks gives the whole range. BuildSmoothSpans works from this list, so it must follow
// with the same row and range.
bool Raster::FindSmoothSpans(const Command& c, int y, int x0, int x1) {
    m_SmoothSpans.clear();
    const int cut = SmoothCut(c);
    const SmoothPeaks& p = c.peaks;
    if (!p.rows || !p.runs) {
        m_SmoothSpans.push_back({x0, x1});
        return true;
    }
    // The field rows this row samples (bilinear: both of the pair, also where the second weighs nothing).
    const auto fieldRow = [&](int i) { return c.sy0 + std::clamp(i, 0, c.sh - 1); };
    int ra, rb;
    if (c.sample == Sample::Bilinear) {
        const int iv = int(std::floor(c.vA + double(y) * c.vB - 0.5));
        ra = fieldRow(iv);
        rb = fieldRow(iv + 1);
    } else {
        ra = rb = fieldRow(c.sample == Sample::Direct ? y + c.dy : int(std::floor(c.vA + double(y) * c.vB)));
    }
    // Rows without paint are passed over even where an empty field would show a trace (a soft cut wider
    // than the threshold band).
    if (std::max(p.rows[ra], p.rows[rb]) <= std::max(cut, 0)) return false;
    // With a negative cut no run can be ruled out, since clear texels show as well.
    if (cut < 0) {
        m_SmoothSpans.push_back({x0, x1});
        return true;
    }
    // A sampled alpha is at most the largest of the texels it blends: blocks that read only runs at or below
    // the cut show nothing.
    const SmoothColumns& k = SmoothColumnsFor(c, x0, x1);
    const uint8_t* runsA = p.runs + size_t(ra) * size_t(p.runsPerRow);
    const uint8_t* runsB = p.runs + size_t(rb) * size_t(p.runsPerRow);
    // The reaches count from the first column read, the peaks from the left edge of the field;
    // this is the distance between the two.
    const int base = c.sx0 + k.first;
    for (size_t b = 0; b < k.reaches.size(); ++b) {
        const int r0 = (base + k.reaches[b][0]) >> SmoothPeaks::c_RunShift;
        // Capped at the row's last run: a reach can only name a column the field has, but a read past
        // the row would take the next row's peaks (or run off the last row).
        const int r1 = std::min((base + k.reaches[b][1]) >> SmoothPeaks::c_RunShift, p.runsPerRow - 1);
        bool live = false;
        // A block counts as live as soon as one run it touches, in either of the two field rows,
        // rises above the cut.
        for (int r = r0; r <= r1 && !live; ++r)
            live = std::max(runsA[r], runsB[r]) > cut;
        if (!live) continue;
        const int s0 = x0 + int(b) * c_SmoothBlock, s1 = std::min(x1, s0 + c_SmoothBlock);
        // Neighbouring live blocks grow into one span: blocks 0, 1 and 3 give two spans, the first
        // twice as long as a block.
        if (!m_SmoothSpans.empty() && m_SmoothSpans.back()[1] == s0) {
            m_SmoothSpans.back()[1] = s1;
        } else {
            m_SmoothSpans.push_back({s0, s1});
        }
    }
    return !m_SmoothSpans.empty();
}

// Blends the two field rows vertically for the columns that pixels i0 to i1 read, as one value per
// column in alpha mode and four otherwise. Positions do not run backwards along a row, so the
// first and last pixel give the range of columns.
void Raster::FetchSmoothColumns(const uint8_t* row0, const uint8_t* row1, uint32_t fv, int i0, int i1,
                                bool alpha, bool straight) {
    SmoothColumns& k = m_SmoothColumns;
    // The columns the span reads, blended vertically; the one past the last repeats it.
    const int t0 = k.left[size_t(i0)], t1 = k.left[size_t(i1 - 1)] + 1, end = std::min(t1, k.count - 1);
    uint16_t* col = k.column.data();
    const uint8_t* a = row0 + size_t(k.first) * 4;
    const uint8_t* b = row1 + size_t(k.first) * 4;
    if (alpha) {
        // The bilinear filter's own arithmetic (columns first, each rounded down), so that this gives the
        // alpha a whole fetch gives.
        int t = t0;
#if ENGINE_SMOOTH_INK_AVX2
        if (SpanBlend::WideVectors()) t = SmoothInkAvx2AlphaColumns(a, b, fv, t, end + 1, col);
#endif
        // Starts where the wide version stopped, or at the first column when there is none.
        for (; t <= end; ++t)
            col[t] = uint16_t((a[size_t(t) * 4 + 3] * (256 - fv) + b[size_t(t) * 4 + 3] * fv) >> 8);
        // The last pixel's pair may reach one column past the end; repeating the last value there
        // clamps it at the edge.
        if (t1 > end) col[t1] = col[end];
        return;
    }
    int t = t0;
#if ENGINE_SMOOTH_INK_AVX2
    if (SpanBlend::WideVectors()) t = SmoothInkAvx2Columns(a, b, fv, t, end + 1, straight, col);
#endif
    // If the wide version has done every column, the count here is 0 and the pass does nothing.
    VerticalPass(a + size_t(t) * 4, b + size_t(t) * 4, fv, end - t + 1, straight, col + size_t(t) * 4);
    if (t1 > end) std::copy_n(col + size_t(end) * 4, 4, col + size_t(t1) * 4);
}

// Blends neighbouring columns into pixels, one alpha byte each in alpha mode and RGBA otherwise.
// The output is indexed from the start of the range, not of the span. A cut of -1 clears nothing,
// as no alpha lies below it.
void Raster::FetchSmoothSpan(int i0, int i1, bool alpha, bool straight, int cut, uint8_t* out) const {
    const SmoothColumns& k = m_SmoothColumns;
    const int32_t* left = k.left.data();
    const uint16_t* weight = k.weight.data();
    const uint16_t* col = k.column.data();
    if (alpha) {
        for (int i = i0; i < i1; ++i) {
            const uint32_t fu = weight[i];
            const uint16_t* pair = col + left[i];
            out[i] = uint8_t((pair[0] * (256 - fu) + pair[1] * fu) >> 8);
        }
        return;
    }
    // As FetchBilinearSeparable: premultiplied columns blended across, unpremultiplied. Pixels whose alpha
    // is at or below cut come out clear.
    int i = i0;
#if ENGINE_RENDER_SSE2
    const __m128i z = _mm_setzero_si128();
    const uint16_t* pairWeights = k.pairWeights.data();
    for (; i + 2 <= i1; i += 2) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + size_t(left[i]) * 4));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + size_t(left[i + 1]) * 4));
        const __m128i wl = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairWeights + size_t(i) * 8));
        const __m128i wr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairWeights + size_t(i) * 8 + 8));
        const __m128i h = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi64(l, r), wl),
                                                       _mm_mullo_epi16(_mm_unpackhi_epi64(l, r), wr)),
                                         8);
        const int alphaA = _mm_extract_epi16(h, 3), alphaB = _mm_extract_epi16(h, 7);
        __m128i result = h;
        // Two pixels are cleared together only when both are at or below the cut. One beside a
        // visible pixel keeps its small alpha here, and the threshold curve turns it to 0 while
        // shading.
        if (std::max(alphaA, alphaB) <= cut) {
            result = z;
        } else if (!straight && (alphaA & alphaB) != 255) {
            const __m128i ma =
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&c_UnpremultiplyLanes[alphaA]));
            const __m128i mb =
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&c_UnpremultiplyLanes[alphaB]));
            result = _mm_mulhi_epu16(_mm_slli_epi16(h, 8), _mm_unpacklo_epi64(ma, mb));
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(i) * 4), _mm_packus_epi16(result, z));
    }
#endif
    for (; i < i1; ++i) {
        const uint32_t g = 256 - weight[i], f = weight[i];
        const uint16_t* l = col + size_t(left[i]) * 4;
        uint32_t h[4];
        for (int ch = 0; ch < 4; ++ch)
            h[ch] = (uint32_t(l[ch]) * g + uint32_t(l[ch + 4]) * f) >> 8;
        uint8_t* o = out + size_t(i) * 4;
        if (int(h[3]) <= cut) {
            Store32(o, 0);
            continue;
        }
        o[3] = uint8_t(h[3]);
        for (int ch = 0; ch < 3; ++ch) {
            o[ch] = straight ? uint8_t(h[ch])
                             : uint8_t(std::min(255u, ((h[ch] << 8) * c_Unpremultiply[h[3]]) >> 16));
        }
    }
}

// Fetches and shades the spans found by FindSmoothSpans into out, which starts at pixel x0. Where
// the wide code is built in and the look fits it, it does what it can and returns where it
// stopped; the plain code carries on from there. With clearGaps the stretches between the spans
// become clear, which a kept row needs because it is later blended as a whole.
void Raster::BuildSmoothSpans(const Command& c, int y, int x0, int x1, uint8_t* out, bool clearGaps) {
    const int n = x1 - x0;
    // One scratch buffer in parts: field pixels from the start, four bytes each when colours are
    // mixed; noise from two widths on, used where the field needs only one; and the shades from
    // four widths on.
    if (m_SmoothAlpha.size() < size_t(m_Width) * 5 + 16) m_SmoothAlpha.resize(size_t(m_Width) * 5 + 16);
    const uint8_t* row0;
    const uint8_t* row1;
    uint32_t fv;
    SourceRows(c, y, row0, row1, fv);
    SmoothColumnsFor(c, x0, x1);
    uint8_t* field = m_SmoothAlpha.data();
    if (!c.mixChannels) {
        // One colour needs only the field's alpha.
        for (const auto& s : m_SmoothSpans) {
            const int i0 = s[0] - x0, i1 = s[1] - x0;
            FetchSmoothColumns(row0, row1, fv, i0, i1, true, false);
            int i = i0;
#if ENGINE_SMOOTH_INK_AVX2
            const SmoothLook& look = LookFor(c);
            if (SpanBlend::WideVectors() && look.wide) {
                // A copy of the kept look, because the noise pointer changes from row to row.
                SmoothInkOne one = look.kernel;
                one.noise = LayOutGrain(c, y, x0, i0, i1);
                i = SmoothInkAvx2One(InkRow(look.cut), one, i0, i1, m_SmoothColumns.column.size(), out);
            }
#endif
            FetchSmoothSpan(i, i1, true, false, -1, field);
            ShadeSmoothOne(c, y, x0, i, i1, field, out);
        }
    } else if (c.sample == Sample::Bilinear && !c.wrap && c.sw <= 2 * c.bw + 16) {
        // Mixing needs its colours too, fetched as FetchRow's separable filter fetches them.
        const int cut = SmoothCut(c);
        for (const auto& s : m_SmoothSpans) {
            const int i0 = s[0] - x0, i1 = s[1] - x0;
            FetchSmoothColumns(row0, row1, fv, i0, i1, false, c.tex.opaque);
            int i = i0;
#if ENGINE_SMOOTH_INK_AVX2
            if (SpanBlend::WideVectors() && m_MixRampFits) {
                SmoothInkMix mix;
                std::memcpy(mix.ramp, m_MixRamp.data(), sizeof mix.ramp);
                mix.perAlpha = m_MixPerAlpha.data();
                mix.alpha = c.colour[3];
                std::memcpy(mix.mix, c.mix, sizeof mix.mix);
                mix.grainLine = GrainLine(c, y);
                if (c.grainTable >= 0) {
                    mix.grainStart = x0 - c.grainX;
                    mix.grainMask = Effects::c_NoiseTableSize - 1;
                }
                mix.straight = c.tex.opaque;
                i = SmoothInkAvx2Mix(InkRow(cut), mix, i0, i1, out);
            }
#endif
            FetchSmoothSpan(i, i1, false, c.tex.opaque, cut, field);
            ShadeSmoothMix(c, y, x0, i, i1, field, out);
        }
    } else {
        // Other samplings, fetched whole: the fetch knows its draw by address, so one kept copy per draw
        // and range keeps its taps from row to row; a new copy drops them.
        if (m_MixFetchOf != &c || m_MixFetchFlush != m_Flushes || m_MixFetch.x0 != x0 ||
            m_MixFetch.x1 != x1) {
            m_MixFetch = c;
            m_MixFetch.x0 = x0;
            m_MixFetch.x1 = x1;
            m_MixFetchOf = &c;
            m_MixFetchFlush = m_Flushes;
            // The copy sits at the same address as the one before it, so the horizontal positions
            // would otherwise be taken for still valid.
            m_Horizontal.command = nullptr;
        }
        FetchRow(m_MixFetch, row0, row1, fv, field);
        for (const auto& s : m_SmoothSpans)
            ShadeSmoothMix(c, y, x0, s[0] - x0, s[1] - x0, field, out);
    }
    if (!clearGaps) return;
    // With a range of 100 pixels and one span from 20 to 40, this clears 0 to 20 in the loop and
    // 40 to 100 after it.
    int at = 0;
    for (const auto& s : m_SmoothSpans) {
        std::memset(out + size_t(at) * 4, 0, size_t(s[0] - x0 - at) * 4);
        at = s[1] - x0;
    }
    std::memset(out + size_t(at) * 4, 0, size_t(n - at) * 4);
}

// Shades pixels of a single-colour shape. Alpha is looked up at full precision, since it forms the
// edge, while the colour comes from a coarser table of alpha and grain steps.
void Raster::ShadeSmoothOne(const Command& c, int y, int x0, int i0, int i1, const uint8_t* alpha,
                            uint8_t* out) {
    const SmoothLook& look = LookFor(c);
    // Every pixel is a lookup of its field alpha and its grain.
    const uint8_t* grain = LayOutGrain(c, y, x0, i0, i1);
    for (int i = i0; i < i1; ++i) {
        if (i + 8 <= i1) {
            uint64_t eight; // eight pixels outside the shape at once
            std::memcpy(&eight, alpha + i, 8);
            // None above look.clear (at most 127): with every byte below 128, adding 127 - clear to each
            // carries into no other byte and sets its top bit only where the byte exceeds clear.
            constexpr uint64_t ones = 0x0101010101010101ull, tops = 0x8080808080808080ull;
            // With clear = 100 the addend is 27: a byte of 100 becomes 127 and keeps its top bit
            // clear, 101 becomes 128 and sets it. Bytes of 128 and more are caught by OR-ing in
            // the original value, so a carry they cause does no harm.
            if (look.clear >= 0 && (((eight + ones * uint64_t(127 - look.clear)) | eight) & tops) == 0) {
                std::memset(out + size_t(i) * 4, 0, 32);
                // Seven here and one from the loop's own step make the eight pixels just written.
                i += 7;
                continue;
            }
        }
        const uint32_t a = alpha[i];
        const uint32_t nz = grain ? grain[i] : 0;
        Store32(out + size_t(i) * 4,
                look.alpha[a] == 0
                    ? 0u
                    : look.rgb[(a >> c_LookAlphaShift) * c_LookGrains + (nz >> c_LookGrainShift)] |
                          uint32_t(look.alpha[a]) << 24);
    }
}

// Gives the row's grain as light factors, already passed through the grain table and starting at
// the noise table's first column. Callers pick their place in it by pixel position.
const uint8_t* Raster::GrainLine(const Command& c, int y) {
    // Several bytes long because the shading reads more than one factor from the place it is
    // given.
    static constexpr uint8_t c_NoGrain[8] = {255, 255, 255, 255,
                                             255, 255, 255, 255}; // the light is the shade
    if (c.grainTable < 0) return c_NoGrain;
    // The grain along the row, laid out once per row and draw, with the start repeated past its end so that
    // any eight from one place read in order.
    constexpr int size = Effects::c_NoiseTableSize;
    // Draw, flush and row must all match, since a command's address can return in a later flush.
    if (m_GrainLineOf != &c || m_GrainLineFlush != m_Flushes || m_GrainLineY != y) {
        m_GrainLineOf = &c;
        m_GrainLineFlush = m_Flushes;
        m_GrainLineY = y;
        const uint8_t* grain = m_Tables[size_t(c.grainTable)].data();
        const uint8_t* noise = Effects::UncoverNoiseTable() + size_t((y - c.grainY) & (size - 1)) * size;
        for (int j = 0; j < size; ++j)
            m_GrainLine[size_t(j)] = grain[noise[j]];
        std::copy_n(m_GrainLine.data(), m_GrainLine.size() - size, m_GrainLine.data() + size);
    }
    return m_GrainLine.data();
}

// Unlike GrainLine this returns the raw noise, laid out by pixel from x0, because the
// single-colour lookup includes the grain table already. Without grain it returns null and the
// caller takes noise 0.
const uint8_t* Raster::LayOutGrain(const Command& c, int y, int x0, int i0, int i1) {
    if (c.grainTable < 0) return nullptr;
    // The row's noise laid out along the pixels (the table repeats), behind the field's alpha.
    constexpr int size = Effects::c_NoiseTableSize;
    const uint8_t* noise = Effects::UncoverNoiseTable() + size_t((y - c.grainY) & (size - 1)) * size;
    uint8_t* grainRow = m_SmoothAlpha.data() + size_t(m_Width) * 2;
    // The first run starts part way into the noise row and the following ones at its beginning. If
    // the table had 64 columns and at were 50, the runs would be 14, then 64 each, the last one
    // cut to the span.
    for (int i = i0, at = (x0 + i0 - c.grainX) & (size - 1); i < i1; i += size - at, at = 0)
        std::memcpy(grainRow + i, noise + at, size_t(std::min(i1 - i, size - at)));
    return grainRow;
}

// Bundles pointers into m_SmoothColumns for the wide kernels. They hold until the columns are
// worked out for another draw or range.
SmoothInkRow Raster::InkRow(int cut) const {
    const SmoothColumns& k = m_SmoothColumns;
    return {k.column.data(), k.left.data(), k.weight.data(), k.pairWeights.data(), cut};
}

// Shades pixels of a shape whose red, green and blue are shares of three colours. Since a shape's
// inside repeats its texels, a pixel equal to the one before reuses its result.
void Raster::ShadeSmoothMix(const Command& c, int y, int x0, int i0, int i1, const uint8_t* field,
                            uint8_t* out) {
    const uint8_t* curve = m_Tables[size_t(c.smoothTable)].data();
    const uint8_t* shade = c.shadeTable >= 0 ? m_Tables[size_t(c.shadeTable)].data() : nullptr;
    const uint8_t* grain = c.grainTable >= 0 ? m_Tables[size_t(c.grainTable)].data() : nullptr;
    const uint64_t* products = MixProductsFor(c);
    // First each pixel's mixed colour with its alpha, and its shade, worked out once per run of equal field
    // values (the inside of a shape repeats its texels); then the light (shade times grain) on all of them.
    uint8_t* shades = m_SmoothAlpha.data() + size_t(m_Width) * 4;
    uint32_t key = 0, px = 0;
    uint8_t lit = 255;
    // Needed because the starting key of 0 is also a real field value, the clear pixel.
    bool known = false;
    const auto one = [&](int i) {
        const uint32_t v = Load32(field + size_t(i) * 4);
        if (!known || v != key) {
            known = true;
            key = v;
            const uint32_t a = v >> 24, k = curve[a];
            lit = shade ? shade[a] : 255;
            px = 0;
            if (k != 0) {
                // The shares go through the same soft threshold (folded into the products), so that where two
                // colours meet the boundary is as crisp as the outline.
                const uint64_t sums = products[v & 0xFF] + products[256 + ((v >> 8) & 0xFF)] +
                                      products[512 + ((v >> 16) & 0xFF)];
                // The three channel sums sit side by side in one 64-bit word, so three additions
                // do the work of nine. Each is taken out, divided by 255 with rounding and capped,
                // as the shares together may exceed the whole.
                for (int ch = 0; ch < 3; ++ch) {
                    const uint32_t sum = uint32_t(sums >> (c_MixLaneBits * ch)) & ((1u << c_MixLaneBits) - 1);
                    px |= std::min(255u, (sum + 127) / 255) << (8 * ch);
                }
                // The shape's soft edge times the draw's own alpha.
                px |= uint32_t(SpanBlend::Div255(k * c.colour[3])) << 24;
            }
        }
        Store32(out + size_t(i) * 4, px);
        shades[i] = lit;
    };
    int i = i0;
#if ENGINE_RENDER_SSE2
    const __m128i z = _mm_setzero_si128();
    for (; i + 4 <= i1; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + size_t(i) * 4));
        uint8_t* o = out + size_t(i) * 4;
        // Clear field pixels may be skipped only if the curve maps 0 to 0. Their shades are left
        // unset, which is harmless because the second pass steps over the same groups of four when
        // their pixels are zero.
        if (curve[0] == 0 && _mm_movemask_epi8(_mm_cmpeq_epi32(v, z)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), z); // outside the shape
            continue;
        }
        if (known && _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_set1_epi32(int(key)))) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_set1_epi32(int(px)));
            // Writes the same shade byte for four pixels at once.
            Store32(shades + i, lit * 0x01010101u);
            continue;
        }
        for (int j = 0; j < 4; ++j)
            one(i + j);
    }
#endif
    for (; i < i1; ++i)
        one(i);
    constexpr int size = Effects::c_NoiseTableSize;
    const uint8_t* grainLine = GrainLine(c, y);
    const auto grainAt = [&](int at) { return grainLine + (grain ? (x0 + at - c.grainX) & (size - 1) : 0); };
    i = i0;
#if ENGINE_RENDER_SSE2
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const auto div255 = [](__m128i x) {
        x = _mm_add_epi16(x, _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    for (; i + 4 <= i1; i += 4) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + size_t(i) * 4));
        // Four clear pixels need no light, and their shades may not have been written.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(m, z)) == 0xFFFF) continue;
        uint32_t s4, g4;
        std::memcpy(&s4, shades + i, 4);
        std::memcpy(&g4, grainAt(i), 4);
        const __m128i light = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(s4)), z),
                                                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(g4)), z)));
        // Each pixel's light on its colour lanes; its alpha lane keeps the alpha (times 255, divided).
        const __m128i spread = _mm_unpacklo_epi16(light, light);
        const __m128i full = _mm_set1_epi16(255);
        const __m128i lo = _mm_or_si128(_mm_andnot_si128(alphaLanes, _mm_unpacklo_epi32(spread, spread)),
                                        _mm_and_si128(alphaLanes, full));
        const __m128i hi = _mm_or_si128(_mm_andnot_si128(alphaLanes, _mm_unpackhi_epi32(spread, spread)),
                                        _mm_and_si128(alphaLanes, full));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(i) * 4),
                         _mm_packus_epi16(div255(_mm_mullo_epi16(_mm_unpacklo_epi8(m, z), lo)),
                                          div255(_mm_mullo_epi16(_mm_unpackhi_epi8(m, z), hi))));
    }
#endif
    for (; i < i1; ++i) {
        uint8_t* o = out + size_t(i) * 4;
        const uint32_t light = SpanBlend::Div255(uint32_t(shades[i]) * *grainAt(i));
        for (int ch = 0; ch < 3; ++ch)
            o[ch] = SpanBlend::Div255(o[ch] * light);
    }
}

// Prepares the products for mixing: for each source channel and each of its 256 values, the
// thresholded share times that channel's colour, with the three results packed into one word. It
// also sets the cut and the tables for the wide kernel, so m_MixCut and the ramp belong to the
// draw last asked about.
const uint64_t* Raster::MixProductsFor(const Command& c) {
    if (m_MixProductsReady && m_MixProductsKey == c.smoothKey) return m_MixProducts.data();
    // The key stands for the curve and the mix: the same key, the same products.
    m_MixProductsReady = true;
    m_MixProductsKey = c.smoothKey;
    const uint8_t* curve = m_Tables[size_t(c.smoothTable)].data();
    m_MixCut = -1;
    // Climbs while the next alpha still gives 0; it stays at -1 when alpha 0 already shows and
    // stops at 254 so that the index stays within the table.
    while (m_MixCut < 254 && curve[m_MixCut + 1] == 0)
        ++m_MixCut;
    // The soft band as a ramp of 32 from the cut, when it fits one.
    m_MixRampFits = m_MixCut >= 0 && m_MixCut + 32 <= 255 &&
                    std::all_of(curve + m_MixCut + 32, curve + 256, [](uint8_t v) { return v == 255; });
    if (m_MixRampFits) std::copy_n(curve + m_MixCut, 32, m_MixRamp.begin());
    const uint8_t* shade = c.shadeTable >= 0 ? m_Tables[size_t(c.shadeTable)].data() : nullptr;
    // For each alpha one word holds the factor for dividing by alpha in its low half and the shade
    // above it, so the wide kernel gets both with one lookup.
    for (int a = 0; a < 256; ++a)
        m_MixPerAlpha[size_t(a)] = uint32_t(c_Unpremultiply[size_t(a)]) | uint32_t(shade ? shade[a] : 255)
                                                                              << 16;
    for (int from = 0; from < 3; ++from) {
        for (int s = 0; s < 256; ++s) {
            uint64_t lanes = 0;
            for (int ch = 0; ch < 3; ++ch)
                lanes |= uint64_t(uint32_t(curve[s]) * c.mix[from][ch]) << (c_MixLaneBits * ch);
            // Source channel from owns entries from * 256 up to from * 256 + 255, which matches
            // the offsets 0, 256 and 512 used in shading.
            m_MixProducts[size_t(from * 256 + s)] = lanes;
        }
    }
    return m_MixProducts.data();
}

// Finds the lookups of a single-colour look, or builds them in place of the least recently used
// ones. Several are kept because one frame can mix shapes of different looks. A returned reference
// is good until later calls replace that entry.
const Raster::SmoothLook& Raster::LookFor(const Command& c) {
    ++m_LookUses;
    SmoothLook* oldest = &m_Looks[0];
    for (SmoothLook& l : m_Looks) {
        // An entry that was never filled may hold a key equal to the one sought, so the ready flag
        // is checked too.
        if (l.key == c.smoothKey && l.ready) {
            l.lastUse = m_LookUses;
            return l;
        }
        if (l.lastUse < oldest->lastUse) oldest = &l;
    }
    // Worked out from the draw's tables, which its key stands for: the same key, the same pixels.
    SmoothLook& l = *oldest;
    l.key = c.smoothKey;
    l.ready = true;
    l.lastUse = m_LookUses;
    const uint8_t* curve = m_Tables[size_t(c.smoothTable)].data();
    const uint8_t* shade = c.shadeTable >= 0 ? m_Tables[size_t(c.shadeTable)].data() : nullptr;
    const uint8_t* grain = c.grainTable >= 0 ? m_Tables[size_t(c.grainTable)].data() : nullptr;
    for (int a = 0; a < 256; ++a)
        l.alpha[size_t(a)] = SpanBlend::Div255(uint32_t(curve[a]) * c.colour[3]);
    l.cut = -1;
    // Taken from the alpha after the draw's own alpha is multiplied in, so a faint draw may have a
    // higher cut than its curve alone.
    while (l.cut < 254 && l.alpha[size_t(l.cut + 1)] == 0)
        ++l.cut;
    // The test of eight bytes at once works with values below 128, hence the limit. It can be -1,
    // and then that test is not used.
    l.clear = std::min(l.cut, 127);
    constexpr int alphas = 256 >> c_LookAlphaShift;
    for (int q = 0; q < alphas; ++q) {
        // Each step of alpha and of grain by its middle; the whole inside by its own value.
        const int a = q == alphas - 1 ? 255 : (q << c_LookAlphaShift) + (1 << c_LookAlphaShift) / 2;
        for (int g = 0; g < c_LookGrains; ++g) {
            const int noise = (g << c_LookGrainShift) + (1 << c_LookGrainShift) / 2;
            // Light starts as the shade, 255 without a rim, and grain darkens it further; the
            // colour is then scaled by it.
            uint32_t light = shade ? shade[a] : 255;
            if (grain) light = SpanBlend::Div255(light * grain[noise]);
            uint32_t px = 0;
            for (int ch = 0; ch < 3; ++ch)
                px |= uint32_t(SpanBlend::Div255(c.colour[ch] * light)) << (8 * ch);
            l.rgb[size_t(q * c_LookGrains + g)] = px;
        }
    }
    // The same for the wide kernel, as tables of 32 where they fit: the threshold's soft band from its last
    // 0, the shade (the same for every step below the field's half), the grain.
    SmoothInkOne& k = l.kernel;
    // The start of the ramp comes from the curve alone, because the wide kernel gets the draw's
    // alpha separately.
    int from = -1;
    while (from < 254 && curve[from + 1] == 0)
        ++from;
    const auto stepShade = [&](int q) {
        const int a = q == alphas - 1 ? 255 : (q << c_LookAlphaShift) + (1 << c_LookAlphaShift) / 2;
        return shade ? shade[a] : uint8_t(255);
    };
    // The wide kernel holds the curve as 32 entries from the last zero, which only works when
    // everything from entry 32 on is 255. A softer edge stays with the plain code.
    l.wide = from >= 0 && from + 32 <= 255 &&
             std::all_of(curve + from + 32, curve + 256, [](uint8_t v) { return v == 255; });
    // The kernel has one shade for the lower 32 steps of alpha, so they must agree; the upper 32
    // steps get a table of their own.
    for (int q = 0; q < 32; ++q)
        l.wide = l.wide && stepShade(q) == stepShade(0);
    if (l.wide) {
        std::copy_n(curve + from, 32, k.ramp);
        k.rampFrom = from;
        k.alpha = c.colour[3];
        k.shadeLow = stepShade(0);
        for (int q = 0; q < 32; ++q) {
            k.shadeHigh[q] = stepShade(32 + q);
            k.grain[q] = grain ? grain[(q << c_LookGrainShift) + (1 << c_LookGrainShift) / 2] : 255;
        }
        std::copy_n(c.colour, 3, k.colour);
    }
    return l;
}

// Paints one row of a smooth shape. With a kept copy the row is built once for the whole box, or
// noted as blank, and afterwards only blended; without one, just the visible stretches are built
// and blended. The field is not searched again once the row's state is known.
void Raster::ExecuteSmoothRow(const Command& c, int y) {
    // A kept row is built over the draw's whole box, once; otherwise only what shows is built.
    Resampled* kept = c.resample >= 0 ? m_Resampled.slots[size_t(c.resample)].get() : nullptr;
    const int r = kept ? y - kept->full.by0 : 0;
    const uint8_t ready = kept ? kept->rowReady[size_t(r)] : 0;
    if (ready == c_RowBlank) return;
    const int bx0 = kept ? kept->full.bx0 : c.x0, bx1 = kept ? bx0 + kept->full.bw : c.x1;
    if (!ready && !FindSmoothSpans(c, y, bx0, bx1)) {
        // A blank row is remembered too, so later flushes leave at the first test.
        if (kept) kept->rowReady[size_t(r)] = c_RowBlank;
        return;
    }
    const uint8_t* cov = nullptr;
    if (NeedsCoverage(c)) {
        // Fully masked rows end here, before any pixel is shaded; a kept row not yet built stays
        // marked as such for a later draw.
        if (!BuildCoverage(c, y, m_CoverageBuffer.data())) return;
        cov = m_CoverageBuffer.data();
    }
    uint8_t* buffer = m_RowBuffer.data();
    uint8_t* dst = m_Pixels.data() + (size_t(y) * size_t(m_Width) + size_t(c.x0)) * 4;
    // Blends n pixels at an offset from c.x0. Coverage changes the alpha, so a row from a kept
    // copy is moved to the scratch buffer first and the copy stays whole.
    const auto blend = [&](int from, const uint8_t* row, int n) {
        if (cov) {
            if (row != buffer + size_t(from) * 4) std::memcpy(buffer + size_t(from) * 4, row, size_t(n) * 4);
            SpanBlend::MultiplyAlpha(buffer + size_t(from) * 4, n, cov + from);
            row = buffer + size_t(from) * 4;
        }
        SpanBlend::Over(dst + size_t(from) * 4, row, n);
    };
    if (kept) {
        // The finished row is kept while the field and the look stay the same: a still drawing costs a blend.
        uint8_t* px = kept->pixels.get() + size_t(r) * size_t(kept->full.bw) * 4;
        if (!ready) {
            BuildSmoothSpans(c, y, bx0, bx1, px, true);
            // Set after the row is finished, so the flag stands for complete pixels, gaps
            // included.
            kept->rowReady[size_t(r)] = 1;
        }
        blend(0, px + size_t(c.x0 - bx0) * 4, c.x1 - c.x0);
        return;
    }
    BuildSmoothSpans(c, y, c.x0, c.x1, buffer, false);
    // The gaps in the buffer still hold old bytes, so the blend must keep to the spans.
    for (const auto& s : m_SmoothSpans)
        blend(s[0] - c.x0, buffer + size_t(s[0] - c.x0) * 4, s[1] - s[0]);
}

// Runs the queued draws first so that the picture includes them. The framebuffer's rows are bottom
// up, as the file writer expects them.
bool Raster::WritePng(const std::string& path) {
    Flush();
    return engine::WritePng(path, m_Width, m_Height, m_Pixels.data());
}

} // namespace engine
