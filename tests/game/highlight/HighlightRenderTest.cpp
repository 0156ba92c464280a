/*
 * Renders the highlight overlay onto a tiny screen and compares the picture pixel by pixel, one
 * letter per colour. The red background must leave out the exact shape of the hole's sprite, cut
 * corners included, first at the centre and again after the hole has moved.
 */
#include "engine/render/UiRendererFixture.h"
#include "engine/ui/Canvas.h"
#include "highlight/UIHighlight.h"
#include "ui/ControlFactory.h"

namespace {

using namespace uirender_test;

// An 8 x 8 screen: a white page under a red overlay whose 4 x 4 hole has cut corners.
class HighlightRenderTest : public UiRenderFixture {
  protected:
    void SetUp() override {
        UiRenderFixture::SetUp();
        GameObject* canvas = Box("Canvas", 0, 0, c_Size, c_Size);
        canvas->AddComponent<Canvas>();
        ImageBox("Page", 0, 0, c_Size, c_Size, c_White, canvas);
        highlight = controls::MakeHighlight(canvas, "Highlight", MakeSprite({"_WW_", "WWWW", "WWWW", "_WW_"}),
                                            c_Red, {4, 4});
        highlight->Show();
    }
    UIHighlight* highlight = nullptr;
};

TEST_F(HighlightRenderTest, BackgroundCoversEverythingButTheHoleShapeWhereverTheHoleGoes) {
    World::Frame(1.0f / 60, {});
    Render();
    ExpectFrame({
        "RRRRRRRR",
        "RRRRRRRR",
        "RRRWWRRR",
        "RRWWWWRR",
        "RRWWWWRR",
        "RRRWWRRR",
        "RRRRRRRR",
        "RRRRRRRR",
    });

    // World y grows upwards while the expected rows are listed from the top. A 4 x 4 hole centred
    // on (2, 6) covers x 0 to 4 and y 4 to 8, which are the first four letters of the top four
    // rows.
    highlight->Focus({2, 6});
    World::Frame(1.0f / 60, {});
    Render();
    ExpectFrame({
        "RWWRRRRR",
        "WWWWRRRR",
        "WWWWRRRR",
        "RWWRRRRR",
        "RRRRRRRR",
        "RRRRRRRR",
        "RRRRRRRR",
        "RRRRRRRR",
    });
}

} // namespace
