#include "engine/render/Raster.h"

#include "engine/render/Png.h"
#include "engine/render/SpanBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr double c_Pi = 3.14159265358979323846;

uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return uint8_t(std::lround(v * 255.0f));
}

// First pixel whose centre lies at or after edge (NaN and infinities are pushed far outside).
int PixelStart(float edge) {
    if (std::isnan(edge)) edge = -1e7f;
    edge = std::clamp(edge, -1e7f, 1e7f);
    return int(std::ceil(edge - 0.5f));
}

bool NearInteger(double v) { return std::abs(v - std::round(v)) < 1e-4; }

inline int WrapIndex(int i, int size) {
    const int m = i % size;
    return m < 0 ? m + size : m;
}

// Pixels as little-endian words: r in the low byte, alpha in the high byte.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// a + (b - a) * f / 256 per channel, f in 0..255.
inline uint32_t Lerp32(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
    const uint32_t ga = (((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f) & 0xFF00FF00u;
    return rb | ga;
}

inline uint32_t Premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    uint32_t rb = (p & 0xFF00FFu) * a + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    uint32_t g = ((p >> 8) & 0xFFu) * a + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    return a << 24 | g << 8 | rb;
}

inline uint32_t Unpremultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 0) return 0;
    if (a == 255) return p;
    const uint32_t recip = (255u * 65536u + a / 2) / a;
    const auto channel = [&](int shift) { return std::min(255u, (((p >> shift) & 0xFFu) * recip + 32768u) >> 16); };
    return a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}

// Bilinear blend of four straight texels. Texels of different alpha are weighted by their alpha, so
// transparent texels do not darken the edges of a scaled sprite.
inline uint32_t Bilerp(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fu, uint32_t fv) {
    const uint32_t a = p00 >> 24;
    if (a == (p10 >> 24) && a == (p01 >> 24) && a == (p11 >> 24)) {
        if (a == 0) return 0;
        return Lerp32(Lerp32(p00, p10, fu), Lerp32(p01, p11, fu), fv);
    }
    const uint32_t r = Lerp32(Lerp32(Premultiply(p00), Premultiply(p10), fu),
                              Lerp32(Premultiply(p01), Premultiply(p11), fu), fv);
    return Unpremultiply(r);
}

} // namespace

Raster::Raster(int width, int height) { Resize(width, height); }

void Raster::Resize(int width, int height) {
    m_Width = std::max(0, width);
    m_Height = std::max(0, height);
    m_Pixels.assign(size_t(m_Width) * size_t(m_Height) * 4, 0);
    m_Stencil.assign(size_t(m_Width) * size_t(m_Height), 0);
    m_RowBuffer.assign(size_t(m_Width) * 4 + 16, 0);
    m_CoverageBuffer.assign(size_t(m_Width) + 16, 0);
    m_Commands.clear();
    m_Tables.clear();
}

bool Raster::PixelBox(const RectF& rect, const DrawState& state, Command& c) const {
    RectF r = rect;
    if (state.clip) r = r.Intersect(*state.clip);
    c.x0 = std::max(0, PixelStart(r.x0));
    c.x1 = std::min(m_Width, PixelStart(r.x1));
    c.y0 = std::max(0, PixelStart(r.y0));
    c.y1 = std::min(m_Height, PixelStart(r.y1));
    return c.x1 > c.x0 && c.y1 > c.y0;
}

bool Raster::SetUpColour(const DrawState& state, Command& c) {
    c.colour[0] = ToByte(state.color.r);
    c.colour[1] = ToByte(state.color.g);
    c.colour[2] = ToByte(state.color.b);
    c.colour[3] = ToByte(state.color.a * state.alpha * state.effects.alpha);
    std::memcpy(c.mul, c.colour, 4);
    c.modulate = (c.mul[0] & c.mul[1] & c.mul[2] & c.mul[3]) != 255;
    return c.colour[3] != 0 && state.effects.uncover < 1.0f && state.effects.stencilComp != StencilComp::Never;
}

void Raster::SetUpEffects(const DrawState& state, const RectF& element, Command& c) {
    const Effects& e = state.effects;
    if (e.stencilComp != StencilComp::Disabled && e.stencilComp != StencilComp::Always) {
        std::array<uint8_t, 256> t;
        for (int v = 0; v < 256; ++v) t[size_t(v)] = Effects::StencilPasses(e.stencilComp, e.stencilRef, uint8_t(v)) ? 255 : 0;
        c.stencilTable = int(m_Tables.size());
        m_Tables.push_back(t);
    }
    if (e.uncover > 0.0f && c.kind != Kind::Mask) {
        std::array<uint8_t, 256> t;
        for (int n = 0; n < 256; ++n) t[size_t(n)] = Effects::UncoverCoverage(uint8_t(n), e.uncover);
        c.uncoverTable = int(m_Tables.size());
        m_Tables.push_back(t);
        c.noiseX0 = element.x0;
        c.noiseY0 = element.y0;
        c.noiseScale = float(Effects::c_NoiseTexelsPerCell) / Effects::UncoverCellSize(element.Width(), element.Height());
    }
}

bool Raster::NeedsCoverage(const Command& c) const { return c.stencilTable >= 0 || c.uncoverTable >= 0 || c.radial; }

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
    if (!PixelBox(job.dst, state, c)) return false;

    c.tex = job.tex;
    c.sx0 = std::clamp(int(std::floor(s.x0)), 0, job.tex.w - 1);
    c.sy0 = std::clamp(int(std::floor(s.y0)), 0, job.tex.h - 1);
    c.sw = std::clamp(int(std::ceil(s.x1)), c.sx0 + 1, job.tex.w) - c.sx0;
    c.sh = std::clamp(int(std::ceil(s.y1)), c.sy0 + 1, job.tex.h) - c.sy0;
    if (job.wrap) {
        const double scale = job.tileScale > 0.0f ? job.tileScale : 1.0;
        c.wrap = true;
        c.uB = 1.0 / scale;
        c.vB = 1.0 / scale;
        c.uA = (0.5 - double(job.dst.x0)) / scale + double(job.offset.x) * s.Width();
        c.vA = (0.5 - double(job.dst.y0)) / scale + double(job.offset.y) * s.Height();
        // Keep the start inside one repetition so that fixed-point positions stay small.
        c.uA -= std::floor(c.uA / c.sw) * c.sw;
        c.vA -= std::floor(c.vA / c.sh) * c.sh;
    } else {
        c.uB = double(s.Width()) / job.dst.Width();
        c.vB = double(s.Height()) / job.dst.Height();
        c.uA = double(s.x0) - c.sx0 + (0.5 - double(job.dst.x0)) * c.uB;
        c.vA = double(s.y0) - c.sy0 + (0.5 - double(job.dst.y0)) * c.vB;
    }

    c.sample = state.filter == Filter::Bilinear && !job.mask ? Sample::Bilinear : Sample::Nearest;
    const bool unscaled = std::abs(c.uB - 1.0) < 1e-6 && std::abs(c.vB - 1.0) < 1e-6;
    if (unscaled && NearInteger(c.uA - 0.5) && NearInteger(c.vA - 0.5)) {
        c.dx = int(std::lround(c.uA - 0.5));
        c.dy = int(std::lround(c.vA - 0.5));
        const bool inside = c.x0 + c.dx >= 0 && c.x1 - 1 + c.dx < c.sw && c.y0 + c.dy >= 0 && c.y1 - 1 + c.dy < c.sh;
        if (c.wrap || inside) c.sample = Sample::Direct;
    }

    c.replaceColour = job.replaceColour;
    c.maskValue = job.maskValue;
    if (job.radial) {
        const FillParams& f = *job.radial;
        c.radial = true;
        c.rcx = (job.dst.x0 + job.dst.x1) * 0.5f;
        c.rcy = (job.dst.y0 + job.dst.y1) * 0.5f;
        c.rix = 1.0f / job.dst.Width();
        c.riy = 1.0f / job.dst.Height();
        static constexpr float c_Origins[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        const int origin = std::clamp(f.origin, 0, 3);
        c.ox = c_Origins[origin][0];
        c.oy = c_Origins[origin][1];
        c.dir = f.clockwise ? -1.0f : 1.0f;
        const double angle = double(c.dir) * double(f.amount) * 2.0 * c_Pi;
        c.ex = float(c.ox * std::cos(angle) - c.oy * std::sin(angle));
        c.ey = float(c.ox * std::sin(angle) + c.oy * std::cos(angle));
        c.moreThanHalf = f.amount > 0.5f;
    }
    SetUpEffects(state, job.element, c);
    c.copy = c.sample == Sample::Direct && job.tex.opaque && !c.modulate && !c.replaceColour && !NeedsCoverage(c);
    m_Commands.push_back(std::move(c));
    ++m_Stats.recorded;
    return true;
}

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
    m_Commands.push_back(std::move(c));
    ++m_Stats.recorded;
}

void Raster::ClearStencil(uint8_t value) {
    Command c;
    c.kind = Kind::ClearStencil;
    c.maskValue = value;
    c.x1 = m_Width;
    c.y1 = m_Height;
    if (c.x1 <= 0 || c.y1 <= 0) return;
    m_Commands.push_back(std::move(c));
    ++m_Stats.recorded;
}

void Raster::DrawRect(const RectF& dst, const DrawState& state) {
    Command c;
    c.kind = Kind::Solid;
    if (dst.Empty() || !SetUpColour(state, c) || !PixelBox(dst, state, c)) {
        ++m_Stats.skipped;
        return;
    }
    SetUpEffects(state, dst, c);
    m_Commands.push_back(std::move(c));
    ++m_Stats.recorded;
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

void Raster::DrawSliced(const PixelView& tex, const RectF& src, const Borders& borders, const RectF& dst,
                        const DrawState& state, float borderScale, bool fillCenter) {
    // Border sizes on screen; when both borders of an axis do not fit, they share what there is.
    const auto split = [](float lo, float hi, float a, float b, float out[4]) {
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
    };
    const float l = std::max(0.0f, borders.left), r = std::max(0.0f, borders.right);
    const float b = std::max(0.0f, borders.bottom), t = std::max(0.0f, borders.top);
    float dx[4], dy[4];
    split(dst.x0, dst.x1, l * borderScale, r * borderScale, dx);
    split(dst.y0, dst.y1, b * borderScale, t * borderScale, dy);
    const float sx[4] = {src.x0, src.x0 + l, src.x1 - r, src.x1};
    const float sy[4] = {src.y0, src.y0 + b, src.y1 - t, src.y1};

    bool any = false;
    ImageJob job;
    job.tex = tex;
    job.element = dst;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (!fillCenter && i == 1 && j == 1) continue;
            job.src = {sx[i], sy[j], sx[i + 1], sy[j + 1]};
            job.dst = {dx[i], dy[j], dx[i + 1], dy[j + 1]};
            if (job.src.Empty()) continue;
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
    if (amount < 1.0f) {
        // The shown part keeps the image's scale: the same share of the sprite and of the rectangle.
        const bool fromEnd = fill.origin == 1;
        if (fill.method == FillMethod::Horizontal) {
            const float w = dst.Width() * amount, sw = src.Width() * amount;
            if (fromEnd) {
                job.dst.x0 = dst.x1 - w;
                job.src.x0 = src.x1 - sw;
            } else {
                job.dst.x1 = dst.x0 + w;
                job.src.x1 = src.x0 + sw;
            }
        } else if (fill.method == FillMethod::Vertical) {
            const float h = dst.Height() * amount, sh = src.Height() * amount;
            if (fromEnd) {
                job.dst.y0 = dst.y1 - h;
                job.src.y0 = src.y1 - sh;
            } else {
                job.dst.y1 = dst.y0 + h;
                job.src.y1 = src.y0 + sh;
            }
        } else {
            FillParams clamped = fill;
            clamped.amount = amount;
            job.radial = &clamped;
            if (!RecordImage(job, state)) ++m_Stats.skipped;
            return;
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
    job.replaceColour = colours == LayerColours::Tint;
    if (!RecordImage(job, state)) ++m_Stats.skipped;
}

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

void Raster::DrawText(Font& font, std::string_view text, float sizePx, const RectF& dst, const DrawState& state,
                      const TextStyle& style) {
    Command base;
    base.kind = Kind::Glyph;
    if (text.empty() || !(sizePx > 0.0f) || !SetUpColour(state, base)) {
        ++m_Stats.skipped;
        return;
    }
    bool effectsSet = false;
    bool any = false;
    for (const Font::PlacedGlyph& g : font.LayOut(text, sizePx, dst, style)) {
        Command c = base;
        const RectF box = RectF::FromSize(float(g.x), float(g.y), float(g.glyph->w), float(g.glyph->h));
        if (!PixelBox(box, state, c)) continue;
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
        c.glyph = g.glyph;
        c.gx = g.x;
        c.gy = g.y;
        m_Commands.push_back(std::move(c));
        ++m_Stats.recorded;
        any = true;
    }
    if (!any) ++m_Stats.skipped;
}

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
                p[3] = ToByte((1.0f - d2) * (1.0f - d2));
            }
        }
        m_Dot = {size, size, m_DotPixels.data(), false};
    }
    return m_Dot;
}

void Raster::DrawParticles(const PixelView& tex, const RectF& src, std::span<const Particle> particles,
                           const DrawState& state) {
    const bool dot = tex.Empty();
    ImageJob job;
    job.tex = dot ? DotTexture() : tex;
    job.src = dot ? RectF{0.0f, 0.0f, float(job.tex.w), float(job.tex.h)} : src;
    DrawState ps = state;
    bool any = false;
    for (const Particle& p : particles) {
        const float half = p.size * 0.5f;
        job.dst = {p.x - half, p.y - half, p.x + half, p.y + half};
        job.element = job.dst;
        ps.color = {state.color.r * p.color.r, state.color.g * p.color.g, state.color.b * p.color.b,
                    state.color.a * p.color.a};
        any = RecordImage(job, ps) || any;
    }
    if (!any) ++m_Stats.skipped;
}

bool Raster::BuildCoverage(const Command& c, int y, uint8_t* cov) const {
    const int n = c.x1 - c.x0;
    if (c.stencilTable >= 0) {
        const uint8_t* st = m_Stencil.data() + size_t(y) * size_t(m_Width) + size_t(c.x0);
        const uint8_t* t = m_Tables[size_t(c.stencilTable)].data();
        for (int i = 0; i < n; ++i) cov[i] = t[st[i]];
    } else {
        std::memset(cov, 255, size_t(n));
    }
    if (c.uncoverTable >= 0) {
        constexpr int size = Effects::c_NoiseTableSize;
        const uint8_t* t = m_Tables[size_t(c.uncoverTable)].data();
        const int ny = int(std::floor((float(y) + 0.5f - c.noiseY0) * c.noiseScale)) & (size - 1);
        const uint8_t* noise = Effects::UncoverNoiseTable() + size_t(ny) * size;
        for (int i = 0; i < n; ++i) {
            const int nx = int(std::floor((float(c.x0 + i) + 0.5f - c.noiseX0) * c.noiseScale)) & (size - 1);
            cov[i] = std::min(cov[i], t[noise[nx]]);
        }
    }
    if (c.radial) {
        const float py = (float(y) + 0.5f - c.rcy) * c.riy;
        for (int i = 0; i < n; ++i) {
            const float px = (float(c.x0 + i) + 0.5f - c.rcx) * c.rix;
            // Inside when the angle from the origin direction, turning the fill's way, is below the fill's.
            const bool firstHalf = c.dir * (c.ox * py - c.oy * px) >= 0.0f;
            const bool beforeEnd = c.dir * (px * c.ey - py * c.ex) > 0.0f;
            if (!(c.moreThanHalf ? (firstHalf || beforeEnd) : (firstHalf && beforeEnd))) cov[i] = 0;
        }
    }
    uint8_t any = 0;
    for (int i = 0; i < n; ++i) any |= cov[i];
    return any != 0;
}

void Raster::FetchRow(const Command& c, int y, uint8_t* out) const {
    const int n = c.x1 - c.x0;
    const PixelView& tex = c.tex;
    if (c.sample == Sample::Direct) {
        const int ty = c.wrap ? WrapIndex(y + c.dy, c.sh) : y + c.dy;
        const uint8_t* row = tex.Row(c.sy0 + ty) + size_t(c.sx0) * 4;
        if (!c.wrap) {
            std::memcpy(out, row + size_t(c.x0 + c.dx) * 4, size_t(n) * 4);
            return;
        }
        int tx = WrapIndex(c.x0 + c.dx, c.sw);
        for (int i = 0; i < n;) {
            const int len = std::min(n - i, c.sw - tx);
            std::memcpy(out + size_t(i) * 4, row + size_t(tx) * 4, size_t(len) * 4);
            i += len;
            tx = 0;
        }
        return;
    }

    const int64_t period = int64_t(c.sw) << 16;
    const int64_t step = std::llround(c.uB * 65536.0);
    const bool bilinear = c.sample == Sample::Bilinear;
    int64_t u = std::llround((c.uA + double(c.x0) * c.uB - (bilinear ? 0.5 : 0.0)) * 65536.0);
    if (c.wrap) u = ((u % period) + period) % period;
    const bool stepWraps = c.wrap && step < period;
    const auto next = [&] {
        u += step;
        if (stepWraps) {
            if (u >= period) u -= period;
        } else if (c.wrap) {
            u %= period;
        }
    };
    const auto mapRow = [&](int i) { return c.wrap ? WrapIndex(i, c.sh) : std::clamp(i, 0, c.sh - 1); };

    if (!bilinear) {
        const double v = c.vA + double(y) * c.vB;
        const uint8_t* row = tex.Row(c.sy0 + mapRow(int(std::floor(v)))) + size_t(c.sx0) * 4;
        for (int i = 0; i < n; ++i) {
            const int tx = c.wrap ? int(u >> 16) : std::clamp(int(u >> 16), 0, c.sw - 1);
            Store32(out + size_t(i) * 4, Load32(row + size_t(tx) * 4));
            next();
        }
        return;
    }

    const double v = c.vA + double(y) * c.vB - 0.5;
    const double fvFloor = std::floor(v);
    const uint32_t fv = uint32_t(std::clamp(int((v - fvFloor) * 256.0), 0, 255));
    const int iv = int(fvFloor);
    const uint8_t* row0 = tex.Row(c.sy0 + mapRow(iv)) + size_t(c.sx0) * 4;
    const uint8_t* row1 = tex.Row(c.sy0 + mapRow(iv + 1)) + size_t(c.sx0) * 4;
    for (int i = 0; i < n; ++i) {
        const int iu = int(u >> 16);
        const uint32_t fu = uint32_t(u >> 8) & 0xFFu;
        int t0, t1;
        if (c.wrap) {
            t0 = iu;
            t1 = iu + 1 == c.sw ? 0 : iu + 1;
        } else {
            t0 = std::clamp(iu, 0, c.sw - 1);
            t1 = std::clamp(iu + 1, 0, c.sw - 1);
        }
        const uint32_t p = Bilerp(Load32(row0 + size_t(t0) * 4), Load32(row0 + size_t(t1) * 4),
                                  Load32(row1 + size_t(t0) * 4), Load32(row1 + size_t(t1) * 4), fu, fv);
        Store32(out + size_t(i) * 4, p);
        next();
    }
}

void Raster::BlendRow(const Command& c, uint8_t* dst, const uint8_t* src, int n) const {
    if (c.replaceColour) {
        SpanBlend::OverColourMasked(dst, n, c.colour, src + 3, 4);
    } else if (c.copy) {
        SpanBlend::Copy(dst, src, n);
    } else if (c.modulate) {
        SpanBlend::OverModulated(dst, src, n, c.mul);
    } else {
        SpanBlend::Over(dst, src, n);
    }
}

void Raster::ExecuteImageRow(const Command& c, int y) {
    const int n = c.x1 - c.x0;
    uint8_t* dst = m_Pixels.data() + (size_t(y) * size_t(m_Width) + size_t(c.x0)) * 4;
    uint8_t* buffer = m_RowBuffer.data();
    if (NeedsCoverage(c)) {
        uint8_t* cov = m_CoverageBuffer.data();
        if (!BuildCoverage(c, y, cov)) return;
        FetchRow(c, y, buffer);
        SpanBlend::MultiplyAlpha(buffer, n, cov);
        BlendRow(c, dst, buffer, n);
        return;
    }
    if (c.sample == Sample::Direct) {
        // Straight from the texture: no copy of the source row.
        const int ty = c.wrap ? WrapIndex(y + c.dy, c.sh) : y + c.dy;
        const uint8_t* row = c.tex.Row(c.sy0 + ty) + size_t(c.sx0) * 4;
        if (!c.wrap) {
            BlendRow(c, dst, row + size_t(c.x0 + c.dx) * 4, n);
            return;
        }
        int tx = WrapIndex(c.x0 + c.dx, c.sw);
        for (int i = 0; i < n;) {
            const int len = std::min(n - i, c.sw - tx);
            BlendRow(c, dst + size_t(i) * 4, row + size_t(tx) * 4, len);
            i += len;
            tx = 0;
        }
        return;
    }
    FetchRow(c, y, buffer);
    BlendRow(c, dst, buffer, n);
}

void Raster::ExecuteGlyphRow(const Command& c, int y) {
    const int n = c.x1 - c.x0;
    uint8_t* dst = m_Pixels.data() + (size_t(y) * size_t(m_Width) + size_t(c.x0)) * 4;
    const Font::Glyph& g = *c.glyph;
    const uint8_t* coverage = g.coverage.data() + size_t(y - c.gy) * size_t(g.w) + size_t(c.x0 - c.gx);
    if (NeedsCoverage(c)) {
        uint8_t* cov = m_CoverageBuffer.data();
        if (!BuildCoverage(c, y, cov)) return;
        for (int i = 0; i < n; ++i) cov[i] = SpanBlend::Div255(unsigned(cov[i]) * coverage[i]);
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

void Raster::ExecuteMaskRow(const Command& c, int y) {
    const int n = c.x1 - c.x0;
    uint8_t* buffer = m_RowBuffer.data();
    FetchRow(c, y, buffer);
    uint8_t* st = m_Stencil.data() + size_t(y) * size_t(m_Width) + size_t(c.x0);
    const uint8_t* t = c.stencilTable >= 0 ? m_Tables[size_t(c.stencilTable)].data() : nullptr;
    for (int i = 0; i < n; ++i) {
        if (buffer[i * 4 + 3] != 0 && (t == nullptr || t[st[i]] != 0)) st[i] = c.maskValue;
    }
}

void Raster::Execute(const Command& c, int yBegin, int yEnd) {
    switch (c.kind) {
    case Kind::Clear:
        for (int y = yBegin; y < yEnd; ++y) SpanBlend::Fill(m_Pixels.data() + size_t(y) * size_t(m_Width) * 4, m_Width, c.colour);
        return;
    case Kind::ClearStencil:
        std::memset(m_Stencil.data() + size_t(yBegin) * size_t(m_Width), c.maskValue,
                    size_t(yEnd - yBegin) * size_t(m_Width));
        return;
    case Kind::Solid:
        for (int y = yBegin; y < yEnd; ++y) ExecuteSolidRow(c, y);
        return;
    case Kind::Image:
        for (int y = yBegin; y < yEnd; ++y) ExecuteImageRow(c, y);
        return;
    case Kind::Glyph:
        for (int y = yBegin; y < yEnd; ++y) ExecuteGlyphRow(c, y);
        return;
    case Kind::Mask:
        for (int y = yBegin; y < yEnd; ++y) ExecuteMaskRow(c, y);
        return;
    }
}

void Raster::Flush() {
    if (!m_Commands.empty() && m_Width > 0 && m_Height > 0) {
        const int band = m_BandHeight > 0 ? m_BandHeight : m_Height;
        for (int b0 = 0; b0 < m_Height; b0 += band) {
            const int b1 = std::min(m_Height, b0 + band);
            for (const Command& c : m_Commands) {
                if (c.y1 <= b0 || c.y0 >= b1) continue;
                Execute(c, std::max(c.y0, b0), std::min(c.y1, b1));
            }
        }
    }
    m_Commands.clear();
    m_Tables.clear();
}

bool Raster::WritePng(const std::string& path) {
    Flush();
    return engine::WritePng(path, m_Width, m_Height, m_Pixels.data());
}

} // namespace engine
