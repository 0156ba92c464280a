// The smooth mask's AVX2 row kernels (see SmoothInkAvx2.h). Everything here is compiled for AVX2 and stays
// internal, so that none of it ends up shared with code that runs on processors without it.
#include "engine/render/SmoothInkAvx2.h"

#if ENGINE_SMOOTH_INK_AVX2

#pragma GCC target("avx2")
#include <immintrin.h>

namespace engine {

namespace {

// The kernels load rows at whatever texel or pixel they have reached, so nothing may assume
// 32-byte alignment; hence the unaligned load.
__m256i Load256(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
__m128i Load128(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
__m256i Pair128(const void* lo, const void* hi) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load128(lo)), Load128(hi), 1);
}
// Rounded x / 255 per 32-bit lane, x at most 255 * 255.
__m256i Div255x32(__m256i x) {
    // Adding x >> 8 to the biased x stands in for the division. For 255 * 255 = 65025: 65153, plus
    // 254 gives 65407, and >> 8 gives 255.
    x = _mm256_add_epi32(x, _mm256_set1_epi32(128));
    return _mm256_srli_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 8)), 8);
}
// Products of two values below 256 per 32-bit lane (the upper halves stay zero).
__m256i Mul8x8(__m256i a, __m256i b) {
    // One factor may also be 256, as the blend weights are: 255 * 256 = 65280 still fits the lower
    // 16 bits. Anything larger would lose its top bits silently.
    return _mm256_mullo_epi16(a, b);
}

} // namespace

// Takes the alpha from the top byte of each texel and blends the two rows as (a * (256 - fv) + b *
// fv) >> 8. It only starts a group of eight that fits before end, so the caller has to finish the
// columns from the returned t on.
int SmoothInkAvx2AlphaColumns(const uint8_t* row0, const uint8_t* row1, uint32_t fv, int t, int end,
                              uint16_t* col) {
    const __m256i w0 = _mm256_set1_epi32(int(256 - fv)), w1 = _mm256_set1_epi32(int(fv));
    for (; t + 8 <= end; t += 8) {
        const __m256i a = _mm256_srli_epi32(Load256(row0 + t * 4), 24);
        const __m256i b = _mm256_srli_epi32(Load256(row1 + t * 4), 24);
        const __m256i v = _mm256_srli_epi32(_mm256_add_epi32(Mul8x8(a, w0), _mm256_mullo_epi32(b, w1)), 8);
        // The pack works within each 128-bit half and leaves 0-3, 0-3 | 4-7, 4-7. 0xD8 swaps the
        // two middle quarters, so that the lower half holds columns 0 to 7 in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(col + t), _mm256_castsi256_si128(packed));
    }
    return t;
}

// Widens the bytes to 16 bits, premultiplies each row's texels and only then blends them, so that
// the colour of a transparent texel adds nothing. The weights add up to 256, so a blended sum is
// at most 65280 and fits an unsigned lane.
int SmoothInkAvx2Columns(const uint8_t* row0, const uint8_t* row1, uint32_t fv, int t, int end, bool straight,
                         uint16_t* col) {
    const __m256i z = _mm256_setzero_si256();
    const __m256i alphaLanes = _mm256_set1_epi64x(int64_t(0xFFFF) << 48);
    const __m256i w0 = _mm256_set1_epi16(int16_t(256 - fv)), w1 = _mm256_set1_epi16(int16_t(fv));
    const auto premultiply = [&](__m256i x) {
        if (straight) return x;
        // Copies each texel's alpha, its fourth lane, over all four of its lanes.
        const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF);
        __m256i m = _mm256_add_epi16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(128));
        m = _mm256_srli_epi16(_mm256_add_epi16(m, _mm256_srli_epi16(m, 8)), 8);
        // The alpha lane is taken back from x, because the multiplication squared it. A texel with
        // red 200 and alpha 128 becomes red 100, and its alpha stays 128 where m holds 64.
        return _mm256_or_si256(_mm256_andnot_si256(alphaLanes, m), _mm256_and_si256(alphaLanes, x));
    };
    for (; t + 8 <= end; t += 8) {
        const __m256i a = Load256(row0 + t * 4), b = Load256(row1 + t * 4);
        // Texels 0, 1 | 4, 5 and 2, 3 | 6, 7.
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(premultiply(_mm256_unpacklo_epi8(a, z)), w0),
                             _mm256_mullo_epi16(premultiply(_mm256_unpacklo_epi8(b, z)), w1)),
            8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(premultiply(_mm256_unpackhi_epi8(a, z)), w0),
                             _mm256_mullo_epi16(premultiply(_mm256_unpackhi_epi8(b, z)), w1)),
            8);
        // Unpacking interleaved the halves: 0x20 joins the two lower ones (texels 0 to 3), 0x31
        // the two upper ones (4 to 7).
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(col + size_t(t) * 4),
                            _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(col + size_t(t) * 4 + 16),
                            _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    return t;
}

// Per group: fetch the alphas from the columns, leave early if none passes the cut, then get the
// alpha from the ramp and the brightness from shade and grain. The loop can also stop at a group
// whose columns it may not read, so more than seven pixels can remain from the returned i on.
int SmoothInkAvx2One(const SmoothInkRow& row, const SmoothInkOne& look, int i, int end, size_t columns,
                     uint8_t* out) {
    const __m256i cut = _mm256_set1_epi32(row.cut), low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i full = _mm256_set1_epi32(256), zero = _mm256_setzero_si256(),
                  byte = _mm256_set1_epi32(0xFF);
    // The byte shuffle looks up within its own 128-bit half, so each half of a register needs its
    // own copy of the 16 entries.
    const __m256i ramp[2] = {_mm256_broadcastsi128_si256(Load128(look.ramp)),
                             _mm256_broadcastsi128_si256(Load128(look.ramp + 16))};
    const __m256i shade[2] = {_mm256_broadcastsi128_si256(Load128(look.shadeHigh)),
                              _mm256_broadcastsi128_si256(Load128(look.shadeHigh + 16))};
    const __m256i grain[2] = {_mm256_broadcastsi128_si256(Load128(look.grain)),
                              _mm256_broadcastsi128_si256(Load128(look.grain + 16))};
    const __m256i rampFrom = _mm256_set1_epi32(look.rampFrom), rampEnd = _mm256_set1_epi32(32);
    const __m256i alphaScale = _mm256_set1_epi32(look.alpha), shadeLow = _mm256_set1_epi32(look.shadeLow);
    const __m256i thirtyTwo = _mm256_set1_epi32(32), fifteen = _mm256_set1_epi32(15);
    const __m256i colour[3] = {_mm256_set1_epi32(look.colour[0]), _mm256_set1_epi32(look.colour[1]),
                               _mm256_set1_epi32(look.colour[2])};
    // A 32-value table by an index 0..31 in each lane's low byte.
    const auto table = [&](const __m256i t[2], __m256i at) {
        // The shuffle uses an index's low four bits, so both halves of the table are read and the
        // comparison picks one: index 20 takes entry 4 of t[1]. The mask drops what the lookup put
        // in the lane's upper three bytes.
        return _mm256_and_si256(_mm256_blendv_epi8(_mm256_shuffle_epi8(t[0], at),
                                                   _mm256_shuffle_epi8(t[1], at),
                                                   _mm256_cmpgt_epi32(at, fifteen)),
                                byte);
    };
    const uint16_t* col = row.columns;
    for (; i + 8 <= end; i += 8) {
        // The columns of eight neighbouring pixels lie within nine from the first: both of each pixel's in
        // one 32-bit lane, from a window at an even or an odd start.
        const int base = row.left[i];
        const __m256i d = _mm256_sub_epi32(Load256(row.left + i), _mm256_set1_epi32(base));
        // Testing only the last pixel relies on left never decreasing along the row. The odd
        // window reads up to col[base + 16], so 17 columns have to exist from base on.
        if (row.left[i + 7] - base > 8 || size_t(base) + 17 > columns) break;
        // With d = 5, lane 2 of the odd window holds columns base + 5 and base + 6; with d = 4,
        // lane 2 of the even one holds base + 4 and base + 5. The left column is always in the
        // lane's lower half.
        const __m256i even = _mm256_permutevar8x32_epi32(Load256(col + base), _mm256_srli_epi32(d, 1));
        const __m256i odd = _mm256_permutevar8x32_epi32(Load256(col + base + 1), _mm256_srli_epi32(d, 1));
        const __m256i pair = _mm256_blendv_epi8(
            even, odd, _mm256_cmpeq_epi32(_mm256_and_si256(d, _mm256_set1_epi32(1)), _mm256_set1_epi32(1)));
        const __m256i w = _mm256_cvtepu16_epi32(Load128(row.weight + i));
        const __m256i a = _mm256_srli_epi32(
            _mm256_add_epi32(Mul8x8(_mm256_and_si256(pair, low16), _mm256_sub_epi32(full, w)),
                             Mul8x8(_mm256_srli_epi32(pair, 16), w)),
            8);
        uint8_t* o = out + size_t(i) * 4;
        // This skips whole groups only. In a mixed group, a pixel at or below the cut is cleared
        // at the end if its ramp value gives it alpha 0. Zeros are written, not skipped, since out
        // has to hold finished pixels.
        if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(a, cut)) == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), zero);
            continue;
        }
        // Position 32 means past the ramp. The table has no such entry, so the comparison below
        // sets all bits of the byte and makes it 255.
        const __m256i at = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(a, rampFrom), zero), rampEnd);
        const __m256i curved =
            _mm256_or_si256(table(ramp, at), _mm256_and_si256(_mm256_cmpeq_epi32(at, rampEnd), byte));
        const __m256i alpha = Div255x32(Mul8x8(curved, alphaScale));
        const __m256i q = _mm256_srli_epi32(a, 2);
        // Field alpha 200 gives q = 50 and reads shadeHigh[18]; alpha 100 gives q = 25 and takes
        // shadeLow, whatever the lookup made of the negative index.
        __m256i light = _mm256_blendv_epi8(table(shade, _mm256_sub_epi32(q, thirtyTwo)), shadeLow,
                                           _mm256_cmpgt_epi32(thirtyTwo, q));
        if (look.noise) {
            const __m256i g = _mm256_srli_epi32(
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(look.noise + i))), 3);
            light = Div255x32(Mul8x8(light, table(grain, g)));
        }
        __m256i result = _mm256_slli_epi32(alpha, 24);
        for (int ch = 0; ch < 3; ++ch)
            result = _mm256_or_si256(result, _mm256_slli_epi32(Div255x32(Mul8x8(colour[ch], light)), 8 * ch));
        // Pixels whose alpha came out as 0 lose their colour too and become all zero.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                            _mm256_and_si256(_mm256_cmpgt_epi32(alpha, zero), result));
    }
    return i;
}

// Here the field's colour channels are shares of three mix colours. Each group is fetched,
// unpremultiplied and thresholded in all four channels, then the shares weight the mix colours.
int SmoothInkAvx2Mix(const SmoothInkRow& row, const SmoothInkMix& look, int i, int end, uint8_t* out) {
    const __m256i cut = _mm256_set1_epi32(row.cut), zero = _mm256_setzero_si256();
    const __m256i byte = _mm256_set1_epi32(0xFF);
    __m256i mix[3][3];
    for (int from = 0; from < 3; ++from)
        for (int to = 0; to < 3; ++to)
            mix[from][to] = _mm256_set1_epi32(look.mix[from][to]);
    const __m256i rampLo = _mm256_broadcastsi128_si256(Load128(look.ramp));
    const __m256i rampHi = _mm256_broadcastsi128_si256(Load128(look.ramp + 16));
    // The ramp is applied to bytes here, so the cut has to fit one; -1 would turn into 255.
    const __m256i rampFrom = _mm256_set1_epi8(char(row.cut)), rampEnd = _mm256_set1_epi8(32);
    const __m256i alphaScale = _mm256_set1_epi32(look.alpha);
    // A multiplier per pixel onto its three colour lanes; its alpha lane keeps the alpha (times 256).
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -1, -1, 8, 9, 8, 9, 8, 9, -1, -1, 0, 1, 0, 1, 0,
                                            1, -1, -1, 8, 9, 8, 9, 8, 9, -1, -1);
    const __m256i alphaLane = _mm256_set1_epi64x(int64_t(256) << 48);
    const uint16_t* col = row.columns;
    const uint16_t* pw = row.pairWeights;
    const int* left = row.left;
    alignas(32) uint32_t alphas[8], perAlpha[8];
    for (; i + 8 <= end; i += 8) {
        // The fetch of FetchBilinearSeparable, four pixels per register: pixels p, p + 1 | p + 2, p + 3.
        __m256i h[2];
        for (int q = 0; q < 2; ++q) {
            const int p = i + 4 * q;
            // Each load takes a pixel's left texel and the one after it. The unpacking below then
            // gathers the left texels of four pixels in one register and the right ones in
            // another, matching wl and wr.
            const __m256i l = Pair128(col + size_t(left[p]) * 4, col + size_t(left[p + 2]) * 4);
            const __m256i r = Pair128(col + size_t(left[p + 1]) * 4, col + size_t(left[p + 3]) * 4);
            const __m256i wl = Pair128(pw + size_t(p) * 8, pw + size_t(p + 2) * 8);
            const __m256i wr = Pair128(pw + size_t(p) * 8 + 8, pw + size_t(p + 2) * 8 + 8);
            h[q] = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi64(l, r), wl),
                                                      _mm256_mullo_epi16(_mm256_unpackhi_epi64(l, r), wr)),
                                     8);
        }
        // The eight alphas in order (unpremultiplying leaves them as they are).
        const __m256i a = _mm256_permutevar8x32_epi32(
            _mm256_or_si256(_mm256_srli_epi64(h[0], 48), _mm256_slli_epi64(_mm256_srli_epi64(h[1], 48), 32)),
            _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
        uint8_t* o = out + size_t(i) * 4;
        if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(a, cut)) == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), zero);
            continue;
        }
        __m256i per;
        // When all eight alphas equal the first, a single table lookup serves the group; otherwise
        // each is looked up on its own.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, _mm256_permutevar8x32_epi32(a, zero))) == -1) {
            per = _mm256_set1_epi32(int(look.perAlpha[_mm256_cvtsi256_si32(a)])); // inside a shape
        } else {
            _mm256_store_si256(reinterpret_cast<__m256i*>(alphas), a);
            for (int k = 0; k < 8; ++k)
                perAlpha[k] = look.perAlpha[alphas[k]];
            per = _mm256_load_si256(reinterpret_cast<const __m256i*>(perAlpha));
        }
        if (!look.straight) {
            const __m256i m0 = _mm256_or_si256(
                _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(_mm256_castsi256_si128(per)), spread), alphaLane);
            const __m256i m1 = _mm256_or_si256(
                _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(_mm256_extracti128_si256(per, 1)), spread),
                alphaLane);
            // The shift by 8 and the high half of the product give h * m >> 8: 64 with a
            // multiplier of 510 becomes 127. The alpha lane's 256 returns the alpha unchanged.
            h[0] = _mm256_mulhi_epu16(_mm256_slli_epi16(h[0], 8), m0);
            h[1] = _mm256_mulhi_epu16(_mm256_slli_epi16(h[1], 8), m1);
        }
        // The pack saturates colours that rounding pushed above 255, and the permutation puts the
        // eight pixels back in order.
        const __m256i px = _mm256_permute4x64_epi64(_mm256_packus_epi16(h[0], h[1]), 0xD8);
        // The threshold of every byte (the shares and the alpha) from the ramp.
        const __m256i at = _mm256_min_epu8(_mm256_subs_epu8(px, rampFrom), rampEnd);
        const __m256i curved = _mm256_or_si256(
            _mm256_blendv_epi8(_mm256_shuffle_epi8(rampLo, at), _mm256_shuffle_epi8(rampHi, at),
                               _mm256_cmpgt_epi8(at, _mm256_set1_epi8(15))),
            _mm256_cmpeq_epi8(at, rampEnd));
        const __m256i k = _mm256_srli_epi32(curved, 24);
        const __m256i shown = _mm256_cmpgt_epi32(k, zero);
        // Alphas above the cut can still have a ramp value of 0, so the group is tested again
        // before the mixing.
        if (_mm256_movemask_epi8(shown) == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), zero);
            continue;
        }
        const __m256i s[3] = {_mm256_and_si256(curved, byte),
                              _mm256_and_si256(_mm256_srli_epi32(curved, 8), byte),
                              _mm256_and_si256(_mm256_srli_epi32(curved, 16), byte)};
        // Only the start is wrapped by the mask; the next seven bytes are read straight on, so the
        // grain line has to continue that far past grainMask.
        const __m256i grain = _mm256_cvtepu8_epi32(_mm_loadl_epi64(
            reinterpret_cast<const __m128i*>(look.grainLine + ((look.grainStart + i) & look.grainMask))));
        const __m256i light = Div255x32(Mul8x8(_mm256_srli_epi32(per, 16), grain));
        __m256i result = _mm256_slli_epi32(Div255x32(Mul8x8(k, alphaScale)), 24);
        for (int to = 0; to < 3; ++to) {
            // Three full shares can reach 195075, hence the 32-bit additions. Shares of 255 and
            // 255 with mix values 200 and 100 give 76500, which the limit of 65279 below turns
            // into 255.
            const __m256i sum =
                _mm256_add_epi32(_mm256_add_epi32(Mul8x8(s[0], mix[0][to]), Mul8x8(s[1], mix[1][to])),
                                 Mul8x8(s[2], mix[2][to]));
            // min(255, (sum + 127) / 255), the division as a multiply where it cannot overflow.
            const __m256i mixed = _mm256_srli_epi32(
                _mm256_mullo_epi32(
                    _mm256_min_epu32(_mm256_add_epi32(sum, _mm256_set1_epi32(127)), _mm256_set1_epi32(65279)),
                    _mm256_set1_epi32(32897)),
                23);
            result = _mm256_or_si256(result, _mm256_slli_epi32(Div255x32(Mul8x8(mixed, light)), 8 * to));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_and_si256(shown, result));
    }
    // i moved in steps of eight and is still even, so the remaining pixels start on a whole pair
    // of pairWeights.
    return i;
}

} // namespace engine

#endif
