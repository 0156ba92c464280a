#include "PixmanCompositor.h"

#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace bench {

struct PixmanCompositor::Impl {
    int w = 0, h = 0;
    std::vector<uint32_t> dstPixels;
    pixman_image_t* dst = nullptr;
    struct Source {
        std::vector<uint32_t> pixels;
        pixman_image_t* image = nullptr;
    };
    std::map<const BenchTexture*, Source> sources;
    std::map<int, pixman_image_t*> masks; // solid alpha masks by 8-bit alpha

    pixman_image_t* SourceFor(const BenchTexture* t) {
        Source& s = sources[t];
        if (s.image) return s.image;
        // Straight RGBA bytes -> premultiplied a8b8g8r8 words (the same byte order on little-endian).
        s.pixels.resize(size_t(t->w) * size_t(t->h));
        for (size_t i = 0; i < s.pixels.size(); ++i) {
            const uint8_t* p = t->pixels.data() + i * 4;
            const uint32_t a = p[3];
            const auto pm = [&](uint32_t c) { return (c * a + 127) / 255; };
            s.pixels[i] = pm(p[0]) | pm(p[1]) << 8 | pm(p[2]) << 16 | a << 24;
        }
        s.image = pixman_image_create_bits(PIXMAN_a8b8g8r8, t->w, t->h, s.pixels.data(), t->w * 4);
        return s.image;
    }

    pixman_image_t* MaskFor(float alpha) {
        const int a = std::clamp(int(alpha * 255.0f + 0.5f), 0, 255);
        auto it = masks.find(a);
        if (it != masks.end()) return it->second;
        pixman_color_t c{0, 0, 0, uint16_t(a * 257)};
        pixman_image_t* m = pixman_image_create_solid_fill(&c);
        masks[a] = m;
        return m;
    }
};

PixmanCompositor::PixmanCompositor(int width, int height) : m_Impl(std::make_unique<Impl>()) {
    m_Impl->w = width;
    m_Impl->h = height;
    m_Impl->dstPixels.assign(size_t(width) * size_t(height), 0);
    m_Impl->dst =
        pixman_image_create_bits(PIXMAN_a8b8g8r8, width, height, m_Impl->dstPixels.data(), width * 4);
}

PixmanCompositor::~PixmanCompositor() {
    for (auto& [t, s] : m_Impl->sources)
        pixman_image_unref(s.image);
    for (auto& [a, m] : m_Impl->masks)
        pixman_image_unref(m);
    pixman_image_unref(m_Impl->dst);
}

void PixmanCompositor::Composite(const std::vector<BenchComposite>& composites) {
    for (const BenchComposite& c : composites) {
        // Clip the composite to its clip box and the screen (rows are in the same bottom-up order as ours).
        const int x0 = std::max({c.x, c.clipX0, 0}), x1 = std::min({c.x + c.image->w, c.clipX1, m_Impl->w});
        const int y0 = std::max({c.y, c.clipY0, 0}), y1 = std::min({c.y + c.image->h, c.clipY1, m_Impl->h});
        if (x1 <= x0 || y1 <= y0 || c.alpha <= 0.0f) continue;
        pixman_image_t* src = m_Impl->SourceFor(c.image);
        const int sx = x0 - c.x, sy = y0 - c.y;
        if (c.opaque) {
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, m_Impl->dst, sx, sy, 0, 0, x0, y0, x1 - x0,
                                     y1 - y0);
        } else if (c.alpha < 1.0f) {
            pixman_image_composite32(PIXMAN_OP_OVER, src, m_Impl->MaskFor(c.alpha), m_Impl->dst, sx, sy, 0, 0,
                                     x0, y0, x1 - x0, y1 - y0);
        } else {
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, m_Impl->dst, sx, sy, 0, 0, x0, y0, x1 - x0,
                                     y1 - y0);
        }
    }
}

std::vector<uint8_t> PixmanCompositor::StraightPixels() const {
    std::vector<uint8_t> out(m_Impl->dstPixels.size() * 4);
    for (size_t i = 0; i < m_Impl->dstPixels.size(); ++i) {
        const uint32_t p = m_Impl->dstPixels[i];
        const uint32_t a = p >> 24;
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = (p >> (8 * c)) & 0xFF;
            out[i * 4 + size_t(c)] = uint8_t(a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a));
        }
        out[i * 4 + 3] = uint8_t(a);
    }
    return out;
}

} // namespace bench
