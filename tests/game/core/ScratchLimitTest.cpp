/*
 * Plays whole rounds through the scene and checks how painted pixels use up a limited amount of
 * ink. The limit is a share of the shape's pixels, turned into a whole maximum once the scene is
 * ready; every later application updates the ink bar and may end the round. The last test covers a
 * separate event that fires once when a share of the layer area is painted. Listeners and preset
 * bar values are put in place before the frames they must observe.
 */
#include "core/ScratchLimit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/DrawableImageChecker.h"
#include "engine/Log.h"
#include "game/core/DrawingScene.h"

using drawing_test::DrawingScene;
using drawing_test::DrawingSceneSetup;

namespace {

// A round on 32 x 32 pixels whose shape (the left half) has 512 pixels, with an ink limit.
DrawingSceneSetup Round(float scratchLimit, int layers = 1) {
    // The controller is needed because the tests listen to its OnGameEnded event. The scratch
    // limit is a factor on the shape's pixels, so 1.0 would mean 512 pixels of ink.
    DrawingSceneSetup s;
    s.layers = layers;
    s.controller = true;
    s.scratchLimit = scratchLimit;
    s.scratchLimitComponent = true;
    return s;
}

} // namespace

TEST(DrawingInk, WithoutAWholePixelOfInkTheLimitStaysIdle) {
    struct Case {
        float limit;
        bool displayShown;
        int maximum;
    };
    // The maximum is the limit times 512, cut to an int: -1 gives -512, and 0.001 gives 0.512, so
    // 0. The display follows the limit itself, not the maximum, which is why 0.001 shows it
    // although there is no whole pixel of ink.
    for (const Case& c : {Case{0.0f, false, 0}, Case{-1.0f, false, -512}, Case{0.001f, true, 0}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        engine::LogCapture log;
        DrawingScene scene(Round(c.limit));
        int ended = 0;
        scene.controller->OnGameEnded.Add([&] { ++ended; });
        // A recognisable value, neither full nor empty: if it is still there at the end, an idle
        // limit never wrote to the bar.
        scene.inkBar->SetFillAmount(0.5f);
        scene.RunUntilReady();
        scene.Idle();
        EXPECT_EQ(scene.inkDisplay->ActiveSelf(), c.displayShown);
        EXPECT_EQ(scene.scratchLimit->MaximumScratchPixels(), c.maximum);
        EXPECT_TRUE(
            log.Contains("Total Image Pixels: 512 | Total Scratch Pixels: " + std::to_string(c.maximum)));
        // The presses at x = 4, 12, 20 and 28 together reach all 32 columns. That paints 800
        // pixels, more than the whole shape of 512, and still must not end the round.
        for (int i = 0; i < 4; ++i) {
            scene.Hold(4 + 8 * i, 16);
            scene.Release();
        }
        EXPECT_EQ(scene.canvas->PixelsPainted(), 32 * 25); // four overlapping stamps cover 25 whole rows
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(scene.inkBar->FillAmount(), 0.5f);
    }
}

TEST(DrawingInk, ALimitNoCanvasCouldReachStaysAnInt) {
    struct Case {
        float limit;
        int maximum;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Multiplying 3e38 by 512 overflows a float to infinity, and converting infinity or NaN to int
    // is undefined in C++. The maximum must therefore be clamped to the ends of the int range,
    // with NaN giving 0.
    for (const Case& c :
         {Case{3e38f, INT_MAX}, Case{inf, INT_MAX}, Case{-3e38f, INT_MIN}, Case{std::nanf(""), 0}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        engine::LogCapture log;
        DrawingScene scene(Round(c.limit));
        int ended = 0;
        scene.controller->OnGameEnded.Add([&] { ++ended; });
        scene.RunUntilReady();
        scene.Idle();
        EXPECT_EQ(scene.scratchLimit->MaximumScratchPixels(), c.maximum);
        EXPECT_TRUE(
            log.Contains("Total Image Pixels: 512 | Total Scratch Pixels: " + std::to_string(c.maximum)));
        scene.Hold(16, 16);
        scene.Release();
        EXPECT_EQ(ended, 0);
    }
}

TEST(DrawingInk, TheApplicationThatUsesTheInkUpIsPaintedInFullAndEndsTheRound) {
    // 30 / 512 of the shape: 30 pixels of ink; stamps of 3 x 3 pixels on either layer count.
    engine::LogCapture log;
    // Dividing by 512, a power of two, is exact in a float, so multiplying back gives 30 and not
    // 29.
    DrawingScene scene(Round(30.0f / 512.0f, 2));
    int ended = 0;
    scene.controller->OnGameEnded.Add([&] { ++ended; });
    scene.RunUntilReady();
    scene.Idle();
    ASSERT_EQ(scene.scratchLimit->MaximumScratchPixels(), 30);
    EXPECT_TRUE(scene.inkDisplay->ActiveSelf());
    EXPECT_TRUE(log.Contains("Total Image Pixels: 512 | Total Scratch Pixels: 30"));
    scene.canvas->SetBrushSizeMultiplier(0.1f); // Pen_Width 1

    scene.Hold(5, 5); // layer 0: 9 pixels
    EXPECT_FLOAT_EQ(scene.inkBar->FillAmount(), 1.0f - 9.0f / 30.0f);
    // Overwriting the bar shows that an application which adds no pixels still writes the fill
    // again, from the unchanged total of 9.
    scene.inkBar->SetFillAmount(0.123f);
    scene.Frame(true, scene.Screen(5.7f, 5.5f)); // the same pixels again: nothing new
    EXPECT_FLOAT_EQ(scene.inkBar->FillAmount(), 1.0f - 9.0f / 30.0f);
    scene.Release();

    // A new press is needed here: the frame above stayed within one held stroke and kept to its
    // layer, while this press finds layer 0 already painted and picks layer 1.
    scene.Frame(true, scene.Screen(5.2f, 5.5f)); // over layer 0's paint: layer 1
    ASSERT_EQ(scene.canvas->ImageToDrawIndex(), 1);
    scene.Release();
    scene.Hold(20, 20);
    scene.Release();
    // Three stamps of 9 pixels leave 3 of the 30 pixels of ink, so the round is still running.
    EXPECT_EQ(scene.canvas->PixelsPainted(), 27);
    EXPECT_EQ(ended, 0);

    // Only 3 pixels of ink are left, yet all 9 of the stamp are painted: the limit is compared
    // after the application and does not cut it short.
    scene.Frame(true, scene.Screen(20.7f, 20.5f)); // layer 1 again: 36 pixels, past the limit
    EXPECT_EQ(scene.canvas->PixelsPainted(), 36);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(scene.canvas->IsCanvasEnabled());
    // The fill stops at 0, where 1 - 36 / 30 would give -0.2.
    EXPECT_EQ(scene.inkBar->FillAmount(), 0.0f);
    scene.Release();
    scene.Hold(28, 28); // the canvas is off
    EXPECT_EQ(scene.canvas->PixelsPainted(), 36);
    EXPECT_EQ(ended, 1);
}

TEST(DrawingInk, PaintedEnoughFiresOnceAtItsShareOfTheArea) {
    // Two 8 x 8 layers; one full-size stamp paints a whole layer.
    struct Case {
        float share;
        bool prepainted;
        std::vector<int> firedAfterPress; // fired count after each press
    };
    // The share is measured in layers of 64 pixels. A share of 2 needs 128 pixels, reached by the
    // second press when layer 1 is filled; 2.5 would need 160, but both layers together have only
    // 128. A third press must not fire the event again.
    const Case cases[] = {
        {0.0f, true, {1, 1, 1}}, // the first application fires although it paints nothing
        {2.0f, false, {0, 1, 1}},
        {2.5f, false, {0, 0, 0}}, // more than the number of layers: never
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("share " + std::to_string(c.share));
        DrawingSceneSetup s;
        s.width = s.height = 8;
        s.layers = 2;
        s.check = false;
        s.paintedEnoughShare = c.share;
        if (c.prepainted) {
            // Without this the scene could clear the supplied pixels at the start, and the first
            // press would then paint something new.
            s.resetCanvasOnPlay = false;
            s.layerPixels.assign(2, DrawingScene::Filled(8, 8, {1, 1, 1, 255}));
        }
        DrawingScene scene(s);
        int fired = 0;
        scene.paintedEnough->OnPaintedEnough.Add([&] { ++fired; });
        for (size_t press = 0; press < c.firedAfterPress.size(); ++press) {
            // The position shifts by one pixel per press, but the stamp is large enough to cover
            // all 8 x 8 pixels from each of them.
            scene.Hold(int(press) + 2, 4);
            scene.Release();
            EXPECT_EQ(fired, c.firedAfterPress[press]) << "press " << press;
        }
    }
}
