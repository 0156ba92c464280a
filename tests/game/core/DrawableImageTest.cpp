#include "core/DrawableImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/DrawingScene.h"

using drawing_test::DrawingScene;
using drawing_test::DrawingSceneSetup;
using engine::Color32;
using engine::Vec2;

namespace {

constexpr Color32 c_Paint{9, 9, 9, 255};

// Counts the events the canvas raises, in order.
struct EventLog {
    std::vector<std::string> lines;
    explicit EventLog(DrawableImage& canvas) {
        canvas.OnScratch.Add([this] { lines.push_back("scratch"); });
        canvas.OnFirstScratch.Add([this] { lines.push_back("first"); });
        canvas.OnLayerChanged.Add([this](int i) { lines.push_back("layer " + std::to_string(i)); });
    }
};

bool Painted(const ImageToDraw& layer, int index) {
    return layer.CurrentColors()[size_t(index)].a != 0;
}

// A setup whose layers are painted in full up to (not including) layer `paintedBelow`.
DrawingSceneSetup LayersPaintedBelow(int layers, int paintedBelow) {
    DrawingSceneSetup s;
    s.layers = layers;
    s.resetCanvasOnPlay = false;
    for (int i = 0; i < paintedBelow; ++i)
        s.layerPixels.push_back(DrawingScene::Filled(s.width, s.height, c_Paint));
    return s;
}

} // namespace

TEST(DrawingCanvas, PressPicksTheLowestLayerUnpaintedUnderTheFinger) {
    struct Case {
        int layers, paintedBelow, expectedLayer;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {1, 0, 0, {"layer 0", "scratch", "first"}},
        {3, 0, 0, {"layer 0", "scratch", "first"}},
        {3, 1, 1, {"layer 1", "scratch", "first"}},
        {3, 2, 2, {"layer 2", "scratch", "first"}},
        // Everything painted: the last layer stays current, no layer event, and the brush still runs.
        {3, 3, 2, {"scratch", "first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("layers " + std::to_string(c.layers) + ", painted below " +
                     std::to_string(c.paintedBelow));
        DrawingScene scene(LayersPaintedBelow(c.layers, c.paintedBelow));
        scene.RunUntilReady();
        EventLog log(*scene.canvas);
        scene.Hold(5, 5);
        EXPECT_EQ(scene.canvas->ImageToDrawIndex(), c.expectedLayer);
        EXPECT_EQ(log.lines, c.events);
    }
}

TEST(DrawingCanvas, PressOffTheLayerKeepsTheLastLayerAndRunsNoBrush) {
    DrawingScene scene(LayersPaintedBelow(2, 0));
    scene.RunUntilReady();
    EventLog log(*scene.canvas);
    scene.Hold(5, 40); // above the picture, inside the element's band
    EXPECT_EQ(scene.canvas->ImageToDrawIndex(), 1);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(scene.canvas->PixelsPainted(), 0);
}

TEST(DrawingCanvas, HigherLayerOnlyTakesPaintOverLowerPaint) {
    // Layer 0 holds paint on its left half only.
    DrawingSceneSetup s;
    s.layers = 2;
    s.resetCanvasOnPlay = false;
    std::vector<Color32> half(size_t(s.width) * s.height);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width / 2; ++x)
            half[size_t(x + y * s.width)] = c_Paint;
    s.layerPixels = {half};
    DrawingScene scene(s);
    scene.RunUntilReady();
    scene.canvas->SetBrushSizeMultiplier(0.25f); // Pen_Width 3
    scene.Hold(10, 16);                          // on layer 0's paint: layer 1 is picked
    ASSERT_EQ(scene.canvas->ImageToDrawIndex(), 1);
    scene.Hold(25, 16); // the stroke crosses into the unpainted half

    const ImageToDraw& upper = scene.Layer(1);
    int paintedRight = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (Painted(upper, scene.Index(x, y)) && x >= s.width / 2) ++paintedRight;
    EXPECT_EQ(paintedRight, 0);
    EXPECT_TRUE(Painted(upper, scene.Index(15, 16)));
    EXPECT_EQ(upper.PixelsPainted(), (16 - 7) * 7); // columns 7..15 of rows 13..19
    EXPECT_EQ(scene.Layer(0).PixelsPainted(), 0);
}

TEST(DrawingCanvas, StampListsColumnsLeftToRightEachBottomUp) {
    DrawingScene scene(DrawingSceneSetup{});
    scene.RunUntilReady();
    const int w = 32;
    DrawableImage& canvas = *scene.canvas;

    canvas.MarkPixelsToColour({5.9f, 5.2f}, 1);
    EXPECT_EQ(canvas.LastPixelsColored(),
              (std::vector<int>{4 + 4 * w, 4 + 5 * w, 4 + 6 * w, 5 + 4 * w, 5 + 5 * w, 5 + 6 * w, 6 + 4 * w,
                                6 + 5 * w, 6 + 6 * w}));
    EXPECT_EQ(scene.Layer(0).PixelsPaintedArray(), canvas.LastPixelsColored());

    // Already painted pixels are left out; the column left of the layer is skipped rather than wrapped into
    // the row below, and rows below the layer fall outside the array.
    canvas.MarkPixelsToColour({5.0f, 5.0f}, 1);
    EXPECT_TRUE(canvas.LastPixelsColored().empty());
    canvas.MarkPixelsToColour({0.0f, 10.0f}, 1);
    EXPECT_EQ(canvas.LastPixelsColored(),
              (std::vector<int>{9 * w, 10 * w, 11 * w, 1 + 9 * w, 1 + 10 * w, 1 + 11 * w}));
    canvas.MarkPixelsToColour({31.0f, 0.0f}, 1);
    EXPECT_EQ(canvas.LastPixelsColored(), (std::vector<int>{30, 30 + w, 31, 31 + w}));
}

TEST(DrawingCanvas, SegmentStampCountsAccumulateInSinglePrecision) {
    // Single-pixel stamps along a row, half a pixel in, so every stamp takes its own pixel.
    struct Case {
        float distance;
        int stamps;
    };
    const Case cases[] = {{0, 1},   {0.5f, 1}, {1, 2},   {2, 3},   {5, 6},   {10, 10},
                          {13, 14}, {30, 30},  {39, 40}, {40, 41}, {41, 41}, {100, 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.distance));
        DrawingSceneSetup s;
        s.width = 128;
        s.height = 4;
        s.check = false;
        DrawingScene scene(s);
        scene.canvas->ColourBetween({10.5f, 1.5f}, {10.5f + c.distance, 1.5f}, 0);
        EXPECT_EQ(scene.canvas->PixelsPainted(), c.stamps);
    }
}

TEST(DrawingCanvas, DragPaintsSegmentsAndStopsAtTheEdge) {
    DrawingSceneSetup s;
    s.check = false;
    DrawingScene scene(s);
    scene.canvas->SetBrushSizeMultiplier(0);
    EventLog log(*scene.canvas);

    scene.Hold(5, 5); // the press frame paints one stamp
    EXPECT_EQ(scene.canvas->PixelsPainted(), 1);
    scene.Hold(5, 45); // off the picture: no brush
    EXPECT_EQ(scene.canvas->PixelsPainted(), 1);
    scene.Hold(25, 5); // back: a segment from the last painted point, 20 pixels long
    EXPECT_EQ(scene.canvas->PixelsPainted(), 20);
    for (int x = 5; x < 25; ++x)
        EXPECT_TRUE(Painted(scene.Layer(0), scene.Index(x, 5))) << x;
    EXPECT_EQ(log.lines, (std::vector<std::string>{"layer 0", "scratch", "first", "scratch"}));

    // The same position again, also across a release and a new press, runs no brush.
    scene.Hold(25, 5);
    scene.Release();
    scene.Hold(25, 5);
    EXPECT_EQ(log.lines.size(), 5u); // only the new press's layer event
    scene.Frame(true, scene.Screen(25.5f + 0.000004f, 5.5f));
    EXPECT_EQ(log.lines.size(), 5u);
    scene.Hold(26, 5);
    EXPECT_EQ(log.lines.back(), "scratch");
}

TEST(DrawingCanvas, ApplicationAtPixelOriginLeavesNoDragBehind) {
    struct Case {
        Vec2 first;
        bool segment;
    };
    for (const Case& c : {Case{{0, 0}, false}, Case{{1, 0}, true}}) {
        DrawingSceneSetup s;
        s.check = false;
        DrawingScene scene(s);
        scene.canvas->SetBrushSizeMultiplier(0);
        scene.Frame(true, scene.Screen(c.first.x, c.first.y));
        scene.Frame(true, scene.Screen(20.5f, 0.5f));
        // Pixel 10 of the bottom row lies between the two points.
        EXPECT_EQ(Painted(scene.Layer(0), 10), c.segment) << c.first.x;
    }
}

TEST(DrawingCanvas, BrushSizeFollowsTheMultiplier) {
    struct Case {
        float multiplier;
        int penWidth, stampPixels;
    };
    for (const Case& c : {Case{1, 12, 625}, Case{0.75f, 9, 361}, Case{0, 0, 1}}) {
        DrawingSceneSetup s;
        s.width = s.height = 64;
        s.check = false;
        DrawingScene scene(s);
        scene.canvas->SetBrushSizeMultiplier(c.multiplier);
        EXPECT_EQ(scene.canvas->Pen_Width(), c.penWidth);
        scene.Hold(32, 32);
        EXPECT_EQ(scene.canvas->PixelsPainted(), c.stampPixels) << c.multiplier;
    }
}

TEST(DrawingCanvas, WorkingCopyKeepsOldPaintUntilTheLayerIsPaintedOn) {
    // Layer 0's texture holds paint on its left half when the canvas is created; the creation clears it.
    DrawingSceneSetup s;
    s.layers = 2;
    std::vector<Color32> half(size_t(s.width) * s.height);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width / 2; ++x)
            half[size_t(x + y * s.width)] = c_Paint;
    s.layerPixels = {half};
    DrawingScene scene(s);
    scene.RunUntilReady();
    EXPECT_EQ(scene.LayerTexturePixels(0)[0].a, 0);
    EXPECT_TRUE(Painted(scene.Layer(0), 0));

    scene.canvas->SetBrushSizeMultiplier(0);
    scene.Hold(5, 5); // the old paint still counts: the press picks layer 1, and the stamp is allowed there
    EXPECT_EQ(scene.canvas->ImageToDrawIndex(), 1);
    EXPECT_TRUE(Painted(scene.Layer(1), scene.Index(5, 5)));
    scene.Release();

    // Painting on layer 0 refreshes its working copy from the cleared texture.
    scene.Hold(20, 20);
    ASSERT_EQ(scene.canvas->ImageToDrawIndex(), 0);
    EXPECT_FALSE(Painted(scene.Layer(0), scene.Index(5, 5)));
    EXPECT_TRUE(Painted(scene.Layer(0), scene.Index(20, 20)));
    EXPECT_EQ(scene.Layer(0).CurrentColors(), scene.LayerTexturePixels(0));
}

TEST(DrawingCanvas, SmallerCanvasWrapsRowsButPaintsOnlyOnTheLayer) {
    DrawingSceneSetup s;
    s.smaller = true;
    s.check = false;
    DrawingScene scene(s);
    scene.canvas->SetBrushSizeMultiplier(0.25f); // Pen_Width 3
    EventLog log(*scene.canvas);

    scene.Hold(33, 16); // two pixels right of the picture
    EXPECT_EQ(log.lines, (std::vector<std::string>{"layer 0", "scratch", "first"}));
    EXPECT_EQ(scene.canvas->PixelsPainted(), 2 * 7); // columns 30 and 31
    for (int index : scene.Layer(0).PixelsPaintedArray())
        EXPECT_GE(index % 32, 30);
    scene.Release();

    scene.Hold(-4, 16); // maps to -3.5, truncated toward zero to column -3
    EXPECT_EQ(scene.canvas->PixelsPainted(), 2 * 7 + 1 * 7); // column 0 only
    scene.Release();

    scene.Hold(16, 32); // above the picture: off the layer
    EXPECT_EQ(scene.canvas->PixelsPainted(), 21);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "scratch"), 2);
}

TEST(DrawingCanvas, TakesNoInputWhileOffOrBeforeTheCheckIsReady) {
    DrawingScene scene(DrawingSceneSetup{});
    EventLog log(*scene.canvas);
    scene.Hold(5, 5); // the check has not prepared yet
    EXPECT_FALSE(scene.check->IsReady());
    scene.Release();
    scene.RunUntilReady();
    scene.canvas->SetCanvasEnabled(false);
    scene.Hold(5, 5);
    scene.Release();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(scene.canvas->PixelsPainted(), 0);

    scene.canvas->SetCanvasEnabled(true);
    scene.Hold(5, 5);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"layer 0", "scratch", "first"}));
    // The first brush application of the canvas's life is the only one followed by OnFirstScratch.
    scene.Hold(6, 5);
    scene.Hold(6, 5);
    scene.Hold(7, 5);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"layer 0", "scratch", "first", "scratch", "scratch"}));
}

TEST(DrawingCanvas, RoundKeepsOneLayerPerPatternOfTheLevel) {
    DrawingSceneSetup s;
    s.layers = 3;
    s.controller = true;
    s.patterns = 2;
    DrawingScene scene(s);
    scene.Idle();
    ASSERT_EQ(scene.canvas->m_ImagesToDraw.size(), 2u);
    EXPECT_EQ(scene.canvas->LastImageToDraw()->Texture(), scene.layerTextures[1]);
}
