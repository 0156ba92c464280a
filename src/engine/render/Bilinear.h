#pragma once
// The renderer's bilinear texel blend, shared by its axis-aligned and turned image paths.
#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/render/SpanBlend.h"

#if defined(__SSE2__) && !defined(ENGINE_RENDER_NO_SIMD)
#include <emmintrin.h>
#define ENGINE_RENDER_SSE2 1
#endif

namespace engine::raster_detail {

// ceil(255 * 256 / a): c * 256 * this >> 16 undoes premultiplication by a (rounding up, then clamped).
inline constexpr std::array<uint16_t, 256> c_Unpremultiply = [] {
    std::array<uint16_t, 256> r{};
    for (uint32_t a = 1; a < 256; ++a)
        r[a] = uint16_t((255u * 256u + a - 1) / a);
    return r;
}();

// Bilinear blend of four straight texels (p00 p10 on the lower row, p01 p11 above it), weights fu, fv of
// 0..255. Colours are weighted by alpha, so transparent texels do not darken the edges of a scaled
// sprite. The vector and the plain version compute exactly the same.
#if ENGINE_RENDER_SSE2
inline uint32_t Bilerp(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fu, uint32_t fv) {
    if (p00 == p10 && p00 == p01 && p00 == p11) return p00; // inside flat areas (panels, nine-slice centres)
    const __m128i z = _mm_setzero_si128();
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const auto premultiply = [&](__m128i x) {
        __m128i a = _mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
        __m128i m = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(128));
        m = _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_epi16(m, 8)), 8);
        return _mm_or_si128(_mm_andnot_si128(alphaLanes, m), _mm_and_si128(alphaLanes, x));
    };
    const __m128i lower = premultiply(_mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(p10), int(p00)), z));
    const __m128i upper = premultiply(_mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(p11), int(p01)), z));
    const __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lower, _mm_set1_epi16(int16_t(256 - fv))),
                                                   _mm_mullo_epi16(upper, _mm_set1_epi16(int16_t(fv)))),
                                     8);
    const int16_t gu = int16_t(256 - fu), hu = int16_t(fu);
    __m128i h = _mm_mullo_epi16(v, _mm_set_epi16(hu, hu, hu, hu, gu, gu, gu, gu));
    h = _mm_srli_epi16(_mm_add_epi16(h, _mm_unpackhi_epi64(h, h)), 8);
    const uint32_t a = uint32_t(_mm_extract_epi16(h, 3));
    if (a == 0) return 0;
    const int16_t r = int16_t(c_Unpremultiply[a]);
    const __m128i c = _mm_mulhi_epu16(_mm_slli_epi16(h, 8), _mm_set_epi16(0, 0, 0, 0, 256, r, r, r));
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(c, z)));
}
#else
inline uint32_t Bilerp(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fu, uint32_t fv) {
    if (p00 == p10 && p00 == p01 && p00 == p11) return p00;
    const auto premultiplied = [](uint32_t p, int shift) {
        const uint32_t c = (p >> shift) & 0xFFu;
        return shift == 24 ? c : uint32_t(SpanBlend::Div255(c * (p >> 24)));
    };
    uint32_t h[4];
    for (int k = 0; k < 4; ++k) {
        const int shift = k * 8;
        const uint32_t v0 = (premultiplied(p00, shift) * (256 - fv) + premultiplied(p01, shift) * fv) >> 8;
        const uint32_t v1 = (premultiplied(p10, shift) * (256 - fv) + premultiplied(p11, shift) * fv) >> 8;
        h[k] = (v0 * (256 - fu) + v1 * fu) >> 8;
    }
    const uint32_t a = h[3];
    if (a == 0) return 0;
    const uint32_t r = c_Unpremultiply[a];
    uint32_t out = a << 24;
    for (int k = 0; k < 3; ++k)
        out |= std::min(255u, ((h[k] << 8) * r) >> 16) << (k * 8);
    return out;
}
#endif

} // namespace engine::raster_detail
