// A script's points are pixels of the 1080 x 1920 screen: on another screen they land about its centre at
// the UI's scale, so that strokes over centred content hit it on a tall phone too.
#include "engine/ScriptRunner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "engine/Input.h"

namespace {

using namespace engine;

TEST(ScriptRunnerPoints, MapAboutTheScreenCentreAtTheCanvasScale) {
    struct Case {
        int w, h;
        Vec2 down, drag; // where [540, 420] and [240, 1500] land
    } cases[] = {
        {1080, 1920, {540, 420}, {240, 1500}}, // the reference screen: unchanged
        {1080, 2340, {540, 630}, {240, 1710}}, // tall: half the extra height above and below
        {540, 960, {270, 210}, {120, 750}},    // half the size
        {1080, 1440, {540, 315}, {315, 1125}}, // wide: the height sets the scale (0.75)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::SetSize(c.w, c.h);
        std::vector<PointerState> frames;
        ScriptRunner::Hooks hooks;
        hooks.frame = [&](const PointerState& p) { frames.push_back(p); };
        std::istringstream script("{\"down\": [540, 420]}\n{\"up\": true}\n{\"drag\": [[240, 1500]]}\n");
        std::string error;
        ASSERT_EQ(ScriptRunner::Run(script, hooks, error), 0) << error;
        ASSERT_EQ(frames.size(), 4u); // down, up, the drag's point, its release
        EXPECT_FLOAT_EQ(frames[0].position.x, c.down.x);
        EXPECT_FLOAT_EQ(frames[0].position.y, c.down.y);
        EXPECT_FLOAT_EQ(frames[2].position.x, c.drag.x);
        EXPECT_FLOAT_EQ(frames[2].position.y, c.drag.y);
        EXPECT_TRUE(frames[2].held);
        EXPECT_FALSE(frames[3].held);
    }
    Screen::SetSize(1080, 1920);
}

} // namespace
