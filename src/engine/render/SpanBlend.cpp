/*
 * The blending entry points pass one pixel index through up to three stages: the AVX2 kernel when
 * it may run, the SSE2 kernel, then a scalar loop around BlendPixel. Each stage starts where the
 * one before stopped and moves the index on, so the widest must run first and the scalar loop last
 * to finish the tail. Some entry points deal with trivial alphas and multipliers first, which also
 * keeps the kernels within the input ranges they expect. The only state that can change later is
 * the switch that turns the AVX2 stage off.
 */
#include "engine/render/SpanBlend.h"

#include <cstring>

#if defined(__SSE2__) && !defined(ENGINE_RENDER_NO_SIMD)
#include <emmintrin.h>
#define ENGINE_RENDER_SSE2 1
#include "engine/render/SpanBlendKernels.h"
#endif
#if ENGINE_RENDER_SSE2 && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// This must hold only where the guard in SpanBlendAvx2.cpp also holds; if it became the wider of
// the two, the calls below would not link.
#define ENGINE_RENDER_AVX2 1
#endif

namespace engine {

// Tries the cheap cases before the general formula, and their order matters: past the first two, a
// is 1..254 and da is above 0. The colours and a must be 0..255.
void SpanBlend::BlendPixel(uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a) {
    if (a == 0) return;
    const unsigned da = d[3];
    // An empty destination gives its colour no weight, so the source is stored with its own alpha,
    // which may be below 255.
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
    // Never 0, since a is above 0 here. With a = 128 over da = 128, wd is 16256 and total 48896,
    // so the result alpha is 192; a colour of 200 over 100 becomes 167.
    const unsigned total = a * 255 + wd; // result alpha * 255
    const unsigned ws = a * 255;
    d[0] = uint8_t((r * ws + d[0] * wd + total / 2) / total);
    d[1] = uint8_t((g * ws + d[1] * wd + total / 2) / total);
    d[2] = uint8_t((b * ws + d[2] * wd + total / 2) / total);
    d[3] = Div255(total);
}

// The test also stops a negative n, which would turn into a huge size_t. The two rows must not
// overlap, as memcpy requires.
void SpanBlend::Copy(uint8_t* dst, const uint8_t* src, int n) {
    if (n > 0) std::memcpy(dst, src, size_t(n) * 4);
}

void SpanBlend::Fill(uint8_t* dst, int n, const uint8_t rgba[4]) {
    uint32_t v;
    std::memcpy(&v, rgba, 4);
    int i = 0;
#if ENGINE_RENDER_SSE2
    const __m128i pv = _mm_set1_epi32(int(v));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), pv);
#endif
    for (; i < n; ++i)
        std::memcpy(dst + i * 4, &v, 4);
}

// Only each pixel's fourth byte changes, because straight-alpha colours do not depend on coverage.
// Alpha 200 with coverage 128 becomes 100.
void SpanBlend::MultiplyAlpha(uint8_t* px, int n, const uint8_t* coverage) {
    for (int i = 0; i < n; ++i)
        px[i * 4 + 3] = Div255(unsigned(px[i * 4 + 3]) * coverage[i]);
}

#if ENGINE_RENDER_AVX2
// The AVX2 kernels (SpanBlendAvx2.cpp), used when the processor has AVX2.
void SpanAvx2Over(uint8_t* dst, const uint8_t* src, int n, int& i);
void SpanAvx2OverModulated(uint8_t* dst, const uint8_t* src, int n, const uint8_t mul[4], int& i);
void SpanAvx2OverFaded(uint8_t* dst, const uint8_t* src, int n, uint8_t alpha, int& i);
void SpanAvx2Modulate(uint8_t* px, int n, const uint8_t mul[4], int& i);
void SpanAvx2OverColour(uint8_t* dst, int n, const uint8_t colour[4], int& i);
void SpanAvx2OverColourMasked(uint8_t* dst, int n, const uint8_t colour[4], const uint8_t* alpha, int stride,
                              int& i);
#endif

namespace {

#if ENGINE_RENDER_SSE2
struct Sse2 {
    using T = __m128i;
    static constexpr int c_Pixels = 4;
    static T Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint8_t* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static void StoreAligned(uint8_t* p, T v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
    static T Zero() { return _mm_setzero_si128(); }
    static T Set1x32(uint32_t v) { return _mm_set1_epi32(int(v)); }
    static T Set1x16(int v) { return _mm_set1_epi16(short(v)); }
    // The intrinsic takes the highest lane first, so the arguments run backwards to put r in the
    // lowest lane, matching a pixel unpacked from memory.
    static T Set4x16(int r, int g, int b, int a) {
        return _mm_set_epi16(short(a), short(b), short(g), short(r), short(a), short(b), short(g), short(r));
    }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    // Inverts the first operand, not the second: callers must pass the mask as a.
    static T AndNot(T a, T b) { return _mm_andnot_si128(a, b); }
    static T Cmpeq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
    static bool AllSet(T v) { return _mm_movemask_epi8(v) == 0xFFFF; }
    static T UnpackLo8(T a, T b) { return _mm_unpacklo_epi8(a, b); }
    static T UnpackHi8(T a, T b) { return _mm_unpackhi_epi8(a, b); }
    static T UnpackLo16(T a, T b) { return _mm_unpacklo_epi16(a, b); }
    static T UnpackLo32(T a, T b) { return _mm_unpacklo_epi32(a, b); }
    static T UnpackHi32(T a, T b) { return _mm_unpackhi_epi32(a, b); }
    static T Packs32(T a, T b) { return _mm_packs_epi32(a, b); }
    static T PackUs16(T a, T b) { return _mm_packus_epi16(a, b); }
    static T Mullo16(T a, T b) { return _mm_mullo_epi16(a, b); }
    static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
    static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
    template <int N> static T Srli16(T a) { return _mm_srli_epi16(a, N); }
    template <int N> static T Srli32(T a) { return _mm_srli_epi32(a, N); }
    template <int N> static T Slli32(T a) { return _mm_slli_epi32(a, N); }
    static T BroadcastAlpha16(T p) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
    // Reads exactly four bytes, one per pixel, so it neither needs alignment nor runs past the end
    // of a coverage row.
    static T LoadBytesAs32(const uint8_t* p) {
        uint32_t four;
        std::memcpy(&four, p, 4);
        const T z = _mm_setzero_si128();
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), z), z);
    }
};
using Sse2Kernels = SpanKernels<Sse2>;
#endif

#if ENGINE_RENDER_AVX2
bool s_Avx2Allowed = true;
// The processor is asked once and the answer kept; the switch is read on each call, so changing it
// affects the next row.
bool Avx2() {
    static const bool s_Supported = __builtin_cpu_supports("avx2");
    return s_Supported && s_Avx2Allowed;
}
#endif

} // namespace

void SpanBlend::SetWideVectors(bool allowed) {
#if ENGINE_RENDER_AVX2
    s_Avx2Allowed = allowed;
#else
    (void)allowed;
#endif
}

bool SpanBlend::WideVectors() {
#if ENGINE_RENDER_AVX2
    return Avx2();
#else
    return false;
#endif
}

void SpanBlend::Over(uint8_t* dst, const uint8_t* src, int n) {
    int i = 0;
#if ENGINE_RENDER_AVX2
    if (Avx2()) SpanAvx2Over(dst, src, n, i);
#endif
#if ENGINE_RENDER_SSE2
    Sse2Kernels::Over(dst, src, n, i);
#endif
    for (; i < n; ++i) {
        const uint8_t* s = src + i * 4;
        BlendPixel(dst + i * 4, s[0], s[1], s[2], s[3]);
    }
}

void SpanBlend::OverModulated(uint8_t* dst, const uint8_t* src, int n, const uint8_t mul[4]) {
    if (mul[0] == 255 && mul[1] == 255 && mul[2] == 255) {
        // Only faded (the usual group fade): the colours stay as they are.
        if (mul[3] == 255) {
            Over(dst, src, n);
        } else {
            OverFaded(dst, src, n, mul[3]);
        }
        return;
    }
    int i = 0;
#if ENGINE_RENDER_AVX2
    if (Avx2()) SpanAvx2OverModulated(dst, src, n, mul, i);
#endif
#if ENGINE_RENDER_SSE2
    Sse2Kernels::OverModulated(dst, src, n, mul, i);
#endif
    // The multiplied source is rounded to bytes before it is blended, as in the kernel; combining
    // both steps into one division could round differently.
    for (; i < n; ++i) {
        const uint8_t* s = src + i * 4;
        BlendPixel(dst + i * 4, Div255(s[0] * mul[0]), Div255(s[1] * mul[1]), Div255(s[2] * mul[2]),
                   Div255(s[3] * mul[3]));
    }
}

void SpanBlend::OverFaded(uint8_t* dst, const uint8_t* src, int n, uint8_t alpha) {
    if (alpha == 0) return;
    int i = 0;
#if ENGINE_RENDER_AVX2
    if (Avx2()) SpanAvx2OverFaded(dst, src, n, alpha, i);
#endif
#if ENGINE_RENDER_SSE2
    Sse2Kernels::OverFaded(dst, src, n, alpha, i);
#endif
    for (; i < n; ++i) {
        const uint8_t* s = src + i * 4;
        BlendPixel(dst + i * 4, s[0], s[1], s[2], Div255(s[3] * alpha));
    }
}

void SpanBlend::Modulate(uint8_t* px, int n, const uint8_t mul[4]) {
    int i = 0;
#if ENGINE_RENDER_AVX2
    if (Avx2()) SpanAvx2Modulate(px, n, mul, i);
#endif
#if ENGINE_RENDER_SSE2
    Sse2Kernels::Modulate(px, n, mul, i);
#endif
    for (; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            px[i * 4 + c] = Div255(unsigned(px[i * 4 + c]) * mul[c]);
}

// The early returns leave the kernel only alphas of 1..254, the range it is written for.
void SpanBlend::OverColour(uint8_t* dst, int n, const uint8_t colour[4]) {
    if (colour[3] == 0) return;
    if (colour[3] == 255) {
        Fill(dst, n, colour);
        return;
    }
    int i = 0;
#if ENGINE_RENDER_AVX2
    if (Avx2()) SpanAvx2OverColour(dst, n, colour, i);
#endif
#if ENGINE_RENDER_SSE2
    Sse2Kernels::OverColour(dst, n, colour, i);
#endif
    for (; i < n; ++i)
        BlendPixel(dst + i * 4, colour[0], colour[1], colour[2], colour[3]);
}

// The kernels handle strides 1 and 4; for another stride they leave i alone and the scalar loop
// does the whole row.
void SpanBlend::OverColourMasked(uint8_t* dst, int n, const uint8_t colour[4], const uint8_t* alpha,
                                 int stride) {
    const unsigned ca = colour[3];
    if (ca == 0) return;
    int i = 0;
#if ENGINE_RENDER_AVX2
    if (Avx2()) SpanAvx2OverColourMasked(dst, n, colour, alpha, stride, i);
#endif
#if ENGINE_RENDER_SSE2
    Sse2Kernels::OverColourMasked(dst, n, colour, alpha, stride, i);
#endif
    for (; i < n; ++i) {
        const unsigned a = ca == 255 ? alpha[i * stride] : Div255(alpha[i * stride] * ca);
        BlendPixel(dst + i * 4, colour[0], colour[1], colour[2], a);
    }
}

} // namespace engine
