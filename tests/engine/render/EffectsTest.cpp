/*
 * Draws small images into rasters with the effects of DrawState set and compares the pixels and
 * stencil values that come out. Draws are queued and take effect at Flush, so the tests flush
 * before reading a pixel or the stencil; the tests of dropped draws look at the queue itself. The
 * stencil cases share one mask: MaskShape builds the sprite and InShape states which pixels it
 * should mark, so the two must be changed together.
 */
#include "engine/render/Effects.h"
#include "engine/render/Raster.h"
#include "engine/render/RasterFixtures.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace raster_test;

namespace {

// Lays a white image one to one over a black raster, so a white pixel means the cover is intact
// there and a black one that it is gone. The raster is flushed before it is returned.
Raster DrawCover(float uncover, int size = 32) {
    const TestTexture cover(size, size, c_White);
    Raster r = BlackRaster(size, size);
    DrawState st;
    st.effects.uncover = uncover;
    r.DrawImage(cover.View(), cover.Full(), cover.Full(), st);
    r.Flush();
    return r;
}

// An 8 x 8 mask sprite: a 4 x 4 square from (2, 2), one faint pixel at (0, 7), the rest transparent.
TestTexture MaskShape() {
    TestTexture t(8, 8);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            t.Set(x, y, c_White);
    // Alpha 1 of 255 is the smallest that is not transparent. The mask test expects it to mark the
    // stencil just as an opaque pixel does.
    t.Set(0, 7, {255, 255, 255, 1});
    return t;
}

bool InShape(int x, int y) {
    return (x >= 2 && x < 6 && y >= 2 && y < 6) || (x == 0 && y == 7);
}

} // namespace

TEST(RasterEffects, UncoverZeroDrawsEverythingOneDrawsNothing) {
    EXPECT_EQ(CountNot(DrawCover(0.0f), c_White), 0);
    EXPECT_EQ(CountNot(DrawCover(1.0f), c_Black), 0);

    // No Flush comes before the checks: a fully uncovered image must be dropped as it is queued,
    // leaving nothing pending and counting as skipped.
    Raster r(8, 8);
    DrawState gone;
    gone.effects.uncover = 1.0f;
    const TestTexture cover(8, 8, c_White);
    r.DrawImage(cover.View(), cover.Full(), cover.Full(), gone);
    EXPECT_EQ(r.PendingDraws(), 0u);
    EXPECT_EQ(r.FrameStats().skipped, 1);
}

TEST(RasterEffects, UncoverRemovesMorePixelsAsItGrowsAndIsDeterministic) {
    int previous = 32 * 32;
    Raster last = DrawCover(0.0f);
    // The values must rise, because each frame is compared with the one before it.
    for (float t : {0.2f, 0.4f, 0.5f, 0.6f, 0.8f, 0.95f}) {
        const Raster r = DrawCover(t);
        int covered = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const uint8_t v = At(r, x, y)[0];
                covered += v > 127;
                // A pixel never comes back once gone: the cover's brightness only falls with t.
                ASSERT_LE(v, At(last, x, y)[0]) << x << "," << y << " at " << t;
            }
        }
        EXPECT_LE(covered, previous) << t;
        previous = covered;
        last = r;
    }
    // Half way, a good share of the cover is gone and a good share is still there, the same every time.
    const Raster a = DrawCover(0.5f), b = DrawCover(0.5f);
    // 32 * 32 / 5 is 204, so at least 205 pixels must have lost some of the cover and at least 205
    // must have kept some. A partly covered pixel counts on both sides.
    EXPECT_GT(CountNot(a, c_White), 32 * 32 / 5);
    EXPECT_GT(CountNot(a, c_Black), 32 * 32 / 5);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(At(a, x, y), At(b, x, y));
}

TEST(RasterEffects, MaterialAlphaMultipliesColourAlphaAndGroupAlpha) {
    const TestTexture tex(2, 2, c_White);
    struct Case {
        float colourAlpha, groupAlpha, materialAlpha;
        uint8_t want;
    };
    // The three alphas multiply, and the wanted value is the product times 255, rounded: 0.5 gives
    // 127.5 and so 128, while 0.25 gives 63.75 and so 64. The background is opaque black, so the
    // result's own alpha stays 255.
    const Case cases[] = {
        {1.0f, 1.0f, 0.5f, 128},
        {1.0f, 0.5f, 0.5f, 64}, // 0.25 of white over black
        {0.5f, 1.0f, 0.5f, 64},
        {1.0f, 1.0f, 1.0f, 255},
    };
    for (const Case& k : cases) {
        Raster r = BlackRaster(2, 2);
        DrawState st;
        st.color.a = k.colourAlpha;
        st.alpha = k.groupAlpha;
        st.effects.alpha = k.materialAlpha;
        r.DrawImage(tex.View(), tex.Full(), tex.Full(), st);
        r.Flush();
        EXPECT_EQ(At(r, 0, 0), (Rgba{k.want, k.want, k.want, 255}))
            << k.colourAlpha << " " << k.groupAlpha << " " << k.materialAlpha;
    }
}

TEST(RasterEffects, MaskWritesItsShapeAndNotEqualDrawsOnlyOutside) {
    const TestTexture shape = MaskShape();
    const TestTexture white(8, 8, c_White);
    Raster r = BlackRaster(8, 8);
    r.DrawMask(shape.View(), shape.Full(), shape.Full(), DrawState{});
    r.Flush();
    EXPECT_EQ(CountNot(r, c_Black), 0) << "a mask draws no colour";
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(r.StencilAt(x, y), InShape(x, y) ? 1 : 0) << x << "," << y;

    for (StencilComp comp : {Effects::StencilCompFromInt(6), StencilComp::Equal}) {
        // Each comparison draws into its own copy, starting from the same stencil and a black
        // picture.
        Raster d = r;
        DrawState st;
        // The reference value is left at its default. The expected pixels hold only if that is 1,
        // the value DrawMask writes when given none.
        st.effects.stencilComp = comp;
        d.DrawImage(white.View(), white.Full(), white.Full(), st);
        d.Flush();
        // For NotEqual this is true: (3, 3) lies in the shape, true != true is false, and black is
        // expected, while (0, 0) gives white. For Equal it is false and the two swap.
        const bool outside = comp == StencilComp::NotEqual;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(At(d, x, y), InShape(x, y) != outside ? c_White : c_Black)
                    << x << "," << y << " comp " << int(comp);
    }
}

TEST(RasterEffects, StencilAppliesToRectsAndTextAndClearsAgain) {
    const TestTexture full(8, 8, c_White);
    Raster r = BlackRaster(8, 8);
    // The mask and the rectangle are queued together and flushed once, so the rectangle passes
    // only if it sees the stencil written by the draw queued before it.
    r.DrawMask(full.View(), full.Full(), RectF::FromSize(0, 0, 4, 8), DrawState{}); // left half
    DrawState outside;
    outside.effects.stencilComp = StencilComp::NotEqual;
    r.DrawRect(RectF::FromSize(0, 0, 8, 8), outside);
    r.Flush();
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(At(r, x, 3), x < 4 ? c_Black : c_White) << x;

    r.ClearStencil();
    r.Flush();
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(r.StencilAt(x, 3), 0);
}

TEST(RasterEffects, MasksRespectTheClipAndNestWithTheirOwnTest) {
    const TestTexture full(8, 8, c_White);
    Raster r(8, 8);
    DrawState clipped;
    clipped.clip = RectF{0, 0, 8, 4};
    r.DrawMask(full.View(), full.Full(), full.Full(), clipped); // lower half gets 1
    // The second mask tests for 1 and writes 2. Its strip covers x 0..1 over the full height: (0,
    // 0) held 1 and becomes 2, (0, 6) held 0, fails the test and stays 0, and (5, 1) lies beside
    // the strip and keeps its 1.
    DrawState inner;
    inner.effects.stencilComp = StencilComp::Equal;
    inner.effects.stencilRef = 1;
    r.DrawMask(full.View(), full.Full(), RectF::FromSize(0, 0, 2, 8), inner, 2); // left strip, only where 1
    r.Flush();
    EXPECT_EQ(r.StencilAt(0, 0), 2);
    EXPECT_EQ(r.StencilAt(0, 6), 0); // outside the first mask
    EXPECT_EQ(r.StencilAt(5, 1), 1);
    EXPECT_EQ(r.StencilAt(5, 6), 0);
}

TEST(RasterEffects, StencilCompFromMaterialInts) {
    EXPECT_EQ(Effects::StencilCompFromInt(6), StencilComp::NotEqual);
    EXPECT_EQ(Effects::StencilCompFromInt(3), StencilComp::Equal);
    EXPECT_EQ(Effects::StencilCompFromInt(8), StencilComp::Always);
    // Integers outside the known comparisons fall back to Disabled, which the last check shows
    // passing even where NotEqual and Equal would disagree.
    EXPECT_EQ(Effects::StencilCompFromInt(-1), StencilComp::Disabled);
    EXPECT_EQ(Effects::StencilCompFromInt(42), StencilComp::Disabled);
    EXPECT_TRUE(Effects::StencilPasses(StencilComp::NotEqual, 1, 0));
    EXPECT_FALSE(Effects::StencilPasses(StencilComp::NotEqual, 1, 1));
    EXPECT_TRUE(Effects::StencilPasses(StencilComp::Disabled, 1, 0));
}
