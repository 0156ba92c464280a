/*
 * Draws a frame's list of composites into one premultiplied 32-bit buffer with pixman and hands
 * the result back as straight RGBA. Composite first clips the boxes and marks the hidden ones,
 * then sets up a source image, mask and operator for each visible composite, and then blends them
 * band by band. Converted pixels, masks and views stay cached in Impl between calls. The
 * conversion is keyed by texture address, so a texture must keep its pixels and address while the
 * compositor is in use.
 */
#include "PixmanCompositor.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace bench {

namespace {

// pixman's transforms hold 16.16 fixed-point numbers, so 0.5 becomes 32768. The value is rounded
// to the nearest step, and its whole part must fit a signed 16-bit number.
pixman_fixed_t Fixed(double v) {
    return pixman_fixed_t(std::lround(v * 65536.0));
}

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

} // namespace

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
    struct Op {
        pixman_image_t* src = nullptr;
        pixman_image_t* mask = nullptr;
        pixman_op_t op = PIXMAN_OP_OVER;
    };
    // Per-frame working lists, kept so that steady frames do not allocate.
    std::vector<Box> boxes;
    std::vector<uint8_t> hidden;
    std::vector<Op> prepared;
    // One image per composite over the shared premultiplied pixels, so that each carries its own
    // transform and filter.
    std::vector<std::pair<const BenchTexture*, pixman_image_t*>> views;

    // Returns the image for the composite at this index, rebuilt when another texture turns up
    // there. A list that keeps its order from frame to frame therefore creates no new images.
    pixman_image_t* ViewFor(size_t index, const BenchTexture* t) {
        if (views.size() <= index) views.resize(index + 1, {nullptr, nullptr});
        auto& [tex, view] = views[index];
        if (tex == t && view) return view;
        if (view) pixman_image_unref(view);
        SourceFor(t);
        tex = t;
        view = pixman_image_create_bits(PIXMAN_a8b8g8r8, t->w, t->h, sources[t].pixels.data(), t->w * 4);
        return view;
    }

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
        // The fade is cut to 256 steps, which bounds the cache: 0.85 becomes 217. Times 257 it
        // spans pixman's 16-bit range, 255 giving exactly 65535.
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
    // pixman doesn't own the pixel memory it was given, so the images are released here while the
    // vectors in Impl still exist.
    for (auto& [t, s] : m_Impl->sources)
        pixman_image_unref(s.image);
    for (auto& [a, m] : m_Impl->masks)
        pixman_image_unref(m);
    for (auto& [t, v] : m_Impl->views)
        if (v) pixman_image_unref(v);
    pixman_image_unref(m_Impl->dst);
}

void PixmanCompositor::Composite(const std::vector<BenchComposite>& composites, int bandRows) {
    // The target is not cleared, so pixels that no composite covers keep what an earlier call left
    // there.
    Impl& m = *m_Impl;
    // The composites clipped to their clip box and the screen (rows in the same bottom-up order as ours).
    m.boxes.clear();
    for (const BenchComposite& c : composites) {
        Box b{std::max({c.x, c.clipX0, 0}), std::max({c.y, c.clipY0, 0}),
              std::min({c.x + c.w, c.clipX1, m.w}), std::min({c.y + c.h, c.clipY1, m.h})};
        // An empty or fully faded box becomes all zeros, so a test on x alone finds it later. It
        // can't hide anything either, as a visible box ends at 1 or beyond.
        if (b.x1 <= b.x0 || b.y1 <= b.y0 || c.alpha <= 0.0f) b = {};
        m.boxes.push_back(b);
    }
    // The same occlusion culling as ours: left out when a later opaque composite covers it completely.
    m.hidden.assign(composites.size(), 0);
    for (size_t i = 0; i < composites.size(); ++i) {
        const Box& b = m.boxes[i];
        if (b.x1 <= b.x0) {
            m.hidden[i] = 1;
            continue;
        }
        for (size_t j = i + 1; j < composites.size(); ++j) {
            const Box& o = m.boxes[j];
            if (composites[j].opaque && o.x0 <= b.x0 && o.y0 <= b.y0 && o.x1 >= b.x1 && o.y1 >= b.y1) {
                m.hidden[i] = 1;
                break;
            }
        }
    }
    m.prepared.assign(composites.size(), {});
    for (size_t i = 0; i < composites.size(); ++i) {
        if (m.hidden[i]) continue;
        const BenchComposite& c = composites[i];
        pixman_image_t* img = m.ViewFor(i, c.image);
        if (c.scaled) {
            // Screen point p (relative to the box corner, as pixman counts source coordinates) to texel.
            pixman_transform_t t;
            pixman_transform_init_identity(&t);
            // Texel = scale * (c.x + p - originX). With 500 texels over 1000 pixels the scale is
            // 0.5, so the sample at p = 500.5 reads texel position 250.25 when the box starts at
            // the origin.
            t.matrix[0][0] = Fixed(c.scaleX);
            t.matrix[0][2] = Fixed(c.scaleX * (double(c.x) - c.originX));
            t.matrix[1][1] = Fixed(c.scaleY);
            t.matrix[1][2] = Fixed(c.scaleY * (double(c.y) - c.originY));
            pixman_image_set_transform(img, &t);
            pixman_image_set_filter(img, c.nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr,
                                    0);
            // PAD repeats the edge texels; without it a bilinear sample at the border would mix in
            // transparent black and fade the edge.
            pixman_image_set_repeat(img, PIXMAN_REPEAT_PAD);
        } else {
            pixman_image_set_transform(img, nullptr);
            pixman_image_set_filter(img, PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_image_set_repeat(img, PIXMAN_REPEAT_NONE);
        }
        if (c.opaque) {
            m.prepared[i] = {img, nullptr, PIXMAN_OP_SRC};
        } else {
            m.prepared[i] = {img, c.alpha < 1.0f ? m.MaskFor(c.alpha) : nullptr, PIXMAN_OP_OVER};
        }
    }
    const int band = bandRows > 0 ? bandRows : m.h;
    for (int b0 = 0; b0 < m.h; b0 += band) {
        const int b1 = std::min(m.h, b0 + band);
        for (size_t i = 0; i < composites.size(); ++i) {
            const Box& b = m.boxes[i];
            if (m.hidden[i] || b.y1 <= b0 || b.y0 >= b1) continue;
            const BenchComposite& c = composites[i];
            const Impl::Op& op = m.prepared[i];
            const int y0 = std::max(b.y0, b0), y1 = std::min(b.y1, b1);
            // The source row continues where the last band stopped: with 64-row bands a box from y
            // = 100 takes 28 rows at sy = 0, then goes on at 128 with sy = 28.
            const int sx = b.x0 - c.x, sy = y0 - c.y;
            pixman_image_composite32(op.op, op.src, op.mask, m.dst, sx, sy, 0, 0, b.x0, y0, b.x1 - b.x0,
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
            // Undoes the premultiplication with rounding: 100 at alpha 128 gives (25500 + 64) /
            // 128 = 199. Alpha 0 holds no colour and would divide by zero.
            out[i * 4 + size_t(c)] = uint8_t(a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a));
        }
        out[i * 4 + 3] = uint8_t(a);
    }
    return out;
}

} // namespace bench
