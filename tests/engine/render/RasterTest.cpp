/*
 * Exercises the software raster through small scenes whose pixel values can be worked out by hand.
 * Draws are first recorded on a Raster and only reach the pixels at Flush, so the tests draw,
 * flush and then read back with At, while the clipping tests also look at the pending count and
 * the statistics. Textures own their pixels and are passed as views, so they have to outlive the
 * Flush. Row 0 is the bottom one, and a braced RectF holds its left, bottom, right and top edges,
 * whereas RectF::FromSize takes a corner and a size. Exact comparisons are used where the result
 * is a definite byte, tolerances where filtering may round either way.
 */
#include "engine/render/Raster.h"
#include "engine/render/RasterFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace engine;
using namespace raster_test;

namespace {

// A 4 x 4 texture whose every pixel is distinct: (x * 60, y * 60, 7, 255).
TestTexture Distinct4x4() {
    // Steps of 60 end at 180, so the values fit a byte, and neighbours are far enough apart that a
    // shifted or blended texel cannot pass for the right one.
    TestTexture t(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            t.Set(x, y, {uint8_t(x * 60), uint8_t(y * 60), 7, 255});
    return t;
}

} // namespace

TEST(RasterImage, UnscaledDrawCopiesTexelsAndLeavesTheRestAlone) {
    const TestTexture tex = Distinct4x4();
    // The texels all have alpha 255, so the opaque hint is true of them and must not change the
    // result, whichever path it selects.
    for (bool opaqueHint : {false, true}) {
        for (Filter filter : {Filter::Nearest, Filter::Bilinear}) {
            Raster r = BlackRaster(8, 8);
            DrawState st;
            st.filter = filter;
            // At scale 1 and a whole-number position, pixel centres fall on texel centres: pixel 2
            // has its centre at 2.5, which is 0.5 in the texture. Bilinear then gives its
            // neighbours no weight, which is why both filters can be compared exactly.
            r.DrawImage(tex.View(opaqueHint), RectF::FromSize(2, 3, 4, 4), st);
            r.Flush();
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // The covered range is half open: columns 2 to 5 and rows 3 to 6 belong to the
                    // image, column 6 and row 7 do not.
                    const bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
                    const Rgba want =
                        inside ? Rgba{uint8_t((x - 2) * 60), uint8_t((y - 3) * 60), 7, 255} : c_Black;
                    ASSERT_EQ(At(r, x, y), want) << x << "," << y;
                }
            }
        }
    }
}

TEST(RasterImage, SpriteSubRectScaledWithNearestRepeatsEachTexel) {
    const TestTexture tex = Distinct4x4();
    Raster r = BlackRaster(8, 8);
    DrawState st;
    st.filter = Filter::Nearest;
    // Texels (1..2, 2..3) doubled into 4 x 4 pixels at the origin.
    r.DrawImage(tex.View(), {1, 2, 3, 4}, RectF::FromSize(0, 0, 4, 4), st);
    r.Flush();
    // The integer division repeats a texel for two pixels: x = 3 gives 1 + 3 / 2 = 2, so red is
    // 120.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(r, x, y), (Rgba{uint8_t((1 + x / 2) * 60), uint8_t((2 + y / 2) * 60), 7, 255}));
    // Column 4 is the first one past the sprite and must keep the background.
    EXPECT_EQ(At(r, 4, 0), c_Black);
}

TEST(RasterImage, BilinearInterpolatesAndClampsAtTheSpriteEdge) {
    const TestTexture tex = TestTexture::FromRowsTopDown(2, {{c_Black, c_White}});
    Raster r = BlackRaster(4, 1);
    r.DrawImage(tex.View(), RectF::FromSize(0, 0, 4, 1), DrawState{});
    r.Flush();
    // Pixel centres map to texel positions (x + 0.5) * 2 / 4 - 0.5, that is -0.25, 0.25, 0.75 and
    // 1.25. The outer two are clamped to the end texels, the inner two blend to 255 * 0.25 = 64
    // and 255 * 0.75 = 191.
    const int want[4] = {0, 64, 191, 255};
    for (int x = 0; x < 4; ++x)
        EXPECT_NEAR(At(r, x, 0)[0], want[x], 1) << x;
}

TEST(RasterImage, BilinearMinifiedAndMagnifiedFollowTheTexels) {
    // A ramp of 64 texels, shrunk to 8 pixels (the per-pixel filter) and stretched to 200 (two passes).
    TestTexture ramp(64, 2);
    // Both rows are the same, so squeezing them into one pixel row cannot affect the result. The
    // largest value is 63 * 4 = 252, still within a byte.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 64; ++x)
            ramp.Set(x, y, {uint8_t(x * 4), 0, 0, 255});
    for (int width : {8, 200}) {
        Raster r = BlackRaster(width, 1);
        r.DrawImage(ramp.View(true), ramp.Full(), RectF::FromSize(0, 0, float(width), 1), DrawState{});
        r.Flush();
        for (int x = 0; x < width; ++x) {
            // The texel under the pixel centre, give or take the blend with its neighbour.
            const float u = (float(x) + 0.5f) * 64.0f / float(width) - 0.5f;
            // At width 8 pixel 0 sits at u = 3.5, giving 14. At width 200 pixel 0 sits at -0.34
            // and pixel 199 at 63.34, so the clamp to the first and last texel matters there. The
            // tolerance of 2 is half the step between neighbouring texels.
            const float want = std::clamp(u, 0.0f, 63.0f) * 4.0f;
            EXPECT_NEAR(At(r, x, 0)[0], want, 2.0f) << "width " << width << " x " << x;
            EXPECT_EQ(At(r, x, 0)[3], 255);
        }
    }
}

TEST(RasterImage, BilinearDoesNotDarkenTowardsTransparentTexels) {
    // The transparent texel is stored as black, so a filter that averages colours without
    // weighting them by alpha would pull that black in. Pixel 1 would then get red 191 at alpha
    // 0.75, which over white comes to 207 instead of 255.
    const TestTexture tex = TestTexture::FromRowsTopDown(2, {{c_Red, c_Clear}});
    Raster r(4, 1);
    r.Clear({1, 1, 1, 1});
    r.DrawImage(tex.View(), RectF::FromSize(0, 0, 4, 1), DrawState{});
    r.Flush();
    for (int x = 0; x < 4; ++x) {
        const Rgba p = At(r, x, 0);
        EXPECT_EQ(p[0], 255) << x; // red over white never loses red
        // Green and blue come from the white background alone, so they must fade in equally.
        EXPECT_EQ(p[1], p[2]);
    }
    // The end pixels lie beyond the outer texel centres and are clamped, so they show pure red and
    // the untouched background.
    EXPECT_EQ(At(r, 0, 0), c_Red);
    EXPECT_EQ(At(r, 3, 0), c_White);
}

TEST(RasterImage, ColourAndGroupAlphaMultiplyTheTexture) {
    const TestTexture tex(2, 2, c_White);
    Raster r = BlackRaster(2, 2);
    DrawState st;
    st.color = {1.0f, 0.5f, 0.0f, 1.0f};
    // The group alpha multiplies with the alpha in the colour, here 1.0 * 0.5. The view is marked
    // opaque, but that speaks only for the texels: the draw must still blend.
    st.alpha = 0.5f;
    r.DrawImage(tex.View(true), RectF::FromSize(0, 0, 2, 2), st);
    r.Flush();
    // Colour (255, 128, 0) at alpha 128 over black: channel * 128 / 255, rounded.
    EXPECT_EQ(At(r, 1, 1), (Rgba{128, 64, 0, 255}));
}

TEST(RasterImage, StraightAlphaOverOpaqueAndOverTransparent) {
    const TestTexture tex(1, 1, {200, 100, 50, 128});
    {
        Raster r(1, 1);
        r.Clear({0, 0, 1, 1});
        r.DrawImage(tex.View(), RectF::FromSize(0, 0, 1, 1), DrawState{});
        r.Flush();
        // Worked out: red 200 * 128 / 255 = 100, green 100 * 128 / 255 = 50, blue (50 * 128 + 255
        // * 127) / 255 = 152.
        EXPECT_EQ(At(r, 0, 0), (Rgba{100, 50, 152, 255})); // (s * 128 + d * 127) / 255
    }
    {
        // On a transparent framebuffer the result stays straight: the colour is kept, alphas combine.
        Raster r(1, 1);
        // There is no Clear here: the expected value relies on a new raster starting out fully
        // transparent.
        r.DrawImage(tex.View(), RectF::FromSize(0, 0, 1, 1), DrawState{});
        r.Flush();
        EXPECT_EQ(At(r, 0, 0), (Rgba{200, 100, 50, 128}));
        r.DrawImage(tex.View(), RectF::FromSize(0, 0, 1, 1), DrawState{});
        r.Flush();
        // The alphas combine to 128 + 128 * 127 / 255 = 192. Source and destination have the same
        // colour, so any change in it would mean that alpha had been multiplied into the stored
        // pixels.
        EXPECT_EQ(At(r, 0, 0), (Rgba{200, 100, 50, 192}));
    }
}

TEST(RasterSliced, CornersKeepTheirSizeEdgesAndCentreStretch) {
    // 3 x 3 sprite with one-texel borders: every region its own colour.
    const Rgba tl{10, 0, 0, 255}, t{20, 0, 0, 255}, tr{30, 0, 0, 255};
    const Rgba l{40, 0, 0, 255}, c{50, 0, 0, 255}, rr{60, 0, 0, 255};
    const Rgba bl{70, 0, 0, 255}, b{80, 0, 0, 255}, br{90, 0, 0, 255};
    const TestTexture tex = TestTexture::FromRowsTopDown(3, {{tl, t, tr}, {l, c, rr}, {bl, b, br}});
    const Borders borders{1, 1, 1, 1};
    for (bool fillCenter : {true, false}) {
        Raster r = BlackRaster(8, 6);
        DrawState st;
        st.filter = Filter::Nearest;
        r.DrawSliced(tex.View(), tex.Full(), borders, RectF::FromSize(0, 0, 8, 6), st, 1.0f, fillCenter);
        r.Flush();
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                // With borders of one pixel, the 8 x 6 rect splits into columns 0, 1 to 6 and 7,
                // and rows 0, 1 to 4 and 5.
                const int col = x == 0 ? 0 : x == 7 ? 2 : 1;
                // The grid is written top row first while y grows upwards, so the rows are turned
                // over here.
                const int row = y == 0 ? 2 : y == 5 ? 0 : 1; // row 0 is the top one
                const Rgba grid[3][3] = {{tl, t, tr}, {l, c, rr}, {bl, b, br}};
                Rgba want = grid[row][col];
                // Without the centre only the inner 6 x 4 pixels stay black; the stretched edges
                // are still drawn.
                if (!fillCenter && row == 1 && col == 1) want = c_Black;
                ASSERT_EQ(At(r, x, y), want) << x << "," << y << " fill " << fillCenter;
            }
        }
    }
}

TEST(RasterSliced, BordersScaleAndShrinkWhenTheRectIsTooSmall) {
    // The two left columns are red and the two right ones green, so a pixel's colour tells which
    // side of the sprite it came from.
    TestTexture tex(4, 4, c_Green);
    for (int y = 0; y < 4; ++y) {
        tex.Set(0, y, c_Red);
        tex.Set(1, y, c_Red);
    }
    DrawState st;
    st.filter = Filter::Nearest;
    {
        // Border scale 2: the two-texel left border becomes four pixels.
        Raster r = BlackRaster(10, 1);
        // Top and bottom borders are zero and the texture's rows are identical, so the height of
        // one pixel has no influence. The green texels stretch over the remaining six pixels.
        r.DrawSliced(tex.View(), tex.Full(), {2, 0, 0, 0}, RectF::FromSize(0, 0, 10, 1), st, 2.0f);
        r.Flush();
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(At(r, x, 0), x < 4 ? c_Red : c_Green) << x;
    }
    {
        // Borders 2 + 2 in a 2-pixel rect: each gets half.
        Raster r = BlackRaster(2, 1);
        // The borders together ask for 4 pixels where 2 exist, so both shrink by the factor 0.5 to
        // one pixel each. They still show their own texels, red on the left and green on the
        // right, and no room is left for a centre.
        r.DrawSliced(tex.View(), tex.Full(), {2, 0, 2, 0}, RectF::FromSize(0, 0, 2, 1), st);
        r.Flush();
        EXPECT_EQ(At(r, 0, 0), c_Red);
        EXPECT_EQ(At(r, 1, 0), c_Green);
    }
}

TEST(RasterTiled, RepeatsAtTexturePixelSizeWithOffset) {
    const Rgba a{10, 0, 0, 255}, b{20, 0, 0, 255}, c{30, 0, 0, 255};
    const TestTexture tex = TestTexture::FromRowsTopDown(3, {{a, b, c}});
    struct Case {
        // Counted in repetitions of the sprite, not in texels or pixels: 1 / 3 of a three-texel
        // sprite moves the pattern by one texel.
        Vec2F offset;
        float scale;
        Filter filter;
        std::array<Rgba, 7> want;
    };
    // Whole repetitions drop out, so 5 + 2 / 3 must look like -1 / 3. The thirds are not exact as
    // floats, yet at scale 1 the bilinear cases must still give unblended texels.
    const Case cases[] = {
        {{0, 0}, 1, Filter::Bilinear, {a, b, c, a, b, c, a}},
        {{1.0f / 3, 0}, 1, Filter::Bilinear, {b, c, a, b, c, a, b}},
        {{-1.0f / 3, 0}, 1, Filter::Bilinear, {c, a, b, c, a, b, c}},
        {{5.0f + 2.0f / 3, 0}, 1, Filter::Bilinear, {c, a, b, c, a, b, c}},
        {{0, 0}, 2, Filter::Nearest, {a, a, b, b, c, c, a}},
        {{0.5f, 0}, 2, Filter::Nearest, {b, c, c, a, a, b, b}}, // half a repetition: 1.5 texels, 3 pixels
    };
    for (const Case& k : cases) {
        Raster r = BlackRaster(7, 2);
        DrawState st;
        st.filter = k.filter;
        r.DrawTiled(tex.View(), tex.Full(), RectF::FromSize(0, 0, 7, 2), st, k.offset, k.scale);
        r.Flush();
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(At(r, x, 0), k.want[size_t(x)])
                << "x " << x << " offset " << k.offset.x << " scale " << k.scale;
            // The sprite is one texel high, so the second pixel row is the next vertical
            // repetition and must equal the first.
            EXPECT_EQ(At(r, x, 1), k.want[size_t(x)]);
        }
    }
}

TEST(RasterTiled, VerticalOffsetShiftsRowsAndTilesStayContinuousAcrossRects) {
    const Rgba a{10, 0, 0, 255}, b{20, 0, 0, 255};
    const TestTexture tex = TestTexture::FromRowsTopDown(1, {{b}, {a}}); // a at the bottom
    // Two stacked tiles of height 3, the upper one (row 0) without offset, the lower one (row 1) shifted
    // by -(3 / 2 * 1): together they show one unbroken pattern.
    Raster whole = BlackRaster(1, 6);
    // The pattern repeats every 2 pixels, so -1.5 repetitions are a shift of 3 pixels, the height
    // of one tile. That puts texel a at y = 3, just where the upper tile starts with offset 0.
    whole.DrawTiled(tex.View(), tex.Full(), RectF::FromSize(0, 0, 1, 6), DrawState{}, {0, -1.5f});
    whole.Flush();
    Raster split = BlackRaster(1, 6);
    split.DrawTiled(tex.View(), tex.Full(), RectF::FromSize(0, 3, 1, 3), DrawState{}, {0, 0});
    split.DrawTiled(tex.View(), tex.Full(), RectF::FromSize(0, 0, 1, 3), DrawState{}, {0, -1.5f});
    split.Flush();
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(At(whole, 0, y), At(split, 0, y)) << y;
    // Comparing the two rasters alone would also pass if both were wrong in the same way, so the
    // rows on either side of the seam are checked against known colours.
    EXPECT_EQ(At(split, 0, 3), a);
    EXPECT_EQ(At(split, 0, 2), b);
}

TEST(RasterFilled, HorizontalVerticalAndRadialAmounts) {
    const TestTexture tex(8, 8, c_White);
    struct Case {
        FillParams fill;
        int count;                // white pixels expected
        std::array<int, 2> white; // one pixel that must be drawn (or -1)
        std::array<int, 2> black; // one pixel that must stay
    };
    // Horizontal origins 0 and 1 start at the left and the right, vertical ones at the bottom and
    // the top. Counts follow from the 64 pixels: a quarter gives 16, and the radial quarter is one
    // 4 x 4 quadrant whose cuts run between pixel centres. An amount above 1 counts as 1.
    const Case cases[] = {
        {{FillMethod::Horizontal, 0.5f, 0, true}, 32, {0, 7}, {4, 0}},
        {{FillMethod::Horizontal, 0.5f, 1, true}, 32, {7, 0}, {3, 7}},
        {{FillMethod::Vertical, 0.25f, 0, true}, 16, {5, 1}, {5, 2}},
        {{FillMethod::Vertical, 0.25f, 1, true}, 16, {5, 6}, {5, 5}},
        {{FillMethod::Radial360, 0.25f, 0, true},
         16,
         {0, 0},
         {7, 0}}, // clockwise from the bottom: lower left
        {{FillMethod::Radial360, 0.25f, 0, false}, 16, {7, 0}, {0, 0}},
        {{FillMethod::Radial360, 0.5f, 2, true}, 32, {7, 7}, {0, 7}}, // from the top, clockwise: right half
        {{FillMethod::Radial360, 0.75f, 0, true}, 48, {7, 7}, {7, 0}},
        {{FillMethod::Radial360, 1.0f, 0, true}, 64, {7, 0}, {-1, -1}},
        {{FillMethod::Radial360, 0.0f, 0, true}, 0, {-1, -1}, {0, 0}},
        {{FillMethod::Horizontal, 1.5f, 0, true}, 64, {7, 7}, {-1, -1}},
    };
    for (const Case& k : cases) {
        Raster r = BlackRaster(8, 8);
        DrawState st;
        st.filter = Filter::Nearest;
        r.DrawFilled(tex.View(), tex.Full(), RectF::FromSize(0, 0, 8, 8), st, k.fill);
        r.Flush();
        const int method = int(k.fill.method);
        // The count proves how much was filled but not where; the two sample pixels below settle
        // the side and the direction. A negative coordinate skips a sample that cannot exist, such
        // as a black pixel in a full image.
        EXPECT_EQ(CountNot(r, c_Black), k.count)
            << method << " " << k.fill.amount << " origin " << k.fill.origin;
        if (k.white[0] >= 0) {
            EXPECT_EQ(At(r, k.white[0], k.white[1]), c_White) << method << " " << k.fill.amount;
        }
        if (k.black[0] >= 0) {
            EXPECT_EQ(At(r, k.black[0], k.black[1]), c_Black) << method << " " << k.fill.amount;
        }
    }
}

TEST(RasterFilled, HorizontalFillKeepsTheImageScale) {
    // Left half of a two-colour sprite: the cut shows the red half, unstretched.
    const TestTexture tex = TestTexture::FromRowsTopDown(2, {{c_Red, c_Green}});
    Raster r = BlackRaster(4, 1);
    DrawState st;
    st.filter = Filter::Nearest;
    r.DrawFilled(tex.View(), tex.Full(), RectF::FromSize(0, 0, 4, 1), st,
                 {FillMethod::Horizontal, 0.5f, 0, true});
    r.Flush();
    EXPECT_EQ(At(r, 0, 0), c_Red);
    // This pixel tells cutting from squeezing: at full scale each texel covers two pixels, so
    // pixel 1 is red. Were the whole sprite fitted into the filled half, it would be green.
    EXPECT_EQ(At(r, 1, 0), c_Red);
    EXPECT_EQ(At(r, 2, 0), c_Black);
}

TEST(RasterRect, SolidRectangleAndPixelCentreRule) {
    Raster r = BlackRaster(6, 2);
    DrawState half;
    half.color = {1, 0, 0, 0.5f};
    // Two rectangles sharing the edge x = 2.5: no pixel is covered twice.
    r.DrawRect({0.0f, 0.0f, 2.5f, 2.0f}, half);
    // The centre of pixel 2 lies exactly on the shared edge and must belong to just one rectangle:
    // covered twice its red would be 192, covered by neither it would be 0. The right edge at 5.2
    // stops short of the centre of pixel 5 at 5.5, so that pixel stays black.
    r.DrawRect({2.5f, 0.0f, 5.2f, 2.0f}, half);
    r.Flush();
    const Rgba halfRed{128, 0, 0, 255};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(At(r, x, 0), halfRed) << x;
    EXPECT_EQ(At(r, 5, 1), c_Black);
}

TEST(RasterClip, DrawsOnlyInsideTheClipAndTheFramebuffer) {
    const TestTexture tex(16, 16, c_White);
    Raster r = BlackRaster(8, 8);
    DrawState st;
    // These are edges, not a size: the clip leaves columns 2 to 4 and rows 2 to 5, twelve pixels.
    st.clip = RectF{2, 2, 5, 6};
    // Reaches far outside the framebuffer on every side.
    r.DrawImage(tex.View(), RectF::FromSize(-4, -4, 16, 16), st);
    r.Flush();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(At(r, x, y), (x >= 2 && x < 5 && y >= 2 && y < 6) ? c_White : c_Black) << x << "," << y;
}

TEST(RasterClip, DrawsThatCannotShowAreDroppedWhenRecorded) {
    const TestTexture tex(4, 4, c_White);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Left uncleared, so the raster is transparent and the count against c_Clear further down
    // finds just what the last draw painted.
    Raster r(8, 8);
    DrawState faded;
    faded.alpha = 0.0f;
    DrawState clearColour;
    clearColour.color.a = 0.0f;
    DrawState zeroAlphaEffect;
    zeroAlphaEffect.effects.alpha = 0.0f;
    DrawState clippedAway;
    clippedAway.clip = RectF{0, 0, 8, 2};
    const DrawState plain;

    r.DrawImage(tex.View(), RectF::FromSize(8, 0, 4, 4), plain);     // right of the screen
    r.DrawImage(tex.View(), RectF::FromSize(0, -4, 4, 4), plain);    // below
    r.DrawImage(tex.View(), RectF::FromSize(-4.4f, 0, 4, 4), plain); // left, no pixel centre inside
    r.DrawImage(tex.View(), RectF::FromSize(0, 0, 4, 4), faded);
    r.DrawImage(tex.View(), RectF::FromSize(0, 0, 4, 4), clearColour);
    r.DrawImage(tex.View(), RectF::FromSize(0, 0, 4, 4), zeroAlphaEffect);
    // The image starts at row 4, above the clip, which ends at row 2: each is on screen, but they
    // do not overlap.
    r.DrawImage(tex.View(), RectF::FromSize(0, 4, 4, 4), clippedAway);
    r.DrawImage(PixelView{}, RectF::FromSize(0, 0, 4, 4), plain);
    // Comparisons with NaN are false, so a check that drops a rect only when it is found to lie
    // outside would let this one through.
    r.DrawImage(tex.View(), {nan, 0, 4, 4}, plain);
    r.DrawRect(RectF::FromSize(2, 2, 0, 4), plain);
    r.DrawSliced(tex.View(), tex.Full(), {1, 1, 1, 1}, RectF::FromSize(20, 20, 4, 4), plain);
    r.DrawTiled(tex.View(), tex.Full(), RectF::FromSize(0, 9, 4, 4), plain);
    r.DrawLayer(tex.View(), tex.Full(), RectF::FromSize(0, 0, 4, 4), faded, LayerColours::Tint);
    // Read before any Flush, which shows that the draws were refused while being recorded. Each of
    // the 13 calls above adds one to the skipped count, whatever kind of draw it is.
    EXPECT_EQ(r.PendingDraws(), 0u);
    EXPECT_EQ(r.FrameStats().skipped, 13);
    EXPECT_EQ(r.FrameStats().recorded, 0);

    r.DrawImage(tex.View(), RectF::FromSize(6, 6, 4, 4), plain); // partly on screen
    EXPECT_EQ(r.PendingDraws(), 1u);
    r.Flush();
    // The image covers 6 to 10 both ways, of which 2 x 2 pixels are on the raster.
    EXPECT_EQ(CountNot(r, c_Clear), 4);
    EXPECT_EQ(At(r, 7, 7), c_White);
}

TEST(RasterClip, DrawsCoveredByALaterOpaqueDrawAreLeftOut) {
    const TestTexture opaque(4, 4, c_Green), translucent(4, 4, {0, 0, 255, 128});
    Raster r = BlackRaster(8, 8);
    // BlackRaster has already cleared and flushed, so the statistics are reset to count the draws
    // below alone.
    r.ResetStats();
    r.DrawImage(translucent.View(), RectF::FromSize(1, 1, 3, 3), DrawState{}); // inside the opaque one
    r.DrawImage(translucent.View(), RectF::FromSize(3, 3, 3, 3), DrawState{}); // sticks out
    r.DrawImage(opaque.View(true), RectF::FromSize(0, 0, 4, 4), DrawState{});
    DrawState faded;
    faded.alpha = 0.5f;
    r.DrawImage(opaque.View(true), RectF::FromSize(4, 4, 4, 4), DrawState{}); // would hide nothing: later
    r.DrawImage(translucent.View(), RectF::FromSize(4, 4, 2, 2), DrawState{});
    r.DrawImage(opaque.View(true), RectF::FromSize(4, 4, 4, 4), faded); // translucent: hides nothing
    r.Flush();
    // Only the first draw lies wholly under a later opaque one. The second spans 3 to 6 and
    // reaches out of both opaque squares, and the small one at (4, 4) is covered afterwards only
    // by the faded draw, which lets it show through.
    EXPECT_EQ(r.FrameStats().hidden, 1);
    EXPECT_EQ(At(r, 1, 1), c_Green);
    // Blue at alpha 128 over green gives (0, 127, 128). Green at half alpha on top gives (255 *
    // 128 + 127 * 127) / 255 = 191 for green and 128 * 127 / 255 = 64 for blue.
    EXPECT_EQ(At(r, 4, 4), (Rgba{0, 191, 64, 255})); // blue over green, then green at half alpha
    EXPECT_EQ(At(r, 5, 3), (Rgba{0, 0, 128, 255}));  // the part that stuck out shows
}

TEST(RasterLayer, TintShowsPaintedPixelsInOneColourOwnKeepsGradeColours) {
    TestTexture layer(4, 1);
    layer.Set(0, 0, c_Blue);
    layer.Set(1, 0, c_Red);
    layer.Set(2, 0, {255, 0, 0, 128});
    const Rgba ink{255, 255, 0, 255};
    {
        Raster r = BlackRaster(4, 1);
        DrawState st;
        st.color = {1, 1, 0, 1};
        // The layer gives only its alpha and the state gives the colour, so blue and red texels
        // both come out as ink. The half-transparent one blends to 255 * 128 / 255 = 128 over
        // black.
        r.DrawLayer(layer.View(), layer.Full(), layer.Full(), st, LayerColours::Tint);
        r.Flush();
        EXPECT_EQ(At(r, 0, 0), ink);
        EXPECT_EQ(At(r, 1, 0), ink);
        EXPECT_EQ(At(r, 2, 0), (Rgba{128, 128, 0, 255}));
        // Texel 3 was never set and keeps the texture's transparent fill, so nothing is painted
        // there.
        EXPECT_EQ(At(r, 3, 0), c_Black);
    }
    {
        Raster r = BlackRaster(4, 1);
        r.DrawLayer(layer.View(), layer.Full(), layer.Full(), DrawState{}, LayerColours::Own);
        r.Flush();
        EXPECT_EQ(At(r, 0, 0), c_Blue);
        EXPECT_EQ(At(r, 1, 0), c_Red);
        EXPECT_EQ(At(r, 2, 0), (Rgba{128, 0, 0, 255}));
        EXPECT_EQ(At(r, 3, 0), c_Black);
    }
}

TEST(RasterParticles, EachParticleIsASpriteCentredOnItsPosition) {
    const TestTexture dot(2, 2, c_White);
    const RasterParticle particles[] = {
        {3.0f, 3.0f, 2.0f, {1, 0, 0, 1}},
        {7.0f, 1.0f, 2.0f, {0, 1, 0, 1}},
        {30.0f, 30.0f, 2.0f, {0, 0, 1, 1}}, // off screen
    };
    Raster r = BlackRaster(8, 8);
    DrawState st;
    st.color = {1, 1, 1, 1};
    r.DrawParticles(dot.View(), dot.Full(), particles, st);
    // Each particle is recorded as a draw of its own, and the one at (30, 30) is dropped at once.
    // The others cover 2 x 2 pixels each, from centre - 1 to centre + 1, which makes the 8
    // coloured pixels counted below.
    EXPECT_EQ(r.PendingDraws(), 2u);
    r.Flush();
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            EXPECT_EQ(At(r, x, y), c_Red) << x << "," << y;
    EXPECT_EQ(At(r, 6, 0), c_Green);
    EXPECT_EQ(At(r, 7, 1), c_Green);
    EXPECT_EQ(CountNot(r, c_Black), 8);

    // Without a texture particles are soft dots: brightest in the middle, nothing at the corners.
    Raster soft = BlackRaster(16, 16);
    const RasterParticle one[] = {{8.0f, 8.0f, 16.0f, {1, 1, 1, 1}}};
    soft.DrawParticles(PixelView{}, RectF{}, one, st);
    soft.Flush();
    // The centre of pixel (8, 8) is about 0.7 pixels from the middle of the dot, so it may be a
    // little below full white. The corner pixel is about 10.6 away, beyond the radius of 8.
    EXPECT_GT(At(soft, 8, 8)[0], 200);
    EXPECT_EQ(At(soft, 0, 0), c_Black);
}

TEST(RasterBands, BandedFlushMatchesWholeFrameFlush) {
    // A mixed scene with scaling, tiling, stencil and text, drawn with every band height.
    TestTexture pattern(5, 3);
    // Alpha runs from 100 to 220, so the pattern is never opaque and earlier draws stay visible
    // through later ones, where a mistake in them would show.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            pattern.Set(x, y, {uint8_t(x * 50), uint8_t(y * 90), 120, uint8_t(100 + x * 30)});
    TestTexture shape(4, 4);
    shape.Set(1, 1, c_White);
    shape.Set(2, 2, c_White);
    shape.Set(1, 2, c_White);
    // Shared by the rasters so that they record the same scene. Order matters inside: the stencil
    // is cleared, then the mask is drawn, and only then the rectangle whose stencil test depends
    // on it.
    const auto draw = [&](Raster& r) {
        r.Clear({0.1f, 0.2f, 0.3f, 1});
        r.ClearStencil();
        DrawState st;
        r.DrawImage(pattern.View(), RectF::FromSize(1.3f, 2.7f, 30.5f, 40.2f), st);
        r.DrawTiled(pattern.View(), pattern.Full(), RectF::FromSize(5, 5, 25, 30), st, {0.25f, -0.5f}, 1.5f);
        r.DrawMask(shape.View(), shape.Full(), RectF::FromSize(4, 10, 24, 24), st);
        DrawState outside;
        outside.color = {0, 0, 0, 0.6f};
        outside.effects.stencilComp = StencilComp::NotEqual;
        r.DrawRect(RectF::FromSize(0, 0, 32, 48), outside);
        DrawState dissolve;
        dissolve.effects.uncover = 0.4f;
        r.DrawSliced(pattern.View(), pattern.Full(), {1, 1, 1, 1}, RectF::FromSize(2, 30, 20, 15), dissolve);
        // If there is no default font the text is left out of each raster alike, and the
        // comparison still holds.
        if (auto font = Font::Default()) r.DrawText(*font, "Ab", 12, RectF::FromSize(0, 20, 32, 16), st);
        r.DrawFilled(pattern.View(), pattern.Full(), RectF::FromSize(10, 0, 20, 20), st,
                     {FillMethod::Radial360, 0.6f, 3, false});
    };
    Raster whole(32, 48);
    whole.SetBandHeight(0);
    draw(whole);
    whole.Flush();
    // The frame has 48 rows: 3 and 16 divide it evenly, 7 leaves a last band of 6 rows, 1 makes
    // each row its own band, and 100 is taller than the frame.
    for (int band : {1, 3, 7, 16, 100}) {
        Raster banded(32, 48);
        banded.SetBandHeight(band);
        draw(banded);
        banded.Flush();
        // Equality is exact, because a band must sample by the row's place in the frame and not in
        // the band; otherwise the scaled and offset draws would show seams.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(At(banded, x, y), At(whole, x, y)) << x << "," << y << " band " << band;
    }
}
