#pragma once

#include "Color.h"
#include "Path.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace content {

enum class BlendMode {
    Over,  // paint on top
    Erase, // cut the shape out of what is there
    Atop,  // paint only where something is already there, leaving the alpha as it is
};

// A float RGBA picture with premultiplied alpha, top row first. All drawing is anti-aliased: a path's
// coverage is computed on 16 sub-scanlines per pixel with exact horizontal span coverage.
class Raster {
  public:
    struct Pixel {
        float r = 0, g = 0, b = 0, a = 0;
    };
    using Shader = std::function<Color(double x, double y)>;

    Raster() = default;
    Raster(int width, int height);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    Pixel& At(int x, int y) { return m_Pixels[static_cast<size_t>(y) * m_Width + x]; }
    const Pixel& At(int x, int y) const { return m_Pixels[static_cast<size_t>(y) * m_Width + x]; }

    void Clear(const Color& c);
    void Fill(const Path& path, const Color& color, BlendMode mode = BlendMode::Over);
    void Fill(const Path& path, const Shader& shader, BlendMode mode = BlendMode::Over);
    // Every pixel painted by the shader (backgrounds).
    void FillAll(const Shader& shader);
    void DrawOver(const Raster& src, int dx, int dy, float opacity = 1.0f);
    // Puts a band of the given colour and width (pixels) around everything painted so far.
    void AddOutline(double radius, const Color& color);
    // The alpha of this picture blurred and tinted, for soft drop shadows.
    Raster Shadow(int radius, const Color& color) const;

    Raster Crop(int x, int y, int w, int h) const;
    Raster Downsampled(int factor) const;
    // Scales to any size with a box filter (for shrinking) or bilinear sampling (for growing).
    Raster Resized(int w, int h) const;

    // 8-bit straight RGBA, top row first.
    std::vector<uint8_t> ToRgba8() const;
    // Number of pixels whose 8-bit alpha reaches the threshold.
    int CountAlphaAtLeast(int threshold) const;

  private:
    template <class ColorAt> void Composite(const Path& path, ColorAt colorAt, BlendMode mode);

    int m_Width = 0;
    int m_Height = 0;
    std::vector<Pixel> m_Pixels;
};

} // namespace content
