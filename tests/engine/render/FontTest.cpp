/*
 * Renders short strings onto a black raster and judges them by the bounding box and number of the
 * pixels they change, not by stored pictures. Draw does the rendering, hands the frame to InkOf
 * and keeps it in m_Last for tests that look at single pixels. The y axis points up, so text
 * nearer the top has the larger y. Checks on position allow a few pixels, since glyphs do not fill
 * their line box exactly.
 */
#include "engine/render/Font.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/Raster.h"
#include "engine/render/RasterFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using namespace raster_test;

namespace {

// The starting bounds are inverted so that the first pixel found sets all four. They are
// inclusive, and mean nothing while Empty() is true, so check that before relying on them.
struct Ink {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int pixels = 0;
    bool Empty() const { return pixels == 0; }
};

// Faint antialiased edge pixels count as much as solid ones, as the comparison with the background
// is exact.
Ink InkOf(const Raster& r, Rgba background) {
    Ink ink;
    for (int y = 0; y < r.Height(); ++y) {
        for (int x = 0; x < r.Width(); ++x) {
            if (At(r, x, y) == background) continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            ++ink.pixels;
        }
    }
    return ink;
}

class RasterText : public ::testing::Test {
  protected:
    // The assets root is shared by the whole process, so the previous one is put back for later
    // tests. This runs even when the assertion in SetUp fails.
    void TearDown() override { Resources::SetAssetsRoot(m_PreviousRoot); }
    std::filesystem::path m_PreviousRoot;
    // The font is an asset: found in the shipped assets folder, whatever folder an earlier test left set.
    void SetUp() override {
        m_PreviousRoot = Resources::AssetsRoot();
        Resources::SetAssetsRoot(MEMODRAW_ASSETS_DIR);
        m_Font = Font::Default();
        // A fatal failure here keeps the test body from running, so the tests can dereference
        // m_Font without a check.
        ASSERT_TRUE(m_Font) << "the default font comes with fonts-dejavu-core";
    }

    // Text drawn in black would count as no ink, because the raster is cleared to black.
    Ink Draw(const std::string& text, float size, const RectF& rect, const TextStyle& style, int w = 96,
             int h = 40, const DrawState& st = {}) {
        Raster r = BlackRaster(w, h);
        r.DrawText(*m_Font, text, size, rect, st, style);
        r.Flush();
        m_Last = r;
        return InkOf(r, c_Black);
    }

    std::shared_ptr<Font> m_Font;
    Raster m_Last;
};

} // namespace

TEST_F(RasterText, GlyphsLieInsideTheRectAndFollowTheHorizontalAlignment) {
    const RectF rect{8, 6, 88, 30}; // pixels x 8..87, y 6..29
    const Ink left = Draw("Hi", 14, rect, {HAlign::Left, VAlign::Middle});
    const Ink centre = Draw("Hi", 14, rect, {HAlign::Center, VAlign::Middle});
    const Ink right = Draw("Hi", 14, rect, {HAlign::Right, VAlign::Middle});
    for (const Ink& ink : {left, centre, right}) {
        ASSERT_FALSE(ink.Empty());
        EXPECT_GE(ink.minX, 8);
        EXPECT_LE(ink.maxX, 87);
        EXPECT_GE(ink.minY, 6);
        EXPECT_LE(ink.maxY, 29);
    }
    EXPECT_LE(left.minX - 8, 3);
    EXPECT_LE(87 - right.maxX, 3);
    // Compares the free space left and right of the ink, which may differ by two pixels at most.
    EXPECT_LE(std::abs((centre.minX - 8) - (87 - centre.maxX)), 2);
    // The same glyphs, moved as a whole.
    EXPECT_EQ(left.maxX - left.minX, right.maxX - right.minX);
    // Equal counts need the glyphs to land on the same fraction of a pixel; a shift by part of one
    // could change the antialiased edges.
    EXPECT_EQ(left.pixels, centre.pixels);
}

TEST_F(RasterText, VerticalAlignmentPlacesTheLineInsideTheRect) {
    const RectF rect{4, 4, 92, 36}; // pixels y 4..35
    const Ink middle = Draw("Hi", 14, rect, {HAlign::Left, VAlign::Middle});
    const Ink top = Draw("Hi", 14, rect, {HAlign::Left, VAlign::Top});
    const Ink bottom = Draw("Hi", 14, rect, {HAlign::Left, VAlign::Bottom});
    EXPECT_LE(std::abs((middle.minY - 4) - (35 - middle.maxY)),
              4); // capitals sit a little low in the line box
    EXPECT_LE(35 - top.maxY, 5);
    EXPECT_GE(bottom.minY, 4);
    EXPECT_LE(bottom.minY - 4, 5); // above the descent
    EXPECT_GT(top.minY, middle.minY);
    EXPECT_GT(middle.minY, bottom.minY);
}

TEST_F(RasterText, FullyCoveredPixelsTakeTheExactColour) {
    DrawState st;
    st.color = {1, 0, 0, 1};
    Draw("H", 20, {0, 0, 40, 40}, {HAlign::Center, VAlign::Middle}, 40, 40, st);
    int exact = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const Rgba p = At(m_Last, x, y);
            // Only fully covered pixels reach pure red. Edge pixels are a darker red over black,
            // which is why green and blue must be 0 everywhere.
            exact += p == c_Red;
            EXPECT_EQ(p[1], 0);
            EXPECT_EQ(p[2], 0);
        }
    EXPECT_GT(exact, 10);
}

TEST_F(RasterText, LinesBreakAtNewlinesAndWrapAtSpaces) {
    const Ink one = Draw("Hello", 12, {0, 0, 96, 40}, {HAlign::Left, VAlign::Middle});
    const Ink newline = Draw("Hello\nHello", 12, {0, 0, 96, 40}, {HAlign::Left, VAlign::Middle});
    // Exactly twice the ink means that the two lines neither overlap nor differ in how their edges
    // are drawn.
    EXPECT_EQ(newline.pixels, 2 * one.pixels);
    EXPECT_GT(newline.maxY - newline.minY, 2 * (one.maxY - one.minY));

    // The third field turns on wrapping, which is off in the styles above.
    TextStyle wrap{HAlign::Left, VAlign::Middle, true};
    const Ink unwrapped = Draw("Hello world", 12, {0, 0, 50, 40}, {HAlign::Left, VAlign::Middle});
    const Ink wrapped = Draw("Hello world", 12, {0, 0, 50, 40}, wrap);
    EXPECT_GT(unwrapped.maxX, 50) << "without wrapping the line runs past the rect";
    EXPECT_LE(wrapped.maxX, 49);
    // Two lines again, with two pixels of slack because the second word is a different one: if one
    // line spanned 8, this would ask for more than 14.
    EXPECT_GT(wrapped.maxY - wrapped.minY, 2 * (one.maxY - one.minY) - 2);
}

TEST_F(RasterText, ClipCutsGlyphsAndEmptyTextIsSkipped) {
    DrawState st;
    st.clip = RectF{0, 0, 20, 40};
    const Ink ink = Draw("WWWW", 16, {0, 0, 96, 40}, {HAlign::Left, VAlign::Middle}, 96, 40, st);
    ASSERT_FALSE(ink.Empty());
    EXPECT_LE(ink.maxX, 19);

    // Empty text and text whose rect lies wholly off the 8 x 8 raster are both dropped when
    // queued, so each adds one to skipped without a flush.
    Raster r(8, 8);
    r.DrawText(*m_Font, "", 12, {0, 0, 8, 8}, DrawState{});
    r.DrawText(*m_Font, "A", 12, {100, 100, 120, 120}, DrawState{});
    EXPECT_EQ(r.PendingDraws(), 0u);
    EXPECT_EQ(r.FrameStats().skipped, 2);
}

TEST_F(RasterText, GlyphBitmapsAreCachedPerSize) {
    Draw("Cache 123", 13, {0, 0, 96, 40}, {});
    // The count is compared with itself after a first draw, so glyphs cached earlier do not
    // matter.
    const size_t cached = m_Font->CachedGlyphs();
    Draw("Cache 123", 13, {0, 0, 96, 40}, {});
    EXPECT_EQ(m_Font->CachedGlyphs(), cached);
    EXPECT_EQ(m_Font->GetGlyph('C', 13.0f), m_Font->GetGlyph('C', 13.0f));
    EXPECT_NE(m_Font->GetGlyph('C', 13.0f), m_Font->GetGlyph('C', 26.0f));
    EXPECT_GT(m_Font->MeasureWidth("CC", 13), m_Font->MeasureWidth("C", 13));
}

TEST_F(RasterText, MalformedUtf8DrawsWithoutCrashing) {
    // Holds a lead byte followed by "(" instead of a continuation, a byte that UTF-8 never uses,
    // and a three-byte sequence cut short. "B" is a separate literal because it is a hex digit and
    // would otherwise be read as part of the escape before it.
    const Ink ink = Draw(std::string("A\xC3(\xFF\xE2\x82") + "B", 12, {0, 0, 96, 40}, {});
    EXPECT_FALSE(ink.Empty());
}

TEST(RasterFont, MissingFontFileGivesNothingAndAnError) {
    // Must exist before Load is called in order to catch its error.
    LogCapture log;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("/nonexistent/font.ttf"), std::string::npos);
}
