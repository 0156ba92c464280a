// Draws under a rotation: every pixel of the turned piece's bounds is taken back into the unturned frame,
// sampled there and blended. Kept apart from the axis-aligned paths, which stay as fast as they are.
#include "engine/render/Bilinear.h"
#include "engine/render/Raster.h"
#include "engine/render/SpanBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr uint8_t c_SmoothLeft = 1, c_SmoothBottom = 2, c_SmoothRight = 4, c_SmoothTop = 8;

int TurnWrap(int i, int size) {
    const int m = i % size;
    return m < 0 ? m + size : m;
}

// Narrows [xa, xb] to the pixel indices x whose centre maps to base + slope * (x + 0.5) inside [lo, hi].
void NarrowSpan(double slope, double base, double lo, double hi, double& xa, double& xb) {
    if (std::abs(slope) < 1e-12) {
        if (base < lo || base > hi) xb = xa - 1.0;
        return;
    }
    double a = (lo - base) / slope - 0.5, b = (hi - base) / slope - 0.5;
    if (a > b) std::swap(a, b);
    xa = std::max(xa, a);
    xb = std::min(xb, b);
}

uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint32_t LoadTexel(const PixelView& tex, int x, int y) {
    return Load(tex.Row(y) + size_t(x) * 4);
}

// A glyph's coverage, transparent outside its bitmap, so that its turned edges come out soft.
uint32_t GlyphCoverage(const Font::Glyph& g, double u, double v) {
    const double uu = u - 0.5, vv = v - 0.5;
    const double fu = std::floor(uu), fv = std::floor(vv);
    const int i = int(std::clamp(fu, -2.0, double(g.w) + 1)), j = int(std::clamp(fv, -2.0, double(g.h) + 1));
    const uint32_t wu = uint32_t(std::clamp(int((uu - fu) * 256.0), 0, 255));
    const uint32_t wv = uint32_t(std::clamp(int((vv - fv) * 256.0), 0, 255));
    const auto at = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= g.w || y >= g.h) return 0;
        return g.coverage[size_t(y) * size_t(g.w) + size_t(x)];
    };
    const uint32_t lower = at(i, j) * (256 - wu) + at(i + 1, j) * wu;
    const uint32_t upper = at(i, j + 1) * (256 - wu) + at(i + 1, j + 1) * wu;
    return (lower * (256 - wv) + upper * wv + (1u << 15)) >> 16;
}

// Coverage of a pixel centre at (lx, ly) of the unturned frame by the piece: a pixel-wide ramp across the
// smoothed edges, the pixel-centre rule across the others (so that neighbouring pieces meet exactly).
uint32_t EdgeCoverage(double lx, double ly, double x0, double y0, double x1, double y1, uint8_t smooth) {
    double c = 1.0;
    const auto edge = [&](double inside, uint8_t bit, bool hardInside) {
        if (smooth & bit)
            c *= std::clamp(inside + 0.5, 0.0, 1.0);
        else if (!hardInside)
            c = 0.0;
    };
    edge(lx - x0, c_SmoothLeft, lx >= x0);
    edge(ly - y0, c_SmoothBottom, ly >= y0);
    edge(x1 - lx, c_SmoothRight, lx < x1);
    edge(y1 - ly, c_SmoothTop, ly < y1);
    return uint32_t(std::lround(c * 255.0));
}

} // namespace

bool Raster::SetUpTurn(const RectF& piece, uint8_t smooth, const DrawState& state, Command& c,
                       TurnedDraw& t) const {
    const Affine2& m = state.turn;
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    if (!(std::abs(det) > 1e-12)) return false;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int k = 0; k < 4; ++k) {
        const double x = (k & 1) ? piece.x1 : piece.x0, y = (k & 2) ? piece.y1 : piece.y0;
        const double sx = m.a * x + m.c * y + m.tx, sy = m.b * x + m.d * y + m.ty;
        minX = std::min(minX, sx);
        maxX = std::max(maxX, sx);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
    }
    // The bounds grown by a pixel for the smooth edge; a clip keeps the pixels whose centres lie inside it.
    double x0 = std::floor(minX) - 1, y0 = std::floor(minY) - 1, x1 = std::ceil(maxX) + 1,
           y1 = std::ceil(maxY) + 1;
    if (state.clip) {
        x0 = std::max(x0, std::ceil(double(state.clip->x0) - 0.5));
        y0 = std::max(y0, std::ceil(double(state.clip->y0) - 0.5));
        x1 = std::min(x1, std::ceil(double(state.clip->x1) - 0.5));
        y1 = std::min(y1, std::ceil(double(state.clip->y1) - 0.5));
    }
    x0 = std::max(x0, 0.0);
    y0 = std::max(y0, 0.0);
    x1 = std::min(x1, double(m_Width));
    y1 = std::min(y1, double(m_Height));
    if (!(x1 > x0 && y1 > y0)) return false;
    c.x0 = int(x0);
    c.y0 = int(y0);
    c.x1 = int(x1);
    c.y1 = int(y1);

    t.ia = m.d / det;
    t.ib = -m.c / det;
    t.ic = -m.b / det;
    t.id = m.a / det;
    t.itx = -(t.ia * m.tx + t.ib * m.ty);
    t.ity = -(t.ic * m.tx + t.id * m.ty);
    t.lx0 = piece.x0;
    t.ly0 = piece.y0;
    t.lx1 = piece.x1;
    t.ly1 = piece.y1;
    t.smooth = smooth;
    return true;
}

bool Raster::RecordTurned(const ImageJob& job, const DrawState& state, const RectF& s, Command&& c) {
    // Only the element's own outline is smoothed: a nine-slice's inner seams stay exact.
    const auto on = [](float a, float b) { return std::abs(a - b) < 1e-3f; };
    uint8_t smooth = 0;
    if (on(job.dst.x0, job.element.x0)) smooth |= c_SmoothLeft;
    if (on(job.dst.y0, job.element.y0)) smooth |= c_SmoothBottom;
    if (on(job.dst.x1, job.element.x1)) smooth |= c_SmoothRight;
    if (on(job.dst.y1, job.element.y1)) smooth |= c_SmoothTop;
    TurnedDraw t;
    if (!SetUpTurn(job.dst, smooth, state, c, t)) return false;

    if (job.wrap) {
        const double scale = job.tileScale > 0.0f ? job.tileScale : 1.0;
        c.wrap = true;
        t.su = t.sv = 1.0 / scale;
        t.ou = -double(job.dst.x0) / scale + double(job.offset.x) * s.Width();
        t.ov = -double(job.dst.y0) / scale + double(job.offset.y) * s.Height();
    } else {
        t.su = double(s.Width()) / job.dst.Width();
        t.sv = double(s.Height()) / job.dst.Height();
        t.ou = double(s.x0) - c.sx0 - double(job.dst.x0) * t.su;
        t.ov = double(s.y0) - c.sy0 - double(job.dst.y0) * t.sv;
    }
    t.bilinear = state.filter == Filter::Bilinear && !job.mask;
    t.mask = job.mask;
    c.sample = t.bilinear ? Sample::Bilinear : Sample::Nearest;
    c.replaceColour = job.replaceColour;
    c.maskValue = job.maskValue;
    SetUpEffects(state, job.element, c);
    c.turn = int(m_Turned.size());
    m_Turned.push_back(t);
    Record(std::move(c));
    return true;
}

void Raster::DrawTurnedRect(const RectF& dst, const DrawState& state) {
    // A white texel stretched over the rectangle, tinted: the smooth edges of an image.
    static const uint8_t c_WhiteTexel[4] = {255, 255, 255, 255};
    ImageJob job;
    job.tex = {1, 1, c_WhiteTexel, true};
    job.src = {0.0f, 0.0f, 1.0f, 1.0f};
    job.dst = job.element = dst;
    if (!RecordImage(job, state)) ++m_Stats.skipped;
}

bool Raster::RecordTurnedGlyph(const Command& base, const Font::PlacedGlyph& g, const DrawState& state) {
    if (!g.glyph || g.glyph->w <= 0 || g.glyph->h <= 0) return false;
    Command c = base;
    // A pixel around the bitmap, where its filtered edge fades out.
    const RectF box{float(g.x - 1), float(g.y - 1), float(g.x + g.glyph->w + 1), float(g.y + g.glyph->h + 1)};
    TurnedDraw t;
    if (!SetUpTurn(box, 0, state, c, t)) return false;
    t.glyph = 1;
    t.bilinear = 1;
    t.ou = -double(g.x);
    t.ov = -double(g.y);
    c.glyph = g.glyph;
    c.gx = g.x;
    c.gy = g.y;
    c.turn = int(m_Turned.size());
    m_Turned.push_back(t);
    Record(std::move(c));
    return true;
}

void Raster::ExecuteTurnedRow(const Command& c, int y) {
    const TurnedDraw& t = m_Turned[size_t(c.turn)];
    const double py = double(y) + 0.5;
    const double rowX = t.ib * py + t.itx, rowY = t.id * py + t.ity; // the frame point of x = -0.5
    // The pixels whose centres fall within half a pixel of the piece, and those a pixel inside every edge,
    // which it covers whole.
    double xa = c.x0, xb = c.x1 - 1;
    NarrowSpan(t.ia, rowX, t.lx0 - 0.5, t.lx1 + 0.5, xa, xb);
    NarrowSpan(t.ic, rowY, t.ly0 - 0.5, t.ly1 + 0.5, xa, xb);
    const int lo = std::max(c.x0, int(std::ceil(xa))), hi = std::min(c.x1, int(std::floor(xb)) + 1);
    if (hi <= lo) return;
    const int n = hi - lo;
    double ia = lo, ib = hi - 1;
    NarrowSpan(t.ia, rowX, t.lx0 + 1.0, t.lx1 - 1.0, ia, ib);
    NarrowSpan(t.ic, rowY, t.ly0 + 1.0, t.ly1 - 1.0, ia, ib);
    const int innerLo = t.glyph ? lo : int(std::ceil(ia)), innerHi = t.glyph ? hi : int(std::floor(ib)) + 1;

    const uint8_t* effects = nullptr;
    if (NeedsCoverage(c)) {
        if (!BuildCoverage(c, y, m_CoverageBuffer.data())) return;
        effects = m_CoverageBuffer.data() + (lo - c.x0);
    }
    // Texel positions in 16.16 fixed point, stepped along the row from the unclipped box's first pixel, so
    // that a damaged redraw samples where a full one does.
    const double half = t.bilinear && !t.glyph ? 0.5 : 0.0;
    const double bx = double(c.bx0) + 0.5;
    const int64_t uStep = std::llround(t.su * t.ia * 65536.0), vStep = std::llround(t.sv * t.ic * 65536.0);
    int64_t u =
        std::llround((t.su * (t.ia * bx + rowX) + t.ou - half) * 65536.0) + int64_t(lo - c.bx0) * uStep;
    int64_t v =
        std::llround((t.sv * (t.ic * bx + rowY) + t.ov - half) * 65536.0) + int64_t(lo - c.bx0) * vStep;
    const auto index = [&](int64_t f, int size) {
        const int i = int(std::clamp<int64_t>(f >> 16, -(int64_t(1) << 30), int64_t(1) << 30));
        return c.wrap ? TurnWrap(i, size) : std::clamp(i, 0, size - 1);
    };

    const size_t stride = size_t(c.tex.w) * 4;
    const uint8_t* sprite = c.tex.Empty() ? nullptr : c.tex.rgba + size_t(c.sy0) * stride + size_t(c.sx0) * 4;
    uint8_t* out = m_RowBuffer.data();
    uint8_t* stencil = m_Stencil.data() + size_t(y) * size_t(m_Width) + size_t(lo);
    const auto bilinear = [&](int64_t fu16, int64_t fv16) {
        const uint32_t fu = uint32_t(fu16 >> 8) & 0xFFu, fv = uint32_t(fv16 >> 8) & 0xFFu;
        const uint64_t iu = uint64_t(fu16 >> 16), iv = uint64_t(fv16 >> 16);
        if (!c.wrap && iu < uint64_t(c.sw - 1) && iv < uint64_t(c.sh - 1)) {
            // All four texels inside the sprite: no clamping (most of a picture).
            const uint8_t* p0 = sprite + iv * stride + iu * 4;
            const uint8_t* p1 = p0 + stride;
            return raster_detail::Bilerp(Load(p0), Load(p0 + 4), Load(p1), Load(p1 + 4), fu, fv);
        }
        const int u0 = index(fu16, c.sw), u1 = index(fu16 + 65536, c.sw);
        const int v0 = index(fv16, c.sh), v1 = index(fv16 + 65536, c.sh);
        return raster_detail::Bilerp(
            LoadTexel(c.tex, c.sx0 + u0, c.sy0 + v0), LoadTexel(c.tex, c.sx0 + u1, c.sy0 + v0),
            LoadTexel(c.tex, c.sx0 + u0, c.sy0 + v1), LoadTexel(c.tex, c.sx0 + u1, c.sy0 + v1), fu, fv);
    };
    // Every kind of draw, pixel by pixel: the outline, glyphs, masks, effects.
    const auto general = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            const int i = x - lo;
            const int64_t pu = u + int64_t(i) * uStep, pv = v + int64_t(i) * vStep;
            uint32_t cover = 255;
            if (x < innerLo || x >= innerHi) {
                const double px = double(x) + 0.5;
                cover =
                    EdgeCoverage(t.ia * px + rowX, t.ic * px + rowY, t.lx0, t.ly0, t.lx1, t.ly1, t.smooth);
            }
            if (effects) cover = SpanBlend::Div255(cover * effects[i]);
            uint8_t* o = out + size_t(i) * 4;
            if (cover == 0) {
                std::memset(o, 0, 4);
                continue;
            }
            uint32_t p;
            if (t.glyph)
                p = GlyphCoverage(*c.glyph, double(pu) / 65536.0, double(pv) / 65536.0) << 24;
            else if (t.bilinear)
                p = bilinear(pu, pv);
            else
                p = LoadTexel(c.tex, c.sx0 + index(pu, c.sw), c.sy0 + index(pv, c.sh));
            std::memcpy(o, &p, 4);
            if (t.mask) {
                // The shape goes in where it is at least half there (the masks above are in the coverage).
                if (SpanBlend::Div255(unsigned(o[3]) * cover) >= 128) stencil[i] = c.maskValue;
                continue;
            }
            if (t.glyph || c.replaceColour) {
                o[0] = c.colour[0];
                o[1] = c.colour[1];
                o[2] = c.colour[2];
                o[3] = SpanBlend::Div255(unsigned(o[3]) * c.colour[3]);
            } else if (c.modulate) {
                for (int k = 0; k < 4; ++k)
                    o[k] = SpanBlend::Div255(unsigned(o[k]) * c.mul[k]);
            }
            if (cover != 255) o[3] = SpanBlend::Div255(unsigned(o[3]) * cover);
        }
    };
    const int a = std::clamp(innerLo, lo, hi), b = std::clamp(innerHi, a, hi);
    general(lo, a);
    if (t.bilinear && !t.glyph && !t.mask && !c.replaceColour && !effects) {
        // Inside the outline of a plain picture: sampled and tinted, nothing else.
        int64_t pu = u + int64_t(a - lo) * uStep, pv = v + int64_t(a - lo) * vStep;
        for (int x = a; x < b; ++x, pu += uStep, pv += vStep) {
            const uint32_t p = bilinear(pu, pv);
            std::memcpy(out + size_t(x - lo) * 4, &p, 4);
        }
        if (c.modulate) SpanBlend::Modulate(out + size_t(a - lo) * 4, b - a, c.mul);
    } else {
        general(a, b);
    }
    general(b, hi);
    if (t.mask) return;
    SpanBlend::Over(m_Pixels.data() + (size_t(y) * size_t(m_Width) + size_t(lo)) * 4, out, n);
}

} // namespace engine
