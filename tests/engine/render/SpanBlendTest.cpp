/*
 * Runs the span kernels over random pixels and compares each output byte with the result of the
 * one-pixel functions BlendPixel and Div255. Those two functions are the reference, so the second
 * test pins them down separately, with worked blends and an exhaustive check of the division. The
 * first test goes through both settings of the wide-vector switch, which is shared state that
 * outlives a test and is therefore turned back on at the end.
 */
#include "engine/render/SpanBlend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace engine;

namespace {

// Random pixels with plenty of the special alphas (0, 255) the kernels take short cuts for, and runs of
// them long enough for the 16-pixel skips.
std::vector<uint8_t> RandomPixels(int n, std::mt19937& rng, bool opaqueRuns) {
    std::vector<uint8_t> p(size_t(n) * 4);
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
    int run = 0, runKind = 0;
    for (int i = 0; i < n; ++i) {
        // The pixel that draws a new run belongs to it as well, so a drawn value of 0 to 19 gives
        // runs of 1 to 20 pixels.
        if (run-- <= 0) {
            run = byte(rng) % 20;
            runKind = kind(rng);
        }
        // Colours stay random even where alpha is 0, so a kernel that lets a transparent pixel's
        // colour through shows up.
        for (int c = 0; c < 3; ++c)
            p[size_t(i) * 4 + size_t(c)] = uint8_t(byte(rng));
        const int a = runKind == 0 ? 0 : runKind == 1 ? 255 : byte(rng);
        // With opaqueRuns, kinds 0 to 2 become 255 while kind 3 keeps its random alphas, so the
        // buffer still switches between opaque and translucent stretches.
        p[size_t(i) * 4 + 3] = uint8_t(opaqueRuns && runKind != 3 ? 255 : a);
    }
    return p;
}

} // namespace

// The vector kernels must give exactly what the one-pixel formula gives, for every length (tails
// included) and for opaque and translucent destinations alike.
TEST(RasterSpanBlend, KernelsMatchThePerPixelFormula) {
    std::mt19937 rng(1234);
    // Read before the loop changes the switch.
    const bool wideAvailable = SpanBlend::WideVectors();
    for (bool wide : {true, false}) {
        if (wide && !wideAvailable) continue;
        SpanBlend::SetWideVectors(wide);
        // Lengths just below, at and above 4, 8, 16 and 32, so that whole blocks are tested with
        // and without a tail; 131 is 128 + 3.
        for (int n : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 37, 64, 131}) {
            for (bool opaqueDst : {true, false}) {
                const std::vector<uint8_t> src = RandomPixels(n, rng, false);
                const std::vector<uint8_t> dst0 = RandomPixels(n, rng, opaqueDst);
                const uint8_t mul[4] = {200, 255, 17, 140};
                const uint8_t fade[4] = {255, 255, 255, 140}; // alpha only: the faded path
                const uint8_t colour[4] = {30, 160, 250, 210};
                std::vector<uint8_t> cov(static_cast<size_t>(n));
                for (auto& c : cov)
                    c = uint8_t(rng() % 3 == 0 ? 0 : rng() % 256);

                // The kernels write in place: each gets its own copy, and dst0 stays untouched as
                // the start for the expected values.
                std::vector<uint8_t> over = dst0, modulated = dst0, faded = dst0, solid = dst0, masked = dst0,
                                     layer = dst0;
                std::vector<uint8_t> tinted = src;
                SpanBlend::Over(over.data(), src.data(), n);
                SpanBlend::OverModulated(modulated.data(), src.data(), n, mul);
                SpanBlend::OverModulated(faded.data(), src.data(), n, fade);
                SpanBlend::Modulate(tinted.data(), n, mul);
                SpanBlend::OverColour(solid.data(), n, colour);
                SpanBlend::OverColourMasked(masked.data(), n, colour, cov.data(), 1);
                // Takes the coverage from the source's alpha bytes: start at byte 3, step 4.
                SpanBlend::OverColourMasked(layer.data(), n, colour, src.data() + 3, 4);

                for (int i = 0; i < n; ++i) {
                    const uint8_t* s = &src[size_t(i) * 4];
                    uint8_t want[4];
                    // ASSERT_EQ leaves only this lambda, so after a mismatch the loops go on and
                    // the switch is still restored.
                    const auto expect = [&](const std::vector<uint8_t>& got, const char* what) {
                        for (int c = 0; c < 4; ++c)
                            ASSERT_EQ(got[size_t(i) * 4 + size_t(c)], want[c])
                                << what << " n " << n << " i " << i << " c " << c;
                    };
                    // BlendPixel overwrites want, so each blended check must start from the
                    // original destination again.
                    const auto reset = [&] { std::copy_n(&dst0[size_t(i) * 4], 4, want); };
                    reset();
                    SpanBlend::BlendPixel(want, s[0], s[1], s[2], s[3]);
                    expect(over, "over");
                    reset();
                    SpanBlend::BlendPixel(want, SpanBlend::Div255(s[0] * mul[0]),
                                          SpanBlend::Div255(s[1] * mul[1]), SpanBlend::Div255(s[2] * mul[2]),
                                          SpanBlend::Div255(s[3] * mul[3]));
                    expect(modulated, "modulated");
                    for (int c = 0; c < 4; ++c)
                        want[c] = SpanBlend::Div255(s[c] * mul[c]);
                    expect(tinted, "tinted in place");
                    reset();
                    SpanBlend::BlendPixel(want, s[0], s[1], s[2], SpanBlend::Div255(s[3] * fade[3]));
                    expect(faded, "faded");
                    reset();
                    SpanBlend::BlendPixel(want, colour[0], colour[1], colour[2], colour[3]);
                    expect(solid, "solid");
                    reset();
                    // Coverage scales only the alpha: 128 with colour alpha 210 gives (26880 +
                    // 127) / 255 = 105.
                    SpanBlend::BlendPixel(want, colour[0], colour[1], colour[2],
                                          SpanBlend::Div255(cov[size_t(i)] * colour[3]));
                    expect(masked, "masked");
                    reset();
                    SpanBlend::BlendPixel(want, colour[0], colour[1], colour[2],
                                          SpanBlend::Div255(s[3] * colour[3]));
                    expect(layer, "layer");
                }
            }
        }
    }
    SpanBlend::SetWideVectors(true);
}

TEST(RasterSpanBlend, PixelFormulaEdgeCases) {
    struct Case {
        uint8_t dst[4];
        uint8_t src[4];
        uint8_t want[4];
    };
    // In the last case the destination keeps 128 * 127 / 255 = 64 of its alpha, so the sum is 192,
    // red is 255 * 64 / 192 = 85 and blue 255 * 128 / 192 = 170.
    const Case cases[] = {
        {{10, 20, 30, 255}, {200, 100, 50, 0}, {10, 20, 30, 255}},     // transparent source: unchanged
        {{10, 20, 30, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}}, // opaque source replaces
        {{10, 20, 30, 0}, {200, 100, 50, 77}, {200, 100, 50, 77}},     // onto nothing: the source as it is
        {{0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},  // half over black
        {{255, 0, 0, 128}, {0, 0, 255, 128}, {85, 0, 170, 192}},       // translucent on translucent
    };
    for (const Case& k : cases) {
        uint8_t d[4] = {k.dst[0], k.dst[1], k.dst[2], k.dst[3]};
        SpanBlend::BlendPixel(d, k.src[0], k.src[1], k.src[2], k.src[3]);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(d[c], k.want[c]) << c;
    }
    // Covers every product of two bytes, up to 65025. Adding 127 rounds to nearest: 127 gives 0,
    // 128 gives 1.
    for (unsigned x = 0; x <= 255 * 255; ++x)
        ASSERT_EQ(SpanBlend::Div255(x), (x + 127) / 255) << x;
}
