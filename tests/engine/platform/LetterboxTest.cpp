// Window pixels (top-left origin, y down) to the game's screen pixels (bottom-left origin, y up).
#include "engine/platform/Letterbox.h"

#include <gtest/gtest.h>

using engine::platform::Letterbox;

TEST(Letterbox, FitsTheGameAreaCentredInAnyWindow) {
    struct Case {
        float windowW, windowH;
        float x, y, w, h;
    };
    const Case cases[] = {
        {540, 960, 0, 0, 540, 960},     // exact 9:16
        {1000, 960, 230, 0, 540, 960},  // wide: bars left and right
        {540, 1200, 0, 120, 540, 960},  // tall: bars above and below
        {1080, 1920, 0, 0, 1080, 1920}, // one window pixel per screen pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + " x " + std::to_string(c.windowH));
        const Letterbox b = Letterbox::Fit(c.windowW, c.windowH, 1080, 1920);
        EXPECT_FLOAT_EQ(b.x, c.x);
        EXPECT_FLOAT_EQ(b.y, c.y);
        EXPECT_FLOAT_EQ(b.width, c.w);
        EXPECT_FLOAT_EQ(b.height, c.h);
    }
}

TEST(Letterbox, MapsWindowPixelsToScreenPixelsWithTheOriginAtTheBottomLeft) {
    struct Case {
        float windowW, windowH, wx, wy;
        bool inside;
        float sx, sy;
    };
    const Case cases[] = {
        // Exact fit: the window's top-left corner is the screen's top-left, (0, 1920).
        {540, 960, 0, 0, true, 0, 1920},
        {540, 960, 270, 480, true, 540, 960},
        {540, 960, 135, 720, true, 270, 480},
        // Wide window: the game area starts 230 pixels in.
        {1000, 960, 230, 720, true, 0, 480},
        {1000, 960, 500, 480, true, 540, 960},
        {1000, 960, 100, 480, false, 0, 960},    // in the left bar: clamped to the left edge
        {1000, 960, 900, 480, false, 1080, 960}, // in the right bar
        // Tall window: the game area starts 120 pixels down.
        {540, 1200, 270, 120, true, 540, 1920},
        {540, 1200, 270, 50, false, 540, 1920}, // in the top bar
        {540, 1200, 270, 1150, false, 540, 0},  // in the bottom bar
        // Outside the window altogether.
        {540, 960, -10, -10, false, 0, 1920},
        {540, 960, 2000, 2000, false, 1080, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + " x " + std::to_string(c.windowH) + " at " +
                     std::to_string(c.wx) + ", " + std::to_string(c.wy));
        const Letterbox b = Letterbox::Fit(c.windowW, c.windowH, 1080, 1920);
        float sx = -1, sy = -1;
        EXPECT_EQ(b.ToScreen(c.wx, c.wy, sx, sy), c.inside);
        EXPECT_FLOAT_EQ(sx, c.sx);
        EXPECT_FLOAT_EQ(sy, c.sy);
    }
}

TEST(Letterbox, APortraitWindowFrom9By16To9By21GetsItsOwnAspect) {
    struct Case {
        float windowW, windowH;
        int height;
    };
    const Case cases[] = {
        {1080, 1920, 1920}, // 9:16 as before
        {390, 844, 2337},   // a 19.5:9 phone
        {360, 840, 2520},   // 9:21
        {360, 900, 2520},   // taller still: 9:21 with bars above and below
        {540, 900, 1920},   // wider than 9:16: 9:16 with bars at the sides
        {844, 390, 1920},   // landscape
        {0, 844, 1920},     // a collapsed page
        {390, 0, 1920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + " x " + std::to_string(c.windowH));
        EXPECT_EQ(Letterbox::PortraitHeight(c.windowW, c.windowH, 1080, 1920, 2520), c.height);
    }
}
