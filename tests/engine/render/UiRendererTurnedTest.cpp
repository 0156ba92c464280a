// Rotated elements: the picture, sliced panel and label of a rotated element against golden images, exact
// quarter turns, smooth edges without seams, turns composed down the tree, masks that turn, and the damaged
// redraw of a turning element.
#include "engine/render/UiRendererFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/render/Png.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

namespace uirender_test {
namespace {

// The label needs the shipped font.
class UiRenderTurned : public UiRenderWithAssets {
  protected:
    // A box placed by its centre, turning about it.
    static GameObject* Centred(const std::string& name, float cx, float cy, float w, float h, float degrees,
                               GameObject* parent = nullptr) {
        GameObject* go = Box(name, cx, cy, w, h, parent);
        go->Rect().pivot = {0.5f, 0.5f};
        go->Rect().localRotation = degrees;
        return go;
    }
};

// The frame against tests/engine/render/golden/NAME.png, each channel within 1 (the maths library's last
// bit). MEMODRAW_UPDATE_GOLDEN=1 writes the file instead: look at it before committing it.
void ExpectGolden(const Raster& r, const std::string& name) {
    const std::string path =
        std::string(MEMODRAW_SOURCE_DIR) + "/tests/engine/render/golden/" + name + ".png";
    if (std::getenv("MEMODRAW_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(WritePng(path, r.Width(), r.Height(), r.Pixels())) << path;
        return;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> want;
    ASSERT_TRUE(LoadPng(path, w, h, want)) << path;
    ASSERT_EQ(w, r.Width());
    ASSERT_EQ(h, r.Height());
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k)
                if (std::abs(int(r.PixelAt(x, y)[k]) -
                             int(want[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(k)])) > 1) {
                    if (differing++ == 0) firstX = x, firstY = y;
                    break;
                }
    EXPECT_EQ(differing, 0) << name << ": first difference at " << firstX << "," << firstY;
}

// Sum of the red channel over the frame, in whole pixels.
double RedArea(const Raster& r) {
    double sum = 0;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            sum += r.PixelAt(x, y)[0] / 255.0;
    return sum;
}

TEST_F(UiRenderTurned, PictureSlicedPanelAndLabelMatchTheirGoldenImages) {
    BootWorld(192, 96);
    const auto picture = MakeSprite({"RGBW", "YCMR", "rrGG", "BWYC"});
    const auto panel = MakeSprite(
        {"WWWWWWWW", "WBBBBBBW", "WBYYYYBW", "WBYYYYBW", "WBYYYYBW", "WBYYYYBW", "WBBBBBBW", "WWWWWWWW"},
        {3, 3, 3, 3});
    for (const float degrees : {0.0f, 30.0f, 90.0f, 200.0f}) {
        World::Shutdown();
        BootWorld(192, 96);
        Image* img = Centred("picture", 32, 48, 44, 30, degrees)->AddComponent<Image>();
        img->SetSprite(picture);
        Image* sliced = Centred("panel", 94, 48, 50, 34, degrees)->AddComponent<Image>();
        sliced->SetSprite(panel);
        sliced->SetType(ImageType::Sliced);
        Text* label = Centred("label", 158, 48, 60, 24, degrees)->AddComponent<Text>();
        label->fontSize = 18;
        label->SetText("Spin");
        ExpectGolden(Render(), "turned-" + std::to_string(int(degrees)));
    }
}

TEST_F(UiRenderTurned, QuarterAndHalfTurnsOfAnUnscaledPictureMoveItsTexelsExactly) {
    BootWorld(8, 8);
    const auto picture = MakeSprite({"RGBW", "YCMR", "WRGB", "BWYC"});
    Image* img = Centred("picture", 4, 4, 4, 4, 90)->AddComponent<Image>();
    img->SetSprite(picture);
    Render();
    // Counter-clockwise: the right-hand column comes to the top.
    ExpectFrame(
        {"........", "........", "..WRBC..", "..BMGY..", "..GCRW..", "..RYWB..", "........", "........"});
    img->gameObject()->Rect().localRotation = 180;
    Render();
    ExpectFrame(
        {"........", "........", "..CYWB..", "..BGRW..", "..RMCY..", "..WBGR..", "........", "........"});
}

TEST_F(UiRenderTurned, EdgesAreSmoothAndCoverTheArea) {
    BootWorld(64, 64);
    Image* square = Centred("square", 32, 32, 30, 20, 30)->AddComponent<Image>();
    square->SetColor(c_Red);
    const Raster& r = Render();
    EXPECT_NEAR(RedArea(r), 30.0 * 20.0, 6.0);
    int partial = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            partial += r.PixelAt(x, y)[0] > 0 && r.PixelAt(x, y)[0] < 255;
    EXPECT_GT(partial, 60) << "the outline is a ramp, not a staircase";
}

TEST_F(UiRenderTurned, ASlicedPanelShowsNoSeamsBetweenItsPieces) {
    BootWorld(96, 96);
    const auto white = MakeSprite({"WWWWWW", "WWWWWW", "WWWWWW", "WWWWWW", "WWWWWW", "WWWWWW"}, {2, 2, 2, 2});
    for (const float degrees : {17.0f, 45.0f, 123.0f}) {
        World::Shutdown();
        BootWorld(96, 96);
        GameObject* go = Centred("panel", 48, 48, 60, 40, degrees);
        Image* img = go->AddComponent<Image>();
        img->SetSprite(white);
        img->SetType(ImageType::Sliced);
        const Raster& r = Render();
        const Affine2 back = go->WorldTurn().Inverse();
        const Rect rect = go->WorldRect();
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                const Vec2 p = back.Apply({x + 0.5f, y + 0.5f});
                const bool inside =
                    p.x > rect.x + 1 && p.x < rect.xMax() - 1 && p.y > rect.y + 1 && p.y < rect.yMax() - 1;
                if (inside && raster_test::At(r, x, y) != raster_test::c_White) {
                    ADD_FAILURE() << degrees << " degrees: a seam at " << x << "," << y;
                    return;
                }
            }
    }
}

TEST_F(UiRenderTurned, ChildrenTurnWithTheirParentAboutItsPivot) {
    BootWorld(64, 64);
    GameObject* arm = Centred("arm", 32, 32, 40, 8, 90);
    // A dot at the arm's right end: a quarter turn takes it above the pivot.
    Image* dot = ImageBox("dot", 34, 2, 4, 4, c_Red, arm);
    const Raster& r = Render();
    EXPECT_EQ(raster_test::At(r, 32, 32 + 16), raster_test::c_Red);
    EXPECT_EQ(raster_test::At(r, 32 + 16, 32), raster_test::c_Black);
    // A turn of its own about its corner on top of the parent's.
    dot->gameObject()->Rect().localRotation = -90;
    Render();
    EXPECT_EQ(raster_test::At(r, 36, 48), raster_test::c_Red);
    EXPECT_EQ(raster_test::At(r, 32, 48), raster_test::c_Black);
}

TEST_F(UiRenderTurned, ATurnedMaskClipsItsChildrenToItsTurnedShape) {
    BootWorld(64, 64);
    GameObject* window = Centred("window", 32, 32, 20, 20, 45);
    window->AddComponent<Image>()->SetColor(c_Blue);
    window->AddComponent<Mask>()->showMaskGraphic = false;
    ImageBox("content", -20, -20, 60, 60, c_Red, window);
    const Raster& r = Render();
    EXPECT_EQ(raster_test::At(r, 32, 32), raster_test::c_Red);      // the centre
    EXPECT_EQ(raster_test::At(r, 32, 32 + 12), raster_test::c_Red); // the diamond's top reaches 14 up
    EXPECT_EQ(raster_test::At(r, 32 + 9, 32 + 9), raster_test::c_Black) << "the unturned square's corner";
}

TEST_F(UiRenderTurned, ATurningElementDamagesItsTurnedBoundsAndMatchesAFullRedraw) {
    BootWorld(96, 96);
    UiRenderer full;
    full.SetFullRedraw(true);
    full.SetBackground({0, 0, 0, 1});
    GameObject* bar = Centred("bar", 48, 48, 60, 6, 0);
    bar->AddComponent<Image>()->SetColor(c_Red);
    Render();
    bar->Rect().localRotation = 60;
    Render();
    full.Render(96, 96);
    // The old flat bar and the new steep one: its turned bounds (about 35 x 55) and a pixel more.
    IntRect all;
    for (const IntRect& d : m_Renderer.DamageRects())
        all = all.Union(d);
    EXPECT_LE(all.y0, 48 - 28);
    EXPECT_GE(all.y1, 48 + 28);
    long long area = 0;
    for (const IntRect& d : m_Renderer.DamageRects())
        area += d.Area();
    EXPECT_LT(area, 96 * 96 / 2) << "not the whole screen";
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            if (raster_test::At(m_Renderer.GetRaster(), x, y) != raster_test::At(full.GetRaster(), x, y)) {
                ADD_FAILURE() << "damaged redraw differs at " << x << "," << y;
                return;
            }
}

} // namespace
} // namespace uirender_test
