#pragma once
// Small textures and pixel helpers for the renderer's golden-image tests.
#include "engine/render/Raster.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace raster_test {

using Rgba = std::array<uint8_t, 4>;

// A texture that owns its pixels (bottom-up rows, like every pixel array).
struct TestTexture {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;

    TestTexture(int width, int height, Rgba fill = {0, 0, 0, 0}) : w(width), h(height) {
        pixels.resize(size_t(w) * size_t(h) * 4);
        for (int i = 0; i < w * h; ++i)
            Set(i % w, i / w, fill);
    }
    // Rows given top row first, as they read in the source.
    static TestTexture FromRowsTopDown(int width, std::initializer_list<std::initializer_list<Rgba>> rows) {
        TestTexture t(width, int(rows.size()));
        int y = t.h - 1;
        for (const auto& row : rows) {
            int x = 0;
            for (const Rgba& p : row)
                t.Set(x++, y, p);
            --y;
        }
        return t;
    }
    void Set(int x, int y, Rgba p) {
        for (int c = 0; c < 4; ++c)
            pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] = p[size_t(c)];
    }
    engine::PixelView View(bool opaque = false) const { return {w, h, pixels.data(), opaque}; }
    engine::RectF Full() const { return {0.0f, 0.0f, float(w), float(h)}; }
};

inline Rgba At(const engine::Raster& r, int x, int y) {
    const uint8_t* p = r.PixelAt(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Number of pixels that differ from the given colour.
inline int CountNot(const engine::Raster& r, Rgba colour) {
    int n = 0;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            n += At(r, x, y) != colour;
    return n;
}

constexpr Rgba c_Black{0, 0, 0, 255};
constexpr Rgba c_White{255, 255, 255, 255};
constexpr Rgba c_Red{255, 0, 0, 255};
constexpr Rgba c_Green{0, 255, 0, 255};
constexpr Rgba c_Blue{0, 0, 255, 255};
constexpr Rgba c_Clear{0, 0, 0, 0};

inline engine::Raster BlackRaster(int w, int h) {
    engine::Raster r(w, h);
    r.Clear({0, 0, 0, 1});
    r.Flush();
    return r;
}

} // namespace raster_test
