// The UI renderer through the tree: draw order, group fades, what is left out, and each image type.
#include "engine/render/UiRendererFixture.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

using namespace uirender_test;

// One fixture under three names, so that the tests are grouped by topic and a test filter can pick
// one group.
class UiRenderOrder : public UiRenderFixture {};
class UiRenderGroups : public UiRenderFixture {};
class UiRenderImage : public UiRenderFixture {};

TEST_F(UiRenderOrder, ChildOverParentAndLaterSiblingOverEarlier) {
    Image* parent = ImageBox("parent", 0, 0, 6, 6, c_Red);
    ImageBox("child", 1, 1, 3, 3, c_Green, parent->gameObject());
    ImageBox("second child", 3, 3, 3, 2, c_Blue, parent->gameObject()); // later sibling: over the first child
    ImageBox("later root", 5, 5, 3, 3, c_Yellow);                       // over the whole first tree
    Render();
    // The first string is the top row, y = 7. The blue box starts at 3,3 and is 3 x 2, so it fills
    // columns 3 to 5 of the fourth and fifth strings and hides the green corner at 3,3.
    ExpectFrame({
        ".....YYY",
        ".....YYY",
        "RRRRRYYY",
        "RRRBBB..",
        "RGGBBB..",
        "RGGGRR..",
        "RGGGRR..",
        "RRRRRR..",
    });
    // An element that is partly covered still counts: all four boxes are drawn, one over the
    // other.
    EXPECT_EQ(m_Renderer.ElementsDrawn(), 4);
}

TEST_F(UiRenderOrder, SurvivorsOfASceneLoadAreDrawn) {
    SceneManager::RegisterScene(1, [] { ImageBox("new scene", 0, 0, 8, 8, c_Blue); });
    ImageBox("old scene", 0, 0, 8, 8, c_Red);
    Image* survivor = ImageBox("survivor", 2, 2, 2, 2, c_Green);
    survivor->gameObject()->DontDestroyOnLoad();
    SceneManager::LoadScene(1);
    // Carries the load out here, without a World::Frame in between, so the next Render already
    // sees the new scene.
    World::LoadPendingNow();
    Render();
    // The survivor was created first, so the new scene's image (a later root) covers it.
    EXPECT_EQ(At(0, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(2, 2), (Rgba{0, 0, 255, 255}));
    // With the cover gone, green at 2,2 shows that the survivor was in the tree all along, and
    // black at 0,0 that the old scene's image went with its scene.
    Object::DestroyImmediate(GameObject::Find("new scene"));
    Render();
    EXPECT_EQ(At(2, 2), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(0, 0), (Rgba{0, 0, 0, 255}));
}

TEST_F(UiRenderGroups, GroupFadesMultiplyDownTheTree) {
    GameObject* outer = Box("outer", 0, 0, 8, 8);
    outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    GameObject* inner = Box("inner", 0, 0, 8, 8, outer);
    inner->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    ImageBox("half", 0, 0, 4, 8, c_White, outer);           // 0.5
    ImageBox("quarter", 4, 0, 4, 4, c_White, inner);        // 0.25
    ImageBox("tinted", 4, 4, 4, 4, {1, 1, 1, 0.5f}, inner); // 0.125 with its own alpha
    Render();
    // White over black turns the fade itself into the channel: 0.5 * 255 = 127.5, 0.25 * 255 =
    // 63.75 and 0.125 * 255 = 31.9. The tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(At(1, 1)[0], 128, 1);
    EXPECT_NEAR(At(5, 1)[0], 64, 1);
    EXPECT_NEAR(At(5, 5)[0], 32, 1);
    // The fade weighs the blend but does not end up in the frame, whose alpha stays at 255.
    EXPECT_EQ(At(5, 5)[3], 255);
}

TEST_F(UiRenderGroups, GroupIgnoringItsParentsShowsUnderAnInvisibleGroup) {
    GameObject* hidden = Box("hidden", 0, 0, 8, 8);
    hidden->AddComponent<CanvasGroup>()->SetAlpha(0.0f);
    ImageBox("faded out", 0, 0, 8, 8, c_Red, hidden);
    // The box between has no group of its own, so the fade has to be handed down through an object
    // without one.
    GameObject* deep = Box("deep", 0, 0, 8, 8, Box("between", 0, 0, 8, 8, hidden));
    auto* own = deep->AddComponent<CanvasGroup>();
    // Cuts the product off at this group. Without it the fade would be 0 * 1 = 0 and the green box
    // would not show.
    own->SetIgnoreParentGroups(true);
    own->SetAlpha(1.0f);
    ImageBox("own fade", 2, 2, 2, 2, c_Green, deep);
    Render();
    EXPECT_EQ(At(0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(2, 2), (Rgba{0, 255, 0, 255}));
    // The red image at fade 0 is not drawn at all, rather than drawn without effect.
    EXPECT_EQ(m_Renderer.ElementsDrawn(), 1);
}

TEST_F(UiRenderGroups, LeavesOutWhatCannotShow) {
    Image* inactive = ImageBox("inactive", 0, 0, 8, 8, c_Red);
    inactive->gameObject()->SetActive(false);
    GameObject* off = Box("inactive parent", 0, 0, 8, 8);
    ImageBox("child of inactive", 0, 0, 8, 8, c_Red, off);
    off->SetActive(false);
    ImageBox("disabled image", 0, 0, 8, 8, c_Red)->SetEnabled(false);
    GameObject* canvas = Box("canvas off", 0, 0, 8, 8);
    canvas->AddComponent<Canvas>()->SetEnabled(false);
    ImageBox("under switched-off canvas", 0, 0, 8, 8, c_Red, canvas);
    ImageBox("transparent", 0, 0, 8, 8, {1, 0, 0, 0});
    // The screen's last column is 7, so a box that starts at 8 lies just past the edge.
    ImageBox("off screen", 8, 0, 4, 4, c_Red);
    // From -5 with a height of 5 it ends at y = 0: it touches the screen's edge without covering a
    // pixel.
    ImageBox("below the screen", 0, -5, 8, 5, c_Red);
    ImageBox("the one shown", 3, 3, 1, 1, c_Blue);
    Render();
    // The pixel count finds an element that shows and should not. ElementsDrawn finds one that is
    // drawn without showing, such as the transparent box or those off the screen.
    EXPECT_EQ(raster_test::CountNot(m_Renderer.GetRaster(), {0, 0, 0, 255}), 1);
    EXPECT_EQ(At(3, 3), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(m_Renderer.ElementsDrawn(), 1);

    // Being left out once must not stick. This image is the first root, so the blue pixel at 3,3
    // still covers it there and 0,0 is the place to look.
    inactive->gameObject()->SetActive(true);
    Render();
    EXPECT_EQ(At(0, 0), (Rgba{255, 0, 0, 255}));
}

TEST_F(UiRenderOrder, ClearsToTheBackgroundEveryFrame) {
    m_Renderer.SetBackground({0, 0, 1, 1});
    Image* img = ImageBox("moving", 0, 0, 2, 2, c_Red);
    Render();
    // The box leaves pixels 0 and 1 on both axes and lands on 6 and 7, so the second frame must
    // put the blue back at 0,0 as well as draw the red at 7,7.
    img->gameObject()->Rect().anchoredPosition = {6, 6};
    Render();
    EXPECT_EQ(At(0, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(7, 7), (Rgba{255, 0, 0, 255}));
}

TEST_F(UiRenderImage, SimpleKeepsTexelsAndPreservesAspectByThePivot) {
    auto sprite = MakeSprite({
        "RG",
        "BW",
    });
    // Two texels on two pixels in each direction: the four colours must come out unblended and the
    // right way up.
    Image* img = ImageBox("simple", 0, 4, 2, 2, c_White);
    img->SetSprite(sprite);
    auto wide = MakeSprite({"RRGG", "RRGG"}); // 2:1
    Image* kept = ImageBox("aspect", 4, 0, 4, 4, c_White);
    kept->SetSprite(wide);
    // The 2:1 picture keeps the full width of 4 and shrinks to 4 / 2 = 2 rows. A pivot at half the
    // height splits the 2 spare rows evenly, one below and one above.
    kept->preserveAspect = true;
    kept->gameObject()->Rect().pivot = {0, 0.5f}; // centred vertically: rows 1 and 2 of the box
    // The position is that of the pivot. With the pivot at half the height, y has to be 2 for the
    // box to stay on rows 0 to 3.
    kept->gameObject()->Rect().anchoredPosition = {4, 2};
    // The colour multiplies the texels: yellow times white stays yellow, while yellow times blue
    // leaves nothing, hence the black pixel at 1,0.
    Image* tinted = ImageBox("tinted", 0, 0, 2, 2, c_Yellow);
    tinted->SetSprite(MakeSprite({"WW", "WB"}));
    Render();
    ExpectFrame({
        "........",
        "........",
        "RG......",
        "BW......",
        "........",
        "....RRGG",
        "YY..RRGG",
        "Y.......",
    });
}

TEST_F(UiRenderImage, SlicedKeepsCornersAndStretchesEdges) {
    auto sprite = MakeSprite(
        {
            "RGR",
            "GBG",
            "RGR",
        },
        {1, 1, 1, 1});
    // The borders of 1 stay one pixel wide, which leaves 6 - 2 = 4 columns and 5 - 2 = 3 rows to
    // be filled from the single middle texel.
    Image* img = ImageBox("panel", 1, 1, 6, 5, c_White);
    img->SetSprite(sprite);
    img->SetType(ImageType::Sliced);
    Render();
    ExpectFrame({
        "........",
        "........",
        ".RGGGGR.",
        ".GBBBBG.",
        ".GBBBBG.",
        ".GBBBBG.",
        ".RGGGGR.",
        "........",
    });
}

TEST_F(UiRenderImage, TiledRepeatsFromTheBottomLeftCorner) {
    auto sprite = MakeSprite({
        "RG",
        "BW",
    });
    // Two and a half tiles across and one and a half up. The cut ones must be at the right and at
    // the top.
    Image* img = ImageBox("tiles", 1, 0, 5, 3, c_White);
    img->SetSprite(sprite);
    img->SetType(ImageType::Tiled);
    Render();
    ExpectFrame({
        "........",
        "........",
        "........",
        "........",
        "........",
        ".BWBWB..",
        ".RGRGR..",
        ".BWBWB..",
    });
}

TEST_F(UiRenderImage, FilledShowsItsAmount) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        std::vector<std::string> frame;
    };
    // Horizontally, origin 0 fills from the left and 1 from the right; vertically, 1 fills from
    // the top. The amount is a share of the box: 0.25 of 8 columns gives 2. Amounts 0 and 1 are
    // the limits, nothing and the whole box.
    const std::vector<Case> cases = {
        {FillMethod::Horizontal, 0, 0.5f, {"RRRR....", "RRRR...."}},
        {FillMethod::Horizontal, 1, 0.25f, {"......RR", "......RR"}},
        {FillMethod::Vertical, 1, 0.5f, {"RRRRRRRR", "........"}},
        {FillMethod::Vertical, 0, 0.0f, {"........", "........"}},
        {FillMethod::Horizontal, 0, 1.0f, {"RRRRRRRR", "RRRRRRRR"}},
    };
    for (const Case& c : cases) {
        BootWorld(8, 2);
        Image* img = ImageBox("bar", 0, 0, 8, 2, c_White);
        img->SetSprite(MakeSprite({"RR", "RR"}));
        img->SetType(ImageType::Filled);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->SetFillAmount(c.amount);
        Render();
        // Method and origin in one number, to tell which case failed: the last digit is the
        // origin.
        SCOPED_TRACE(int(c.method) * 10 + c.origin);
        ExpectFrame(c.frame);
    }
}

TEST_F(UiRenderImage, RadialFillTurnsFromItsOrigin) {
    Image* img = ImageBox("timer", 0, 0, 8, 8, c_Red);
    img->SetType(ImageType::Filled);
    img->fillMethod = FillMethod::Radial360;
    img->fillOrigin = Image::Radial360Top;
    img->fillClockwise = true;
    img->SetFillAmount(0.25f); // from the top, clockwise: the upper right quarter
    Render();
    const Rgba red{255, 0, 0, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(At(6, 6), red);
    EXPECT_EQ(At(1, 6), black);
    EXPECT_EQ(At(6, 1), black);
    EXPECT_EQ(At(1, 1), black);
    // A quarter of the 64 pixels. The sector's straight edges run between pixels, along x = 4 and
    // y = 4, so no partly covered pixel may add to the count.
    EXPECT_EQ(raster_test::CountNot(m_Renderer.GetRaster(), black), 16);
}
