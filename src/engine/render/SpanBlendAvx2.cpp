// SpanBlend's kernels for processors with AVX2: eight pixels per register. Only this file is compiled for
// AVX2 (SpanBlend picks these kernels at run time when the processor has it); see SpanBlendKernels.h for
// why everything here stays internal.
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) &&                  \
    !defined(ENGINE_RENDER_NO_SIMD)

#pragma GCC target("avx2")
#include <immintrin.h>

#include "engine/render/SpanBlendKernels.h"

namespace engine {

namespace {

// The eight-pixel counterpart of the Sse2 traits: SpanKernels calls both through the same member
// names, so an operation added to one is needed in the other as soon as a kernel uses it.
struct Avx2 {
    using T = __m256i;
    static constexpr int c_Pixels = 8;
    static T Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint8_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // The address must be a multiple of 32, which is why General aligns its buffer to that.
    static void StoreAligned(uint8_t* p, T v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
    static T Zero() { return _mm256_setzero_si256(); }
    static T Set1x32(uint32_t v) { return _mm256_set1_epi32(int(v)); }
    static T Set1x16(int v) { return _mm256_set1_epi16(short(v)); }
    static T Set4x16(int r, int g, int b, int a) {
        const short R = short(r), G = short(g), B = short(b), A = short(a);
        return _mm256_set_epi16(A, B, G, R, A, B, G, R, A, B, G, R, A, B, G, R);
    }
    static T And(T a, T b) { return _mm256_and_si256(a, b); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    static T AndNot(T a, T b) { return _mm256_andnot_si256(a, b); }
    static T Cmpeq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
    // The byte mask fills all 32 bits of an int, so a full match reads as -1.
    static bool AllSet(T v) { return _mm256_movemask_epi8(v) == -1; }
    static T UnpackLo8(T a, T b) { return _mm256_unpacklo_epi8(a, b); }
    static T UnpackHi8(T a, T b) { return _mm256_unpackhi_epi8(a, b); }
    static T UnpackLo16(T a, T b) { return _mm256_unpacklo_epi16(a, b); }
    static T UnpackLo32(T a, T b) { return _mm256_unpacklo_epi32(a, b); }
    static T UnpackHi32(T a, T b) { return _mm256_unpackhi_epi32(a, b); }
    // Packs each 128-bit lane separately. Packing alphas a0..a7 with themselves gives a0..a3 twice
    // in the low lane and a4..a7 twice in the high one, so the later unpacks meet their own
    // pixels.
    static T Packs32(T a, T b) { return _mm256_packs_epi32(a, b); }
    static T PackUs16(T a, T b) { return _mm256_packus_epi16(a, b); }
    static T Mullo16(T a, T b) { return _mm256_mullo_epi16(a, b); }
    static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
    static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
    template <int N> static T Srli16(T a) { return _mm256_srli_epi16(a, N); }
    template <int N> static T Srli32(T a) { return _mm256_srli_epi32(a, N); }
    template <int N> static T Slli32(T a) { return _mm256_slli_epi32(a, N); }
    static T BroadcastAlpha16(T p) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3)),
                                      _MM_SHUFFLE(3, 3, 3, 3));
    }
    // Reads eight bytes and widens them across both lanes: bytes 0..3 land in the low lane and
    // 4..7 in the high one, the order of the pixels loaded from dst.
    static T LoadBytesAs32(const uint8_t* p) {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
};

using Kernels = SpanKernels<Avx2>;

} // namespace

// Like the other functions below, this has external linkage so that SpanBlend can reach the
// internal kernels. The caller must have checked for AVX2 first. On return i has advanced by whole
// registers, leaving at most seven pixels.
void SpanAvx2Over(uint8_t* dst, const uint8_t* src, int n, int& i) {
    Kernels::Over(dst, src, n, i);
}
void SpanAvx2OverModulated(uint8_t* dst, const uint8_t* src, int n, const uint8_t mul[4], int& i) {
    Kernels::OverModulated(dst, src, n, mul, i);
}
void SpanAvx2OverFaded(uint8_t* dst, const uint8_t* src, int n, uint8_t alpha, int& i) {
    Kernels::OverFaded(dst, src, n, alpha, i);
}
void SpanAvx2Modulate(uint8_t* px, int n, const uint8_t mul[4], int& i) {
    Kernels::Modulate(px, n, mul, i);
}
void SpanAvx2OverColour(uint8_t* dst, int n, const uint8_t colour[4], int& i) {
    Kernels::OverColour(dst, n, colour, i);
}
// With a stride other than 1 or 4 this returns with i unchanged.
void SpanAvx2OverColourMasked(uint8_t* dst, int n, const uint8_t colour[4], const uint8_t* alpha, int stride,
                              int& i) {
    Kernels::OverColourMasked(dst, n, colour, alpha, stride, i);
}

} // namespace engine

#endif
