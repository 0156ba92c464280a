// The smooth field of a painted texture and its draw: round corners, edges that stay where the paint ends,
// one soft pixel at any scale, a field kept up to date from partial writes exactly as if built afresh.
#include <gtest/gtest.h>

#include <random>

#include "engine/Texture.h"
#include "engine/render/RasterFixtures.h"
#include "engine/render/SmoothMask.h"

namespace {

using engine::Color32;
using engine::DrawState;
using engine::RectF;
using engine::SmoothField;
using engine::SmoothMaskStyle;
using engine::Texture;
using raster_test::Rgba;

constexpr Color32 c_Blue{0, 0, 255, 255}, c_Red{255, 0, 0, 255};

// Paints [x0, x1) x [y0, y1) and says so, as the drawing layers do.
void Paint(Texture& t, int x0, int y0, int x1, int y1, Color32 c) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            t.MutablePixels()[size_t(x + y * t.width())] = c;
    t.MarkChanged({x0, y0, x1, y1});
    t.Apply();
}

Color32 FieldAt(const Texture& field, int x, int y) {
    return field.Pixels()[size_t(x + y * field.width())];
}

TEST(SmoothField, StraightEdgesStayCornersRoundAndColoursAreTheNearPaintsMean) {
    Texture source(21, 21);
    Paint(source, 6, 6, 15, 15, c_Blue); // a 9 x 9 square
    Paint(source, 11, 6, 15, 15, c_Red); // its right part wrong
    SmoothField f;
    const Texture& field = *f.Update(source, 3);
    EXPECT_EQ(FieldAt(field, 10, 10).a, 255);   // well inside
    EXPECT_EQ(FieldAt(field, 0, 0).a, 0);       // far outside
    EXPECT_GE(FieldAt(field, 6, 10).a, 128);    // the edge's last texel: inside
    EXPECT_LT(FieldAt(field, 5, 10).a, 128);    // the next one: outside
    EXPECT_LT(FieldAt(field, 6, 6).a, 128);     // the corner texel: rounded off
    const Color32 blue = FieldAt(field, 7, 10); // only blue near it
    EXPECT_EQ((Rgba{blue.r, blue.g, blue.b, 255}), (Rgba{0, 0, 255, 255}));
    const Color32 between = FieldAt(field, 11, 10); // where the two meet
    EXPECT_GT(between.r, 60);
    EXPECT_GT(between.b, 60);
    EXPECT_EQ(int(between.r) + int(between.b), 255);
}

TEST(SmoothField, RadiusZeroIsThePaintedMaskItself) {
    Texture source(5, 4);
    Paint(source, 1, 1, 3, 2, {10, 20, 30, 1}); // any alpha above 0 is paint
    SmoothField f;
    const Texture& field = *f.Update(source, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool painted = x >= 1 && x < 3 && y == 1;
            EXPECT_EQ(FieldAt(field, x, y), painted ? (Color32{10, 20, 30, 255}) : Color32{})
                << x << "," << y;
        }
}

TEST(SmoothField, PartialWritesGiveTheFieldAFreshBuildGives) {
    // Writes one at a time and in runs longer than the texture remembers, near the borders too.
    std::mt19937 rng(7);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    Texture source(40, 30);
    SmoothField kept;
    for (int round = 0; round < 60; ++round) {
        const int writes = round % 10 == 9 ? 20 : 1;
        for (int i = 0; i < writes; ++i) {
            const int x = pick(40), y = pick(30);
            const Color32 c = pick(4) == 0 ? Color32{} : (pick(2) ? c_Blue : c_Red); // an erase now and then
            Paint(source, x, y, std::min(40, x + 1 + pick(6)), std::min(30, y + 1 + pick(3)), c);
        }
        const uint64_t before = kept.Field() ? kept.Field()->Revision() : 0;
        const Texture& field = *kept.Update(source, 2);
        EXPECT_GT(field.Revision(), before) << "a change must be seen by the damage tracking";
        SmoothField fresh;
        ASSERT_EQ(field.Pixels(), fresh.Update(source, 2)->Pixels()) << "round " << round;
        const engine::SmoothPeaks k = kept.Peaks(), f = fresh.Peaks();
        ASSERT_EQ(k.runsPerRow, f.runsPerRow);
        ASSERT_TRUE(std::equal(k.rows, k.rows + 30, f.rows)) << "round " << round;
        ASSERT_TRUE(std::equal(k.runs, k.runs + 30 * k.runsPerRow, f.runs)) << "round " << round;
    }
    const uint64_t revision = kept.Field()->Revision();
    kept.Update(source, 2);
    EXPECT_EQ(kept.Field()->Revision(), revision); // nothing written: nothing done
}

// A 4 x 4 texel square in a 12 x 12 field, drawn magnified 8 times.
struct MagnifiedSquare {
    Texture source{12, 12};
    SmoothField field;
    engine::Raster raster{96, 96};

    void Draw(const SmoothMaskStyle& style, engine::ColorF colour = {1, 1, 1, 1}) {
        const engine::PixelView view{
            12, 12, reinterpret_cast<const uint8_t*>(field.Update(source, style.radius)->Pixels().data()),
            false};
        raster.Clear({0, 0, 0, 1});
        DrawState st;
        st.color = colour;
        raster.DrawSmoothMask(view, field.Peaks(), {0, 0, 12, 12}, {0, 0, 96, 96}, st, style);
        raster.Flush();
    }
    Rgba At(int x, int y) const { return raster_test::At(raster, x, y); }
};

TEST(RasterSmoothMask, MagnifiedPaintHasRoundCornersAndEdgesOnePixelSoft) {
    MagnifiedSquare m;
    Paint(m.source, 4, 4, 8, 8, c_Red);
    SmoothMaskStyle style;
    style.radius = 1;
    m.Draw(style, {0.2f, 0.4f, 1.0f, 1});
    const Rgba ink{51, 102, 255, 255}, background{0, 0, 0, 255};
    EXPECT_EQ(m.At(48, 48), ink);        // the middle, in the draw's colour, not the texels' red
    EXPECT_EQ(m.At(34, 48), ink);        // just inside the left edge (texel 4 starts at pixel 32)
    EXPECT_EQ(m.At(29, 48), background); // just outside it
    EXPECT_EQ(m.At(33, 33), background); // the corner texel's corner: rounded away
    // Across the edge at most two pixels are neither ink nor background.
    int between = 0;
    for (int x = 24; x < 40; ++x)
        between += m.At(x, 48) != ink && m.At(x, 48) != background;
    EXPECT_GE(between, 1);
    EXPECT_LE(between, 2);
}

TEST(RasterSmoothMask, MixedChannelsShowTheGradesInTheirOwnColoursWithRimAndGrainDarker) {
    MagnifiedSquare m;
    Paint(m.source, 2, 2, 6, 10, c_Blue);
    Paint(m.source, 6, 2, 10, 10, c_Red);
    SmoothMaskStyle style;
    style.radius = 1;
    style.mixChannels = true;
    style.channels[0] = {1.0f, 0.5f, 0.4f, 1}; // red shows as coral
    style.channels[2] = {0.2f, 0.6f, 1.0f, 1}; // blue as a light blue
    m.Draw(style, {1, 1, 1, 0.5f});            // the colour gives only the alpha
    EXPECT_EQ(m.At(36, 48), (Rgba{26, 77, 128, 255}));
    EXPECT_EQ(m.At(60, 48), (Rgba{128, 64, 51, 255}));

    style.rim = 0.5f;
    m.Draw(style, {1, 1, 1, 1});
    const Rgba middle = m.At(36, 48), nearEdge = m.At(20, 48);
    EXPECT_EQ(middle, (Rgba{51, 153, 255, 255}));
    EXPECT_LT(nearEdge[2], middle[2]);
    EXPECT_EQ(nearEdge[3], 255);

    style.rim = 0;
    style.grain = 0.5f;
    m.Draw(style, {1, 1, 1, 1});
    int darker = 0;
    for (int x = 20; x < 44; ++x)
        darker += m.At(x, 40)[2] < 255;
    EXPECT_GT(darker, 0);
}

TEST(RasterSmoothMask, PassingOverWhatThePeaksRuleOutChangesNoPixel) {
    // Strokes with empty stretches between them, drawn at several scales, whole and as damaged pieces, in one
    // colour and mixed, over a translucent and an opaque background: with the peaks and without them.
    std::mt19937 rng(11);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    Texture source(70, 40);
    for (int i = 0; i < 14; ++i) {
        const int x = pick(66), y = pick(36);
        Paint(source, x, y, x + 1 + pick(4), y + 1 + pick(4), pick(2) ? c_Blue : c_Red);
    }
    SmoothField field;
    const Texture& f = *field.Update(source, 3);
    const engine::PixelView view{70, 40, reinterpret_cast<const uint8_t*>(f.Pixels().data()), false};
    struct Case {
        RectF dst;
        bool mix;
        float background;
        bool damaged;
    };
    const Case cases[] = {
        {{3, 2, 143, 82}, false, 1.0f, false},        {{3, 2, 143, 82}, true, 1.0f, false},
        {{0.5f, 1.25f, 250, 131}, true, 0.5f, false}, {{-7, -3, 63, 37}, false, 0.5f, false},
        {{2, 4, 37, 24}, true, 1.0f, false},          {{1, 1, 211, 121}, false, 1.0f, true},
        {{1, 1, 211, 121}, true, 1.0f, true},
    };
    for (const Case& t : cases) {
        SmoothMaskStyle style;
        style.rim = 0.22f;
        style.grain = 0.07f;
        style.mixChannels = t.mix;
        style.channels[0] = {0.98f, 0.45f, 0.40f, 1};
        style.channels[2] = {0.22f, 0.56f, 0.98f, 1};
        DrawState st;
        st.color = {0.33f, 0.21f, 0.62f, 1};
        const auto draw = [&](const engine::SmoothPeaks* peaks) {
            engine::Raster raster(220, 140);
            raster.Clear({0.2f, 0.6f, 0.3f, t.background});
            raster.Flush();
            if (peaks) raster.DrawSmoothMask(view, *peaks, {0, 0, 70, 40}, t.dst, st, style);
            if (t.damaged) {
                const engine::IntRect pieces[] = {{5, 7, 90, 40}, {100, 30, 117, 120}};
                raster.ClipPending(pieces);
            }
            raster.Flush();
            return std::vector<uint8_t>(raster.Pixels(), raster.Pixels() + 220 * 140 * 4);
        };
        const engine::SmoothPeaks peaks = field.Peaks(), none;
        const std::vector<uint8_t> whole = draw(&none);
        EXPECT_EQ(draw(&peaks), whole) << "mix " << t.mix << " to " << t.dst.x0 << "," << t.dst.y0;
        EXPECT_NE(whole, draw(nullptr)) << "the case shows no paint";
    }
}

} // namespace
