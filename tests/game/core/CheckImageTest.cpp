/*
 * Tests how a CheckImage splits its control picture into shape and background, grades paint
 * against it, turns the counts into a score and reveals the result. Each test builds a
 * DrawingScene, whose constructor boots the world, then runs frames until the check has prepared
 * itself. Scoring tests mark pixel indices straight on a layer, so the right and wrong counts are
 * exact, and read the score from the callback given to Validate. Preparation has to finish before
 * that: until then the check scores 0 and reports even shape pixels as not right.
 */
#include "core/CheckImage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/core/DrawingScene.h"

using drawing_test::DrawingScene;
using drawing_test::DrawingSceneSetup;
using engine::Color32;

namespace {

// 20 x 10 pixels: the left half (100 pixels) is the shape, the right half (100 pixels) the background.
DrawingSceneSetup HalfShape(float matchIgnore = 0, float mistakesIgnore = 0, int layers = 1) {
    // The tolerances reach the check through the GameConfig that the scene's constructor
    // registers, so they must be set before the scene is built.
    DrawingSceneSetup s;
    s.width = 20;
    s.height = 10;
    s.layers = layers;
    s.matchIgnore = matchIgnore;
    s.mistakesIgnore = mistakesIgnore;
    return s;
}

// Marks `right` shape pixels and `wrong` background pixels on a layer, graded by the check.
void Paint(DrawingScene& scene, ImageToDraw& layer, int right, int wrong) {
    // Both loops fill rows of ten from row 0 up, so neither count may exceed 100: pixel 100 would
    // land in row 10, off the layer.
    std::vector<int> indices;
    for (int i = 0; i < right; ++i)
        indices.push_back(scene.Index(i % 10, i / 10));
    for (int i = 0; i < wrong; ++i)
        indices.push_back(scene.Index(10 + i % 10, i / 10));
    layer.MarkPixelsToChange(indices, scene.check);
}

// Without the reveal the callback has to run before Validate returns. The fallback of -1 lies
// outside the 0 to 1 scores, so a missing call cannot pass for a real result.
float Match(CheckImage& check) {
    std::optional<float> result;
    check.Validate([&](float m) { result = m; }, false);
    EXPECT_TRUE(result.has_value());
    return result.value_or(-1);
}

} // namespace

TEST(DrawingCheck, PreparationPausesAfterPixelZeroAndEvery100000Pixels) {
    DrawingSceneSetup s;
    s.width = s.height = 1024;
    s.controlAlpha = [](int x, int) { return uint8_t(x < 256 ? 255 : 0); };
    DrawingScene scene(s);
    // 1024 x 1024 is 1,048,576 pixels, so the pauses fall after pixel 0 and after 100,000 to
    // 1,000,000: eleven in all. The twelfth frame finishes the rest, and the totals stay 0 until
    // then.
    for (int frame = 1; frame <= 11; ++frame) {
        scene.Idle();
        ASSERT_FALSE(scene.check->IsReady()) << frame;
        ASSERT_EQ(scene.check->TotalImagePixels(), 0);
        ASSERT_EQ(scene.check->TotalTransparentPixels(), 0);
    }
    scene.Idle();
    ASSERT_TRUE(scene.check->IsReady());
    EXPECT_EQ(scene.check->TotalImagePixels(), 256 * 1024);
    EXPECT_EQ(scene.check->TotalTransparentPixels(), 768 * 1024);
    EXPECT_EQ(scene.check->ImageWidth(), 1024);
    EXPECT_EQ(scene.checkTexture->Pixels(), std::vector<Color32>(size_t(1024) * 1024));
}

TEST(DrawingCheck, PreparationWaitsForTheControlPicture) {
    DrawingSceneSetup s;
    s.controlPicture = false;
    DrawingScene scene(s);
    EXPECT_EQ(scene.RunUntilReady(5), 5);
    EXPECT_FALSE(scene.check->IsReady());
    scene.controlImage->SetSprite(scene.controlSprite);
    // A picture under 100,000 pixels has only the pause after pixel 0: one frame reaches it, the
    // next finishes.
    EXPECT_EQ(scene.RunUntilReady(), 2);
    EXPECT_EQ(scene.check->TotalImagePixels(), 16 * 32);
}

TEST(DrawingCheck, ShapeStartsAtAlphaByte26) {
    DrawingSceneSetup s;
    s.width = s.height = 4;
    const uint8_t alphaByColumn[] = {0, 25, 26, 255};
    s.controlAlpha = [&](int x, int) { return alphaByColumn[x]; };
    DrawingScene scene(s);
    EXPECT_FALSE(scene.check->HasPaintedRight(scene.Index(3, 0))); // not prepared yet
    scene.RunUntilReady();
    EXPECT_EQ(scene.check->TotalImagePixels(), 8);
    EXPECT_EQ(scene.check->TotalTransparentPixels(), 8);
    // Nothing is painted yet: for a single index the answer depends on the control picture alone,
    // not on paint.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(scene.check->HasPaintedRight(scene.Index(x, 2)), x >= 2) << x;
    EXPECT_FALSE(scene.check->HasPaintedRight(-1));
    EXPECT_FALSE(scene.check->HasPaintedRight(16));

    // A stroke over the whole picture grades by the same rule.
    scene.canvas->SetBrushSizeMultiplier(0.25f);
    // The pen width is 3 here, so the stamp spans columns and rows -2 to 4 and covers the whole 4
    // x 4 layer.
    scene.Hold(1, 1);
    const ImageToDraw& layer = scene.Layer(0);
    EXPECT_EQ(layer.PixelsRight(), 8);
    EXPECT_EQ(layer.PixelsWrong(), 8);
    EXPECT_EQ(layer.CurrentColors()[size_t(scene.Index(1, 3))], ImageToDraw::c_WrongColour);
    EXPECT_EQ(layer.CurrentColors()[size_t(scene.Index(2, 3))], ImageToDraw::c_RightColour);
}

TEST(DrawingCheck, MatchAddsAndSubtractsTheTolerances) {
    struct Case {
        int right, wrong;
        float matchIgnore, mistakesIgnore, expected;
    };
    // Expected score: right / 100 plus the match tolerance, capped at 1, less the share of wrong
    // pixels above the mistakes tolerance, and not below 0. For 50 right and 6 wrong: 0.5 + 0.1 -
    // (0.06 - 0.05) = 0.59. In the last case a mistakes term would take off 0.5 and leave 0.
    const Case cases[] = {
        {0, 0, 0.1f, 0.05f, 0.1f},  // an empty drawing scores the match tolerance
        {0, 0, 1.5f, 0.0f, 1.0f},   // ... clamped to 1
        {100, 0, 0.0f, 0.0f, 1.0f}, // the whole shape and nothing else
        {50, 5, 0.1f, 0.05f, 0.6f}, // mistakes up to the tolerance cost nothing
        {50, 6, 0.1f, 0.05f, 0.59f},
        {95, 10, 0.1f, 0.0f, 0.9f}, // the match term is capped at 1 before the mistakes are taken off
        {10, 100, 0.0f, 0.0f, 0.0f},
        {50, 0, 0.0f, -0.5f, 0.5f}, // no wrong pixel: no mistakes term at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("right " + std::to_string(c.right) + ", wrong " + std::to_string(c.wrong));
        DrawingScene scene(HalfShape(c.matchIgnore, c.mistakesIgnore));
        scene.RunUntilReady();
        Paint(scene, scene.Layer(0), c.right, c.wrong);
        EXPECT_NEAR(Match(*scene.check), c.expected, 1e-6f);
    }
}

TEST(DrawingCheck, OnlyTheLastLayerIsScored) {
    DrawingScene scene(HalfShape(0.1f, 0, 2));
    scene.RunUntilReady();
    Paint(scene, scene.Layer(0), 100, 0);
    EXPECT_NEAR(Match(*scene.check), 0.1f, 1e-6f);
    Paint(scene, scene.Layer(1), 40, 0);
    // 40 of 100 shape pixels plus the 0.1 tolerance; the full shape on layer 0 adds nothing.
    EXPECT_NEAR(Match(*scene.check), 0.5f, 1e-6f);
}

TEST(DrawingCheck, NoShapePixelsScoreZeroQuietly) {
    DrawingSceneSetup s = HalfShape(0.5f);
    s.controlAlpha = [](int, int) { return uint8_t(0); };
    DrawingScene scene(s);
    engine::LogCapture log;
    EXPECT_EQ(Match(*scene.check), 0.0f); // not prepared yet
    scene.RunUntilReady();
    Paint(scene, scene.Layer(0), 0, 10);
    // The 0.5 match tolerance is not granted when there is no shape to match, unlike for an empty
    // drawing over a real shape.
    EXPECT_EQ(Match(*scene.check), 0.0f);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(DrawingCheck, GroupHitNeedsMoreThan30PercentOfItsShapePixelsPainted) {
    DrawingScene scene(HalfShape());
    scene.RunUntilReady();
    const int painted = scene.Index(0, 0), paintedWrong = scene.Index(15, 0);
    scene.Layer(0).MarkPixelsToChange({painted, paintedWrong}, scene.check);
    const int a = scene.Index(1, 0), b = scene.Index(2, 0), c = scene.Index(3, 0);
    const int n = 200;
    struct Case {
        std::vector<int> indices;
        bool hit;
    };
    // Background and off-layer indices drop out of both counts, so only shape pixels set the
    // share: 1 of 3 is 33%, 1 of 4 is 25%.
    const Case cases[] = {
        {{}, false},
        {{paintedWrong, scene.Index(16, 0)}, false}, // background only, painted or not
        {{-1, n, n + 5}, false},                     // off the layer
        {{painted, a, b}, true},                     // 1 of 3
        {{painted, a, b, c}, false},                 // 1 of 4
        {{painted, paintedWrong, -1}, true},         // every shape pixel of the list is painted
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(scene.check->HasPaintedRight(cases[i].indices), cases[i].hit) << "case " << i;
}

TEST(DrawingCheck, RevealShowsThePaintInPaintingOrderOverTwoSeconds) {
    // Frames of 0.25 s: the reveal's first step runs inside Validate, the callback comes 8 frames later.
    struct Case {
        int painted;
        std::vector<int> shownPerStep; // pixels shown after Validate, then after each frame
    };
    // The counts for 3 pixels fit a limit that grows by 3 x 0.25 / 2 = 0.375 per step, rounded up:
    // 0.375 and 0.75 show one pixel, 1.125 shows two, 2.25 shows three.
    const Case cases[] = {
        {1, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {3, {1, 1, 2, 2, 2, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("painted " + std::to_string(c.painted));
        DrawingScene scene(HalfShape(0.5f));
        scene.RunUntilReady();
        const std::vector<int> order =
            std::vector<int>{scene.Index(15, 3), scene.Index(1, 1), scene.Index(2, 9)}; // red, blue, blue
        scene.Layer(0).MarkPixelsToChange(std::vector<int>(order.begin(), order.begin() + c.painted),
                                          scene.check);
        engine::Texture& target = *scene.checkTexture;
        // Read before Validate, because the step that runs inside it already uploads once.
        const uint64_t version = target.Version();

        std::optional<float> result;
        int steps = 0;
        scene.check->Validate([&](float m) { result = m; }, true);
        for (size_t step = 0; step < c.shownPerStep.size(); ++step) {
            if (step > 0) scene.Idle();
            ++steps;
            int shown = 0;
            for (int i = 0; i < c.painted; ++i) {
                const Color32 pixel = target.Pixels()[size_t(order[size_t(i)])];
                if (pixel.a == 0) continue;
                ++shown;
                EXPECT_EQ(pixel, scene.Layer(0).CurrentColors()[size_t(order[size_t(i)])]);
            }
            EXPECT_EQ(shown, c.shownPerStep[step]) << "step " << step;
            EXPECT_EQ(result.has_value(), step == 8) << "step " << step;
            // The upload happens even on steps that show no new pixel, the last one included.
            EXPECT_EQ(target.Version(), version + steps) << "one upload per step";
        }
        // One painted pixel gives 0.5 - 0.01 = 0.49; three give 0.5 + 0.02 - 0.01 = 0.51.
        EXPECT_NEAR(result.value_or(-1), 0.5f + float(c.painted - 2) / 100,
                    1e-6f); // one wrong pixel, the rest right
        // Only the painted pixels were revealed.
        int visible = 0;
        for (const Color32& p : target.Pixels())
            visible += p.a != 0;
        EXPECT_EQ(visible, c.painted);
    }
}

TEST(DrawingCheck, RevealOfAnEmptyDrawingCallsBackAtOnce) {
    DrawingScene scene(HalfShape(0.25f));
    scene.RunUntilReady();
    const uint64_t version = scene.checkTexture->Version();
    std::optional<float> result;
    scene.check->Validate([&](float m) { result = m; }, true);
    // No frame has run since Validate, so with nothing to reveal the two seconds are skipped and
    // the texture is not uploaded.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 0.25f);
    EXPECT_EQ(scene.checkTexture->Version(), version);
    // Calling an empty std::function throws, so Validate has to test the callback first.
    scene.check->Validate({}, true); // no callback: nothing to call
}
