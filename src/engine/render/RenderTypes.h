#pragma once
// Small value types shared by the CPU renderer's primitives. All coordinates are framebuffer (or texture)
// pixels with the origin at the bottom-left corner and y upwards, the same layout the pixel arrays use.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/render/FillMethod.h"

namespace engine {

// A read-only look at RGBA8 pixels (straight alpha), rows stored from the bottom row up:
// pixel (x, y) starts at rgba[(x + y * w) * 4]. The pixels must stay alive and unchanged until the
// Raster that was handed the view has been flushed.
struct PixelView {
    int w = 0;
    int h = 0;
    const uint8_t* rgba = nullptr;
    // Set when every pixel has alpha 255: lets unscaled, untinted draws become plain row copies.
    bool opaque = false;
    // Identity and write count of the pixels (0: unknown). With an id, scaled draws that stay the same from
    // flush to flush are resampled once and kept (Raster's resampling cache).
    uint64_t id = 0;
    uint64_t revision = 0;

    bool Empty() const { return w <= 0 || h <= 0 || rgba == nullptr; }
    const uint8_t* Row(int y) const { return rgba + size_t(y) * size_t(w) * 4; }
};

struct Vec2F {
    float x = 0.0f;
    float y = 0.0f;
};

// A rectangle from (x0, y0) to (x1, y1). A pixel belongs to it when its centre lies inside.
struct RectF {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    static RectF FromSize(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }
    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
    bool Empty() const { return !(x1 > x0 && y1 > y0); }
    RectF Intersect(const RectF& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

// Whole framebuffer pixels [x0, x1) x [y0, y1): damage rectangles and the boxes draws touch.
struct IntRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    long long Area() const { return Empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    IntRect Intersect(const IntRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    // The bounding box of both (an empty one adds nothing).
    IntRect Union(const IntRect& o) const {
        if (Empty()) return o;
        if (o.Empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    bool Overlaps(const IntRect& o) const { return !Intersect(o).Empty(); }
    bool operator==(const IntRect&) const = default;
};

// Colour with float channels 0..1, straight alpha.
struct ColorF {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

enum class Filter { Nearest, Bilinear };

enum class HAlign { Left, Center, Right };
enum class VAlign { Bottom, Middle, Top };

// Nine-slice borders in texture pixels, in the order the sprite files give them.
struct Borders {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
};

// Fill of an image: amount 0..1 of the image shows. origin follows the UI toolkit's numbering:
// horizontal 0 left, 1 right; vertical 0 bottom, 1 top; radial 0 bottom, 1 right, 2 top, 3 left.
struct FillParams {
    FillMethod method = FillMethod::Horizontal;
    float amount = 1.0f;
    int origin = 0;
    bool clockwise = true;
};

// How a drawing layer shows its painted pixels (alpha > 0): in their own colours (the grade colours of
// the check layer) or all in the draw's colour (the ink over patterned covers).
enum class LayerColours { Own, Tint };

// A particle as the particle primitive draws it (named apart from the UI toolkit's simulated Particle).
struct RasterParticle {
    float x = 0.0f; // centre
    float y = 0.0f;
    float size = 1.0f; // edge length in pixels
    ColorF color;
};

struct TextStyle {
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Middle;
    bool wrap = false;        // break lines at spaces to fit the rectangle's width
    float lineSpacing = 1.0f; // multiplier of the font's line height
};

} // namespace engine
