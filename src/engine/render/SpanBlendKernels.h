#pragma once
// The vector bodies of SpanBlend's kernels, written once against a small traits type V (SSE2: four pixels
// per register, AVX2: eight) and included by SpanBlend.cpp and SpanBlendAvx2.cpp. Everything here has
// internal linkage on purpose: the AVX2 file is compiled for AVX2, and none of its code may end up shared
// with the rest of the program. For the same reason these kernels call no inline function of other headers.
//
// Each kernel handles whole registers from pixel i on and advances i; the caller finishes the tail.
// Unpacking, packing and shuffles work within 128-bit lanes, so pixel k of a register stays pixel k.
#include "engine/render/SpanBlend.h"

#include <cstdint>
#include <cstring>

namespace engine {
namespace {

template <class V> struct SpanKernels {
    using T = typename V::T;
    static constexpr int P = V::c_Pixels;

    static T Div255(T x) {
        x = V::Add16(x, V::Set1x16(128));
        return V::template Srli16<8>(V::Add16(x, V::template Srli16<8>(x)));
    }
    // Per 16-bit lane: (s * a + d * (255 - a)) / 255, rounded.
    static T Lerp16(T s, T d, T a) {
        const T ia = V::Sub16(V::Set1x16(255), a);
        return Div255(V::Add16(V::Mullo16(s, a), V::Mullo16(d, ia)));
    }
    static T AlphaMask() { return V::Set1x32(0xFF000000u); }
    static T AlphaLanes16() { return V::Set4x16(0, 0, 0, 255); }
    static bool AllOpaque(T v) { return V::AllSet(V::Cmpeq32(V::And(v, AlphaMask()), AlphaMask())); }
    static bool AllClear(T v) { return V::AllSet(V::Cmpeq32(V::And(v, AlphaMask()), V::Zero())); }
    static bool AllZero32(T v) { return V::AllSet(V::Cmpeq32(v, V::Zero())); }

    // Pixels that land on a translocent destination take the exact one-pixel formula.
    static void General(uint8_t* d, T s) {
        alignas(32) uint8_t sp[P * 4];
        V::StoreAligned(sp, s);
        for (int k = 0; k < P; ++k)
            SpanBlend::BlendPixel(d + k * 4, sp[k * 4], sp[k * 4 + 1], sp[k * 4 + 2], sp[k * 4 + 3]);
    }

    // Straight pixels s over opaque destination pixels d.
    static T OverOpaque(T s, T d) {
        const T z = V::Zero();
        const T so = V::Or(s, AlphaMask()); // the result's alpha lerps towards 255
        const T lo = Lerp16(V::UnpackLo8(so, z), V::UnpackLo8(d, z), V::BroadcastAlpha16(V::UnpackLo8(s, z)));
        const T hi = Lerp16(V::UnpackHi8(so, z), V::UnpackHi8(d, z), V::BroadcastAlpha16(V::UnpackHi8(s, z)));
        return V::PackUs16(lo, hi);
    }

    static void OverOne(uint8_t* d, T s) {
        if (AllOpaque(s)) {
            V::Store(d, s);
            return;
        }
        if (AllClear(s)) return;
        const T dv = V::Load(d);
        if (!AllOpaque(dv)) {
            General(d, s);
            return;
        }
        V::Store(d, OverOpaque(s, dv));
    }

    static void Over(uint8_t* dst, const uint8_t* src, int n, int& i) {
        for (; i + 4 * P <= n; i += 4 * P) {
            const T s0 = V::Load(src + i * 4), s1 = V::Load(src + (i + P) * 4);
            const T s2 = V::Load(src + (i + 2 * P) * 4), s3 = V::Load(src + (i + 3 * P) * 4);
            if (AllClear(V::Or(V::Or(s0, s1), V::Or(s2, s3)))) continue; // sparse layers are mostly empty
            if (AllOpaque(V::And(V::And(s0, s1), V::And(s2, s3)))) {
                V::Store(dst + i * 4, s0);
                V::Store(dst + (i + P) * 4, s1);
                V::Store(dst + (i + 2 * P) * 4, s2);
                V::Store(dst + (i + 3 * P) * 4, s3);
                continue;
            }
            OverOne(dst + i * 4, s0);
            OverOne(dst + (i + P) * 4, s1);
            OverOne(dst + (i + 2 * P) * 4, s2);
            OverOne(dst + (i + 3 * P) * 4, s3);
        }
        for (; i + P <= n; i += P)
            OverOne(dst + i * 4, V::Load(src + i * 4));
    }

    static void OverModulated(uint8_t* dst, const uint8_t* src, int n, const uint8_t mul[4], int& i) {
        const T z = V::Zero();
        const T m = V::Set4x16(mul[0], mul[1], mul[2], mul[3]);
        const bool keepOpaque = mul[3] == 255;
        for (; i + P <= n; i += P) {
            const T s = V::Load(src + i * 4);
            if (AllClear(s)) continue;
            const T slo = Div255(V::Mullo16(V::UnpackLo8(s, z), m));
            const T shi = Div255(V::Mullo16(V::UnpackHi8(s, z), m));
            if (keepOpaque && AllOpaque(s)) {
                V::Store(dst + i * 4, V::PackUs16(slo, shi)); // tinted opaque texels replace what is below
                continue;
            }
            const T dv = V::Load(dst + i * 4);
            if (!AllOpaque(dv)) {
                General(dst + i * 4, V::PackUs16(slo, shi));
                continue;
            }
            const T lo = Lerp16(V::Or(slo, AlphaLanes16()), V::UnpackLo8(dv, z), V::BroadcastAlpha16(slo));
            const T hi = Lerp16(V::Or(shi, AlphaLanes16()), V::UnpackHi8(dv, z), V::BroadcastAlpha16(shi));
            V::Store(dst + i * 4, V::PackUs16(lo, hi));
        }
    }

    static void OverFaded(uint8_t* dst, const uint8_t* src, int n, uint8_t alpha, int& i) {
        const T z = V::Zero();
        const T a = V::Set1x16(alpha);
        const T keep = V::Set4x16(0xFFFF, 0xFFFF, 0xFFFF, 0); // colour lanes
        for (; i + P <= n; i += P) {
            const T s = V::Load(src + i * 4);
            if (AllClear(s)) continue;
            const T dv = V::Load(dst + i * 4);
            const T slo = V::UnpackLo8(s, z), shi = V::UnpackHi8(s, z);
            const T alo = Div255(V::Mullo16(V::BroadcastAlpha16(slo), a));
            const T ahi = Div255(V::Mullo16(V::BroadcastAlpha16(shi), a));
            if (!AllOpaque(dv)) {
                const T flo = V::Or(V::And(slo, keep), V::AndNot(keep, alo));
                const T fhi = V::Or(V::And(shi, keep), V::AndNot(keep, ahi));
                General(dst + i * 4, V::PackUs16(flo, fhi));
                continue;
            }
            const T lo = Lerp16(V::Or(slo, AlphaLanes16()), V::UnpackLo8(dv, z), alo);
            const T hi = Lerp16(V::Or(shi, AlphaLanes16()), V::UnpackHi8(dv, z), ahi);
            V::Store(dst + i * 4, V::PackUs16(lo, hi));
        }
    }

    static void Modulate(uint8_t* px, int n, const uint8_t mul[4], int& i) {
        const T z = V::Zero();
        const T m = V::Set4x16(mul[0], mul[1], mul[2], mul[3]);
        for (; i + P <= n; i += P) {
            const T s = V::Load(px + i * 4);
            V::Store(px + i * 4, V::PackUs16(Div255(V::Mullo16(V::UnpackLo8(s, z), m)),
                                             Div255(V::Mullo16(V::UnpackHi8(s, z), m))));
        }
    }

    // Constant colour with its own alpha (0 < alpha < 255).
    static void OverColour(uint8_t* dst, int n, const uint8_t colour[4], int& i) {
        const T z = V::Zero();
        const T c = V::Set4x16(colour[0], colour[1], colour[2], 255);
        const T a = V::Set1x16(colour[3]);
        uint32_t packed;
        std::memcpy(&packed, colour, 4);
        const T cs = V::Set1x32(packed);
        for (; i + P <= n; i += P) {
            const T dv = V::Load(dst + i * 4);
            if (!AllOpaque(dv)) {
                General(dst + i * 4, cs);
                continue;
            }
            V::Store(dst + i * 4,
                     V::PackUs16(Lerp16(c, V::UnpackLo8(dv, z), a), Lerp16(c, V::UnpackHi8(dv, z), a)));
        }
    }

    // Colour with per-pixel alphas a32 (one per 32-bit lane, 0..255) times the colour's alpha.
    static void MaskedOne(uint8_t* d, T a32, const uint8_t colour[4], T c, T rgb, T opaqueColour) {
        if (AllZero32(a32)) return;
        const unsigned ca = colour[3];
        if (ca == 255 && V::AllSet(V::Cmpeq32(a32, V::Set1x32(255)))) {
            V::Store(d, opaqueColour);
            return;
        }
        if (ca != 255) a32 = Div255(V::Mullo16(a32, V::Set1x32(ca))); // the upper halves of the lanes stay 0
        const T dv = V::Load(d);
        if (!AllOpaque(dv)) {
            General(d, V::Or(rgb, V::template Slli32<24>(a32)));
            return;
        }
        // Spread each pixel's alpha over its four channels.
        const T a16 = V::Packs32(a32, a32);
        const T pairs = V::UnpackLo16(a16, a16);
        const T z = V::Zero();
        V::Store(d, V::PackUs16(Lerp16(c, V::UnpackLo8(dv, z), V::UnpackLo32(pairs, pairs)),
                                Lerp16(c, V::UnpackHi8(dv, z), V::UnpackHi32(pairs, pairs))));
    }

    static void OverColourMasked(uint8_t* dst, int n, const uint8_t colour[4], const uint8_t* alpha,
                                 int stride, int& i) {
        const T c = V::Set4x16(colour[0], colour[1], colour[2], 255);
        const uint32_t packed = uint32_t(colour[0]) | uint32_t(colour[1]) << 8 | uint32_t(colour[2]) << 16;
        const T rgb = V::Set1x32(packed);
        const T opaqueColour = V::Or(rgb, AlphaMask());
        if (stride == 4) {
            // alpha points at the alpha byte of pixel 0: read whole pixels and keep their top bytes.
            const uint8_t* px = alpha - 3;
            for (; i + 4 * P <= n; i += 4 * P) {
                const T p0 = V::Load(px + i * 4), p1 = V::Load(px + (i + P) * 4);
                const T p2 = V::Load(px + (i + 2 * P) * 4), p3 = V::Load(px + (i + 3 * P) * 4);
                if (AllClear(V::Or(V::Or(p0, p1), V::Or(p2, p3)))) continue; // unpainted
                MaskedOne(dst + i * 4, V::template Srli32<24>(p0), colour, c, rgb, opaqueColour);
                MaskedOne(dst + (i + P) * 4, V::template Srli32<24>(p1), colour, c, rgb, opaqueColour);
                MaskedOne(dst + (i + 2 * P) * 4, V::template Srli32<24>(p2), colour, c, rgb, opaqueColour);
                MaskedOne(dst + (i + 3 * P) * 4, V::template Srli32<24>(p3), colour, c, rgb, opaqueColour);
            }
            for (; i + P <= n; i += P)
                MaskedOne(dst + i * 4, V::template Srli32<24>(V::Load(px + i * 4)), colour, c, rgb,
                          opaqueColour);
        } else if (stride == 1) {
            for (; i + P <= n; i += P)
                MaskedOne(dst + i * 4, V::LoadBytesAs32(alpha + i), colour, c, rgb, opaqueColour);
        }
    }
};

} // namespace
} // namespace engine
