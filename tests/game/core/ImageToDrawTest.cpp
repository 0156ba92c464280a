/*
 * Drives one drawing layer directly, without going through brush input, and follows pixels from
 * marking to the texture. Marking changes a working copy of the colours, updates the counters and
 * flags the layer as dirty; applying uploads that copy and clears the flag; refreshing reads the
 * texture back into the copy. Copy and texture can therefore differ between these steps, and the
 * tests check which of the two each call changes.
 */
#include "core/ImageToDraw.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/DrawingScene.h"

using drawing_test::DrawingScene;
using drawing_test::DrawingSceneSetup;
using engine::Color32;

TEST(DrawingLayer, MarkingGradesAndCountsInPaintingOrder) {
    struct Case {
        bool withCheck;
        Color32 inside, outside;
        int right, wrong;
    };
    // The first and last values of the right and wrong counts differ because grading depends on
    // the check. Of the three marked pixels, x = 1 and x = 2 lie in the left half and x = 20 does
    // not, giving 2 right and 1 wrong. With a null check nothing is graded: both counts stay 0,
    // though 3 pixels still count as painted.
    const Case cases[] = {
        {true, ImageToDraw::c_RightColour, ImageToDraw::c_WrongColour, 2, 1},
        {false, ImageToDraw::c_UngradedColour, ImageToDraw::c_UngradedColour, 0, 0},
    };
    for (const Case& c : cases) {
        DrawingScene scene(DrawingSceneSetup{}); // shape: the left half
        scene.RunUntilReady();
        ImageToDraw& layer = scene.Layer(0);
        const std::vector<int> order{scene.Index(20, 3), scene.Index(1, 1), scene.Index(2, 30)};
        layer.MarkPixelsToChange(order, c.withCheck ? scene.check : nullptr);
        EXPECT_EQ(layer.PixelsPainted(), 3);
        EXPECT_EQ(layer.PixelsRight(), c.right);
        EXPECT_EQ(layer.PixelsWrong(), c.wrong);
        // The painted list keeps the order of the marking call, so comparing it with the input
        // also catches sorting or regrouping by grade.
        EXPECT_EQ(layer.PixelsPaintedArray(), order);
        EXPECT_EQ(layer.CurrentColors()[size_t(order[0])], c.outside);
        EXPECT_EQ(layer.CurrentColors()[size_t(order[1])], c.inside);
    }
}

TEST(DrawingLayer, UploadsOnlyWhenDirtyAndAlwaysWhenDirty) {
    DrawingScene scene(DrawingSceneSetup{});
    ImageToDraw& layer = scene.Layer(0);
    engine::Texture& texture = *scene.layerTextures[0];
    const uint64_t version = texture.Version(), revision = texture.Revision();

    layer.ApplyMarkedPixelChanges(); // clean: the texture is not touched
    EXPECT_EQ(texture.Version(), version);
    EXPECT_EQ(texture.Revision(), revision);

    layer.MarkPixelsToChange({}, nullptr); // an empty marking still flags the layer
    EXPECT_TRUE(layer.IsDirty());
    EXPECT_EQ(layer.PixelsPainted(), 0);
    layer.ApplyMarkedPixelChanges();
    // Exactly one upload happens, even though the marking named no pixels: the dirty flag decides,
    // not the number of changes.
    EXPECT_EQ(texture.Version(), version + 1);
    EXPECT_FALSE(layer.IsDirty());
    EXPECT_EQ(texture.Pixels(), layer.CurrentColors());
}

TEST(DrawingLayer, UploadWritesTheWholeWorkingCopyAsOnlyItsChangedPart) {
    DrawingScene scene(DrawingSceneSetup{});
    ImageToDraw& layer = scene.Layer(0);
    engine::Texture& texture = *scene.layerTextures[0];
    layer.UpdateCurrentColors();
    layer.MarkPixelsToChange({scene.Index(3, 4), scene.Index(6, 2)}, nullptr);
    layer.ApplyMarkedPixelChanges();
    EXPECT_EQ(texture.Pixels(), layer.CurrentColors());
    const engine::PixelRect r = texture.LastUploadRect();
    // The rectangle is half-open. Pixels (3, 4) and (6, 2) span x 3 to 6 and y 2 to 4, so the
    // upper corner is one past them: (7, 5).
    EXPECT_EQ((std::vector<int>{r.x0, r.y0, r.x1, r.y1}), (std::vector<int>{3, 2, 7, 5}));

    // Someone else writes the texture: the next refresh takes all of it, and an upload after marking a
    // working copy that no longer mirrors the texture writes all of it.
    std::vector<Color32> other(texture.Pixels().size(), Color32{1, 2, 3, 4});
    texture.SetPixels32(other);
    texture.Apply();
    layer.UpdateCurrentColors();
    EXPECT_EQ(layer.CurrentColors(), other);
    // The working copy still holds the other colours while the texture is now zeroed. Uploading
    // only pixel 0 would leave the rest of the texture zeroed and fail the comparison below.
    texture.SetPixels32(std::vector<Color32>(other.size()));
    layer.MarkPixelsToChange({0}, nullptr);
    layer.ApplyMarkedPixelChanges();
    EXPECT_EQ(texture.Pixels(), layer.CurrentColors());
}

TEST(DrawingLayer, ResetClearsTheTextureButNotTheWorkingCopy) {
    DrawingSceneSetup s;
    s.resetCanvasOnPlay = false;
    DrawingScene scene(s);
    ImageToDraw& layer = scene.Layer(0);
    layer.MarkPixelsToChange({5}, nullptr);
    layer.ApplyMarkedPixelChanges();
    const uint64_t version = scene.layerTextures[0]->Version();

    // The reset takes one colour per pixel, hence the vector of TotalPixels() entries.
    layer.ResetCanvas(std::vector<engine::Color>(size_t(layer.TotalPixels()), engine::Color{0, 0, 0, 0}));
    EXPECT_EQ(scene.layerTextures[0]->Version(), version + 1);
    EXPECT_EQ(scene.LayerTexturePixels(0)[5].a, 0);
    // The painted alpha and the painted count survive the reset; only the later refresh brings the
    // cleared texture into the working copy.
    EXPECT_EQ(layer.CurrentColors()[5].a, 255);
    EXPECT_EQ(layer.PixelsPainted(), 1);
    layer.UpdateCurrentColors();
    EXPECT_EQ(layer.CurrentColors()[5].a, 0);
}
