// Labels through the UI renderer: the size in UI units times the element's scale, the rectangle, the
// alignment.
#include "engine/render/UiRendererFixture.h"

#include "engine/Resources.h"
#include "engine/render/Font.h"
#include "engine/ui/Text.h"

using namespace uirender_test;

// The font is an asset.
class UiRenderText : public UiRenderWithAssets {};

namespace {

// Bounds of the pixels that are not black, both ends included. The start values are the wrong way
// round on purpose: a frame without ink keeps maxX at -1, which the test rules out before it uses
// the other bounds.
struct Ink {
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
};

// Compares with opaque black exactly, so the faintest smoothed edge of a glyph counts as ink too.
Ink InkOf(const Raster& r) {
    Ink ink;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            if (raster_test::At(r, x, y) != Rgba{0, 0, 0, 255}) {
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

} // namespace

// Checks each label twice: byte for byte against the same text drawn by the raster alone, then by
// where its ink lies. The second check would catch a mistake that both drawings share.
TEST_F(UiRenderText, IsPlacedInItsRectangleByAlignmentAndScale) {
    const std::shared_ptr<Font> font = Font::Default();
    ASSERT_TRUE(font) << "the default font comes with fonts-dejavu-core";
    struct Case {
        TextAlignment alignment;
        HAlign expected;
    };
    const Case cases[] = {
        {TextAlignment::Left, HAlign::Left},
        {TextAlignment::Center, HAlign::Center},
        {TextAlignment::Right, HAlign::Right},
    };
    for (const float scale : {1.0f, 2.0f}) {
        for (const Case& c : cases) {
            // 64 x 32 UI units on a screen of 64 or 128 pixels across.
            BootWorld(int(64 * scale), int(32 * scale), 64, 32);
            Text* label = Box("label", 4, 4, 56, 24)->AddComponent<Text>();
            label->SetText("Hi 7");
            label->fontSize = 12;
            label->alignment = c.alignment;
            label->SetColor(c_White);
            const Raster& got = Render();

            // The same label drawn straight with the raster: 12 units at this scale, in the element's pixels.
            Raster want(got.Width(), got.Height());
            want.Clear({0, 0, 0, 1});
            DrawState st;
            // Edges, not a size: the right one is 4 + 56 = 60 and the top one 4 + 24 = 28. At
            // scale 2 the rectangle is 8, 8, 120, 56.
            const RectF rect{4 * scale, 4 * scale, 60 * scale, 28 * scale};
            want.DrawText(*font, "Hi 7", 12 * scale, rect, st, {c.expected, VAlign::Middle, true});
            // Finishes the drawing asked for above; the pixels are read only after it.
            want.Flush();
            SCOPED_TRACE(std::to_string(int(c.alignment)) + " at scale " + std::to_string(scale));
            ASSERT_EQ(0, std::memcmp(got.Pixels(), want.Pixels(), size_t(got.Width() * got.Height() * 4)));

            const Ink ink = InkOf(got);
            ASSERT_GE(ink.maxX, 0);
            // The + 1 turns the last inked row into the ink's upper edge: rows 12 to 19 have their
            // centre at (12 + 19 + 1) / 2 = 16.
            EXPECT_NEAR((ink.minY + ink.maxY + 1) * 0.5f, 16 * scale, 3 * scale); // centred vertically
            EXPECT_GE(ink.maxY - ink.minY + 1, int(7 * scale));                   // cap height of 12 units
            if (c.alignment == TextAlignment::Left) {
                EXPECT_NEAR(ink.minX, 4 * scale, 2 * scale);
            } else if (c.alignment == TextAlignment::Right) {
                EXPECT_NEAR(ink.maxX + 1, 60 * scale, 2 * scale);
            } else {
                EXPECT_NEAR((ink.minX + ink.maxX + 1) * 0.5f, 32 * scale, 2 * scale);
            }
        }
    }
}

TEST_F(UiRenderText, TakesItsColourAndFade) {
    BootWorld(32, 16);
    Text* label = Box("label", 0, 0, 32, 16)->AddComponent<Text>();
    label->SetText("II");
    label->fontSize = 14;
    label->SetColor({1, 0, 0, 0.5f});
    // The reference is used again after the second Render, where it has to show the new frame.
    const Raster& r = Render();
    int brightest = 0;
    for (int i = 0; i < r.Width() * r.Height(); ++i) {
        brightest = std::max(brightest, int(r.Pixels()[i * 4]));
        // Red text over black leaves green at 0 everywhere, which a glyph drawn without its colour
        // would not.
        ASSERT_EQ(r.Pixels()[i * 4 + 1], 0);
    }
    // Half of 255 is 127.5. Edge pixels are covered only in part and stay darker, so the maximum
    // is taken, from a pixel wholly inside a stem.
    EXPECT_NEAR(brightest, 128, 2);
    // An empty label must draw nothing and must not leave the old letters standing.
    label->SetText("");
    Render();
    EXPECT_EQ(raster_test::CountNot(r, {0, 0, 0, 255}), 0);
}
