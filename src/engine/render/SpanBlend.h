#pragma once
// Row kernels of the CPU renderer: blend a run of straight-alpha RGBA8 source pixels over a run of the
// framebuffer with 8-bit integer arithmetic. Where every destination pixel is opaque (the usual case under
// a background) "over" is one rounded lerp per channel; other destination pixels take the exact
// straight-alpha formula. Uses SSE2 where the target has it (also available to wasm builds through
// Emscripten's SSE2 headers), AVX2 on processors that have it (picked at run time), and plain C++
// elsewhere; all give identical results.
#include <cstdint>

namespace engine {

class SpanBlend {
  public:
    // Rounded x / 255 for x in 0..255 * 255 (a product of two bytes).
    static constexpr uint8_t Div255(unsigned x) { return uint8_t((x + 128 + ((x + 128) >> 8)) >> 8); }

    // Straight "over" of one pixel (colour r, g, b with alpha a) onto dst.
    static void BlendPixel(uint8_t* dst, unsigned r, unsigned g, unsigned b, unsigned a);

    // Whether the eight-pixel (AVX2) kernels run; they can be switched off to compare both paths.
    static bool WideVectors();
    static void SetWideVectors(bool allowed);

    static void Copy(uint8_t* dst, const uint8_t* src, int n);
    static void Fill(uint8_t* dst, int n, const uint8_t rgba[4]);

    // dst = src over dst.
    static void Over(uint8_t* dst, const uint8_t* src, int n);
    // dst = (src * mul / 255, per channel r, g, b, a) over dst.
    static void OverModulated(uint8_t* dst, const uint8_t* src, int n, const uint8_t mul[4]);
    // dst = (src with alpha * alpha / 255) over dst.
    static void OverFaded(uint8_t* dst, const uint8_t* src, int n, uint8_t alpha);
    // px = px * mul / 255 per channel, in place.
    static void Modulate(uint8_t* px, int n, const uint8_t mul[4]);
    // dst = colour over dst, colour[3] being its alpha.
    static void OverColour(uint8_t* dst, int n, const uint8_t colour[4]);
    // dst = colour with alpha alpha[i * stride] * colour[3] / 255 over dst (text coverage, stride 1;
    // a layer's own alpha, stride 4 from its alpha byte).
    static void OverColourMasked(uint8_t* dst, int n, const uint8_t colour[4], const uint8_t* alpha,
                                 int stride);

    // px alpha *= coverage / 255, for n pixels.
    static void MultiplyAlpha(uint8_t* px, int n, const uint8_t* coverage);
};

} // namespace engine
