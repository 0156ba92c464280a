// The shipped menu screens, left alone, settle into frames that can change nothing: World::NextWake says
// there is nothing to wake for, so the desktop sleeps until input instead of running frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameBoot.h"
#include "data/AllLevelsData.h"
#include "data/GameConfig.h"
#include "data/LevelData.h"
#include "data/PieceData.h"
#include "data/PlayerData.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "engine/VisualChanges.h"
#include "engine/World.h"
#include "game/GameTestSupport.h"

namespace {

constexpr float c_IdleDt = 1.0f / 60.0f;

struct IdleScreen {
    const char* name;
    bool onboardingDone; // the menu opens on the level list once the onboarding levels are done
};

class IdleWake : public ::testing::TestWithParam<IdleScreen> {
  protected:
    void TearDown() override {
        engine::World::Shutdown();
        AllLevelsData::Reset();
        engine::Store::Close();
    }

    static void Launch(bool onboardingDone) {
        gametest::ResetGameState();
        engine::Resources::SetAssetsRoot(MEMODRAW_ASSETS_DIR);
        GameBootOptions o;
        o.assets = MEMODRAW_ASSETS_DIR;
        o.store = gametest::PresetStore(onboardingDone);
        o.seed = 3;
        o.clock = "2026-06-01T10:00:00";
        o.renderInFrame = true;
        ASSERT_TRUE(BootGame(o));
    }
};

TEST_P(IdleWake, SettlesIntoNothingToWakeFor) {
    Launch(GetParam().onboardingDone);
    if (HasFatalFailure()) return;
    // Frames run as a display runs them until the query first says there is nothing to wait for; the
    // screen's entrance animations take a few seconds at most.
    std::string reason;
    int frame = 0;
    for (; frame < 20 * 60; ++frame) {
        engine::World::Frame(c_IdleDt, {});
        if (engine::World::NextWake(&reason) == engine::Component::c_NoWake) break;
    }
    ASSERT_LT(frame, 20 * 60) << GetParam().name << " still busy after 20 s: " << reason;
    // The claim holds: frames that follow, a long one after a sleep among them, change nothing and wake
    // nothing up again.
    const uint64_t changes = engine::VisualChanges::Count();
    for (int i = 0; i < 10 * 60; ++i) {
        engine::World::Frame(i == 1 ? 30.0f : c_IdleDt, {});
        ASSERT_EQ(engine::World::NextWake(&reason), engine::Component::c_NoWake)
            << GetParam().name << ", " << i << " frames after settling: " << reason;
    }
    EXPECT_EQ(engine::VisualChanges::Count(), changes) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Menus, IdleWake,
                         ::testing::Values(IdleScreen{"main_menu", false}, IdleScreen{"level_list", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
