#include "engine/render/SpanBlend.h"

#include <cstring>

#if defined(__SSE2__) && !defined(ENGINE_RENDER_NO_SIMD)
#include <emmintrin.h>
#define ENGINE_RENDER_SSE2 1
#endif

namespace engine {

void SpanBlend::BlendPixel(uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a) {
    if (a == 0) return;
    const unsigned da = d[3];
    if (a == 255 || da == 0) {
        d[0] = uint8_t(r);
        d[1] = uint8_t(g);
        d[2] = uint8_t(b);
        d[3] = uint8_t(a);
        return;
    }
    const unsigned ia = 255 - a;
    if (da == 255) {
        d[0] = Div255(r * a + d[0] * ia);
        d[1] = Div255(g * a + d[1] * ia);
        d[2] = Div255(b * a + d[2] * ia);
        return;
    }
    // Straight alpha under a translucent destination: weight each colour by its share of the result.
    const unsigned wd = da * ia;
    const unsigned total = a * 255 + wd; // result alpha * 255
    const unsigned ws = a * 255;
    d[0] = uint8_t((r * ws + d[0] * wd + total / 2) / total);
    d[1] = uint8_t((g * ws + d[1] * wd + total / 2) / total);
    d[2] = uint8_t((b * ws + d[2] * wd + total / 2) / total);
    d[3] = Div255(total);
}

void SpanBlend::Copy(uint8_t* dst, const uint8_t* src, int n) {
    if (n > 0) std::memcpy(dst, src, size_t(n) * 4);
}

void SpanBlend::Fill(uint8_t* dst, int n, const uint8_t rgba[4]) {
    uint32_t v;
    std::memcpy(&v, rgba, 4);
    int i = 0;
#if ENGINE_RENDER_SSE2
    const __m128i pv = _mm_set1_epi32(int(v));
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), pv);
#endif
    for (; i < n; ++i) std::memcpy(dst + i * 4, &v, 4);
}

void SpanBlend::MultiplyAlpha(uint8_t* px, int n, const uint8_t* coverage) {
    for (int i = 0; i < n; ++i) px[i * 4 + 3] = Div255(unsigned(px[i * 4 + 3]) * coverage[i]);
}

#if ENGINE_RENDER_SSE2
namespace {

inline __m128i AlphaMask() { return _mm_set1_epi32(int(0xFF000000u)); }
inline __m128i AlphaLanes16() { return _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0); }

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline __m128i Div255x16(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Per 16-bit lane: (s * a + d * (255 - a)) / 255, rounded.
inline __m128i Lerp16(__m128i s, __m128i d, __m128i a) {
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return Div255x16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}

// Two unpacked pixels (r g b a r g b a) -> their alphas in all four lanes of each pixel.
inline __m128i BroadcastAlpha16(__m128i p) {
    p = _mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(p, _MM_SHUFFLE(3, 3, 3, 3));
}

inline bool AllOpaque(__m128i v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, AlphaMask()), AlphaMask())) == 0xFFFF;
}
inline bool AllClear(__m128i v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, AlphaMask()), _mm_setzero_si128())) == 0xFFFF;
}

// Four straight pixels over four opaque destination pixels.
inline __m128i OverOpaque4(__m128i s, __m128i d) {
    const __m128i z = _mm_setzero_si128();
    const __m128i so = _mm_or_si128(s, AlphaMask()); // the result alpha lerps towards 255
    const __m128i lo = Lerp16(_mm_unpacklo_epi8(so, z), _mm_unpacklo_epi8(d, z),
                              BroadcastAlpha16(_mm_unpacklo_epi8(s, z)));
    const __m128i hi = Lerp16(_mm_unpackhi_epi8(so, z), _mm_unpackhi_epi8(d, z),
                              BroadcastAlpha16(_mm_unpackhi_epi8(s, z)));
    return _mm_packus_epi16(lo, hi);
}

inline void OverGeneral4(uint8_t* d, __m128i s) {
    alignas(16) uint8_t sp[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(sp), s);
    for (int k = 0; k < 4; ++k) SpanBlend::BlendPixel(d + k * 4, sp[k * 4], sp[k * 4 + 1], sp[k * 4 + 2], sp[k * 4 + 3]);
}

inline void Over4(uint8_t* d, __m128i s) {
    if (AllOpaque(s)) {
        Store(d, s);
        return;
    }
    if (AllClear(s)) return;
    const __m128i dv = Load(d);
    if (!AllOpaque(dv)) {
        OverGeneral4(d, s);
        return;
    }
    Store(d, OverOpaque4(s, dv));
}

// Four alphas (one per 32-bit lane, 0..255) -> two vectors of unpacked per-channel alphas.
inline void SpreadAlpha(__m128i a32, __m128i& lo, __m128i& hi) {
    const __m128i a16 = _mm_packs_epi32(a32, a32);   // a0 a1 a2 a3 a0 a1 a2 a3
    const __m128i pairs = _mm_unpacklo_epi16(a16, a16); // a0 a0 a1 a1 a2 a2 a3 a3
    lo = _mm_unpacklo_epi32(pairs, pairs);
    hi = _mm_unpackhi_epi32(pairs, pairs);
}

} // namespace
#endif

void SpanBlend::Over(uint8_t* dst, const uint8_t* src, int n) {
    int i = 0;
#if ENGINE_RENDER_SSE2
    for (; i + 16 <= n; i += 16) {
        const __m128i s0 = Load(src + i * 4), s1 = Load(src + i * 4 + 16);
        const __m128i s2 = Load(src + i * 4 + 32), s3 = Load(src + i * 4 + 48);
        const __m128i any = _mm_or_si128(_mm_or_si128(s0, s1), _mm_or_si128(s2, s3));
        if (AllClear(any)) continue; // sparse layers are mostly empty
        const __m128i all = _mm_and_si128(_mm_and_si128(s0, s1), _mm_and_si128(s2, s3));
        if (AllOpaque(all)) {
            Store(dst + i * 4, s0);
            Store(dst + i * 4 + 16, s1);
            Store(dst + i * 4 + 32, s2);
            Store(dst + i * 4 + 48, s3);
            continue;
        }
        Over4(dst + i * 4, s0);
        Over4(dst + i * 4 + 16, s1);
        Over4(dst + i * 4 + 32, s2);
        Over4(dst + i * 4 + 48, s3);
    }
    for (; i + 4 <= n; i += 4) Over4(dst + i * 4, Load(src + i * 4));
#endif
    for (; i < n; ++i) {
        const uint8_t* s = src + i * 4;
        BlendPixel(dst + i * 4, s[0], s[1], s[2], s[3]);
    }
}

void SpanBlend::OverModulated(uint8_t* dst, const uint8_t* src, int n, const uint8_t mul[4]) {
    int i = 0;
#if ENGINE_RENDER_SSE2
    const __m128i z = _mm_setzero_si128();
    const __m128i m = _mm_set_epi16(mul[3], mul[2], mul[1], mul[0], mul[3], mul[2], mul[1], mul[0]);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = Load(src + i * 4);
        if (AllClear(s)) continue;
        const __m128i slo = Div255x16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, z), m));
        const __m128i shi = Div255x16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, z), m));
        const __m128i dv = Load(dst + i * 4);
        if (!AllOpaque(dv)) {
            OverGeneral4(dst + i * 4, _mm_packus_epi16(slo, shi));
            continue;
        }
        const __m128i lo = Lerp16(_mm_or_si128(slo, AlphaLanes16()), _mm_unpacklo_epi8(dv, z), BroadcastAlpha16(slo));
        const __m128i hi = Lerp16(_mm_or_si128(shi, AlphaLanes16()), _mm_unpackhi_epi8(dv, z), BroadcastAlpha16(shi));
        Store(dst + i * 4, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const uint8_t* s = src + i * 4;
        BlendPixel(dst + i * 4, Div255(s[0] * mul[0]), Div255(s[1] * mul[1]), Div255(s[2] * mul[2]),
                   Div255(s[3] * mul[3]));
    }
}

void SpanBlend::OverColour(uint8_t* dst, int n, const uint8_t colour[4]) {
    if (colour[3] == 0) return;
    if (colour[3] == 255) {
        Fill(dst, n, colour);
        return;
    }
    int i = 0;
#if ENGINE_RENDER_SSE2
    const __m128i z = _mm_setzero_si128();
    const __m128i c = _mm_set_epi16(255, colour[2], colour[1], colour[0], 255, colour[2], colour[1], colour[0]);
    const __m128i a = _mm_set1_epi16(colour[3]);
    uint32_t packed;
    std::memcpy(&packed, colour, 4);
    const __m128i cs = _mm_set1_epi32(int(packed));
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = Load(dst + i * 4);
        if (!AllOpaque(dv)) {
            OverGeneral4(dst + i * 4, cs);
            continue;
        }
        const __m128i lo = Lerp16(c, _mm_unpacklo_epi8(dv, z), a);
        const __m128i hi = Lerp16(c, _mm_unpackhi_epi8(dv, z), a);
        Store(dst + i * 4, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) BlendPixel(dst + i * 4, colour[0], colour[1], colour[2], colour[3]);
}

void SpanBlend::OverColourMasked(uint8_t* dst, int n, const uint8_t colour[4], const uint8_t* alpha, int stride) {
    const unsigned ca = colour[3];
    if (ca == 0) return;
    int i = 0;
#if ENGINE_RENDER_SSE2
    const __m128i z = _mm_setzero_si128();
    const __m128i c = _mm_set_epi16(255, colour[2], colour[1], colour[0], 255, colour[2], colour[1], colour[0]);
    const __m128i ca32 = _mm_set1_epi32(int(ca));
    uint32_t packed = uint32_t(colour[0]) | uint32_t(colour[1]) << 8 | uint32_t(colour[2]) << 16;
    const __m128i rgb = _mm_set1_epi32(int(packed));
    for (; i + 4 <= n; i += 4) {
        __m128i a32;
        if (stride == 4) {
            // alpha points at the alpha byte of pixel i: load the four pixels and keep their top bytes.
            a32 = _mm_srli_epi32(Load(alpha + i * 4 - 3), 24);
        } else {
            uint32_t four;
            if (stride == 1) {
                std::memcpy(&four, alpha + i, 4);
            } else {
                four = uint32_t(alpha[i * stride]) | uint32_t(alpha[(i + 1) * stride]) << 8 |
                       uint32_t(alpha[(i + 2) * stride]) << 16 | uint32_t(alpha[(i + 3) * stride]) << 24;
            }
            a32 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), z), z);
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a32, z)) == 0xFFFF) continue;
        if (ca != 255) {
            // alpha * ca / 255 in 32-bit lanes (both factors <= 255, so the 16-bit low halves suffice).
            a32 = Div255x16(_mm_mullo_epi16(a32, ca32));
        }
        const __m128i dv = Load(dst + i * 4);
        if (!AllOpaque(dv)) {
            OverGeneral4(dst + i * 4, _mm_or_si128(rgb, _mm_slli_epi32(a32, 24)));
            continue;
        }
        __m128i alo, ahi;
        SpreadAlpha(a32, alo, ahi);
        const __m128i lo = Lerp16(c, _mm_unpacklo_epi8(dv, z), alo);
        const __m128i hi = Lerp16(c, _mm_unpackhi_epi8(dv, z), ahi);
        Store(dst + i * 4, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const unsigned a = ca == 255 ? alpha[i * stride] : Div255(alpha[i * stride] * ca);
        BlendPixel(dst + i * 4, colour[0], colour[1], colour[2], a);
    }
}

} // namespace engine
