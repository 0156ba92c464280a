// The resampling cache: scaled draws that stay the same are fetched from a copy resampled once, and every
// pixel comes out as the per-frame filter gives it, whole or clipped to damage, tinted or not.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/RasterFixtures.h"

namespace {

using namespace engine;
using raster_test::TestTexture;

TestTexture Pattern(int w, int h, bool opaque) {
    TestTexture t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.Set(x, y,
                  {uint8_t(x * 37 + y * 11), uint8_t(x * 5 + y * 53), uint8_t(x * y * 7 + 3),
                   uint8_t(opaque             ? 255
                           : (x + y) % 3 == 0 ? 0
                                              : 90 + x * 13)});
    return t;
}

// One frame: a magnified picture, a tinted tiled cover and a shrunk one, optionally cut to damage rects.
void DrawFrame(Raster& r, const PixelView& a, const PixelView& b, const std::vector<IntRect>& damage) {
    r.Clear({0.1f, 0.2f, 0.3f, 1});
    DrawState plain;
    r.DrawImage(a, {0, 0, float(a.w), float(a.h)}, {3.3f, 2.5f, 3.3f + 90.6f, 2.5f + 70.2f}, plain);
    DrawState tinted;
    tinted.color = {0.9f, 0.5f, 0.7f, 0.8f};
    r.DrawTiled(b, {0, 0, float(b.w), float(b.h)}, {10, 20, 120, 90}, tinted, {0.3f, 0.6f}, 2.5f);
    r.DrawImage(b, {1, 1, float(b.w) - 1, float(b.h) - 1}, {60.5f, 5.25f, 118, 40}, tinted);
    if (!damage.empty()) r.ClipPending(damage);
    r.Flush();
}

TEST(ResampleCache, KeptCopiesGiveThePixelsOfThePerFrameFilter) {
    const TestTexture ta = Pattern(23, 17, true), tb = Pattern(9, 7, false);
    PixelView a = ta.View(true), b = tb.View(false);
    a.id = 1;
    b.id = 2;
    Raster cached(128, 96), filtered(128, 96);
    filtered.SetResampleCache(false);
    const std::vector<std::vector<IntRect>> frames = {
        {}, {}, {{0, 0, 40, 30}}, {{50, 10, 70, 90}, {5, 60, 20, 70}}, {}, {{100, 0, 128, 96}}};
    for (size_t f = 0; f < frames.size(); ++f) {
        DrawFrame(cached, a, b, frames[f]);
        DrawFrame(filtered, a, b, frames[f]);
        ASSERT_EQ(std::memcmp(cached.Pixels(), filtered.Pixels(), 128 * 96 * 4), 0) << "frame " << f;
    }
    EXPECT_EQ(cached.ResampledCopies(), 2u); // kept from the second frame on; the small third one never
    EXPECT_EQ(filtered.ResampledCopies(), 0u);

    // A new revision of a texture is a new copy; the old one goes once unused long enough.
    b.revision = 1;
    for (int f = 0; f < Raster::c_ResampleKeep + 2; ++f)
        DrawFrame(cached, a, b, {});
    DrawFrame(filtered, a, b, {});
    EXPECT_EQ(std::memcmp(cached.Pixels(), filtered.Pixels(), 128 * 96 * 4), 0);
    EXPECT_EQ(cached.ResampledCopies(), 2u);
}

TEST(ResampleCache, AFillIsTheWholeImageCutSoOneCopyServesEveryAmount) {
    const TestTexture t = Pattern(23, 17, false);
    PixelView tex = t.View(false);
    tex.id = 3;
    const RectF src{0, 0, 23, 17}, dst{5.5f, 3.25f, 5.5f + 100.4f, 3.25f + 60.3f};
    const ColorF background{0.1f, 0.2f, 0.3f, 1};
    Raster whole(128, 96), cached(128, 96), filtered(128, 96);
    filtered.SetResampleCache(false);
    whole.Clear(background);
    whole.DrawImage(tex, src, dst, {});
    whole.Flush();
    Raster empty(128, 96);
    empty.Clear(background);
    empty.Flush();

    struct Case {
        FillMethod method;
        int origin;
    };
    for (const Case k : {Case{FillMethod::Horizontal, 0}, Case{FillMethod::Horizontal, 1},
                         Case{FillMethod::Vertical, 0}, Case{FillMethod::Vertical, 1}}) {
        for (const float amount : {1.0f, 0.7f, 0.55f, 0.3f, 0.31f, 0.999f}) {
            const FillParams fill{k.method, amount, k.origin, true};
            for (Raster* r : {&cached, &filtered}) {
                r->Clear(background);
                r->DrawFilled(tex, src, dst, {}, fill);
                r->Flush();
            }
            ASSERT_EQ(std::memcmp(cached.Pixels(), filtered.Pixels(), 128 * 96 * 4), 0)
                << int(k.method) << " from " << k.origin << " at " << amount;
            // Every pixel is the whole image's or the background: the part shows the image unchanged.
            int shown = 0;
            for (int i = 0; i < 128 * 96; ++i) {
                const uint8_t* p = cached.Pixels() + i * 4;
                const bool image = std::memcmp(p, whole.Pixels() + i * 4, 4) == 0;
                ASSERT_TRUE(image || std::memcmp(p, empty.Pixels() + i * 4, 4) == 0) << i;
                shown += image && std::memcmp(p, empty.Pixels() + i * 4, 4) != 0;
            }
            EXPECT_NEAR(shown, amount * 100 * 60, 100 * 2 + 60 * 2) << int(k.method) << " at " << amount;
        }
    }
    EXPECT_EQ(cached.ResampledCopies(), 1u);
}

TEST(ResampleCache, DrawsThatMoveOrHaveNoIdAreNotKept) {
    const TestTexture ta = Pattern(23, 17, true);
    PixelView known = ta.View(true), unknown = ta.View(true);
    known.id = 7;
    Raster r(128, 96);
    for (int f = 0; f < 5; ++f) {
        r.DrawImage(known, {0, 0, 23, 17}, {float(f), 0, float(f) + 90, 70}, {}); // moves every frame
        r.DrawImage(unknown, {0, 0, 23, 17}, {0, 0, 90, 70}, {});
        r.Flush();
    }
    EXPECT_EQ(r.ResampledCopies(), 0u);
}

} // namespace
