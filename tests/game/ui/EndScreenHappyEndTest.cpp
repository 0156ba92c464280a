// The shipped levels' happy end on the end screen: the final picture pops and turns, and at every frame of it
// stays inside the white of the result panel and clear of the progress bar below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GameBoot.h"
#include "data/AllLevelsData.h"
#include "data/LevelData.h"
#include "data/PlayerData.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "engine/World.h"
#include "engine/ui/Animator.h"
#include "game/GameTestSupport.h"
#include "ui/EndScreenPuzzle.h"

namespace {

// The panel sprite's white lies this far inside its rectangle (its shadow), with corners of this radius.
constexpr float c_PanelRim = 10, c_PanelCorner = 48;

// How far p lies outside the rounded rectangle (negative: inside).
float OutsideRounded(engine::Vec2 p, const engine::Rect& r, float radius) {
    // The result is a signed distance in px. For a 200 x 200 rectangle around (0, 0) with radius
    // 48, the corner point (100, 100) gives qx = qy = 48, so hypot is about 67.9 and the result
    // about 19.9 outside. The edge point (100, 0) gives qx = 48 and qy = -52, so exactly 0.
    const engine::Vec2 c = r.center();
    const float qx = std::abs(p.x - c.x) - (r.width / 2 - radius),
                qy = std::abs(p.y - c.y) - (r.height / 2 - radius);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

class EndScreenHappyEnd : public ::testing::Test {
  protected:
    void TearDown() override {
        // The scene's objects go first, then the level data and the store they were booted with.
        engine::World::Shutdown();
        AllLevelsData::Reset();
        engine::Store::Close();
    }
};

TEST_F(EndScreenHappyEnd, TheFinalPictureStaysInsideThePanelWhileItPops) {
    engine::Resources::SetAssetsRoot(MEMODRAW_ASSETS_DIR);
    const int levels = int(AllLevelsData::Instance()->AllLevels().size());
    // With an empty list the loop below would pass without checking anything.
    ASSERT_GT(levels, 0);
    for (int index = 0; index < levels; ++index) {
        gametest::ResetGameState();
        engine::Resources::SetAssetsRoot(MEMODRAW_ASSETS_DIR);
        // Only the id is kept from this entry. The level is looked up again by id after the boot,
        // so no pointer taken before the boot is used later.
        const LevelData* listed = AllLevelsData::Instance()->AllLevels()[size_t(index)];
        const int id = listed->ID();
        SCOPED_TRACE("level " + std::to_string(id));
        GameBootOptions o;
        o.assets = MEMODRAW_ASSETS_DIR;
        o.store = gametest::PresetStore(true);
        o.seed = 3;
        o.firstScene = 1;
        o.game.level = id;
        o.game.hasPiece = true;
        ASSERT_TRUE(BootGame(o));
        LevelData* level = AllLevelsData::Instance()->GetLevelByID(id);
        // ImageSize().y counts the rows and x the columns. Every piece gets a full match, which is
        // what makes the level count as completed below.
        for (int r = 0; r < level->ImageSize().y; ++r)
            for (int c = 0; c < level->ImageSize().x; ++c)
                PlayerData::SetLevelMatch(id, {r, c}, 1.0f);
        ASSERT_TRUE(level->IsCompleted());

        EndScreenPuzzle* puzzle = engine::FindObjectOfType<EndScreenPuzzle>(true);
        ASSERT_NE(puzzle, nullptr);
        puzzle->Show();
        engine::GameObject* picture = puzzle->FinalImage();
        ASSERT_NE(picture, nullptr);
        const engine::GameObject* panel = puzzle->gameObject()->FindChild("Panel");
        const engine::GameObject* bar = puzzle->gameObject()->FindChild("ProgressBar");
        ASSERT_TRUE(panel && bar);
        engine::Rect white = panel->WorldRect();
        // The rim comes off both sides, so a panel 1000 wide leaves a white 980 wide that starts
        // 10 further in.
        white = {white.x + c_PanelRim, white.y + c_PanelRim, white.width - 2 * c_PanelRim,
                 white.height - 2 * c_PanelRim};
        // y grows upwards, so yMax is the top edge of the bar, and barTop - p.y is positive for a
        // point that has sunk below it.
        const float barTop = bar->WorldRect().yMax();

        float pastPanel = -1e9f, belowBarTop = -1e9f, largest = 0;
        bool popped = false;
        // 300 frames of 1/60 s cover five seconds. The extremes are gathered over all of them and
        // judged once after the loop, so a failure reports the worst frame.
        for (int frame = 0; frame < 5 * 60; ++frame) {
            engine::World::Frame(1.0f / 60, {});
            // Once seen, the state stays noted, even if the animator has left it again by the last
            // frame.
            popped |= picture->GetComponent<engine::Animator>()->CurrentStateName() == "Happy";
            largest = std::max(largest, picture->GetRectTransform().localScale.x);
            const engine::Rect r = picture->WorldRect();
            const engine::Affine2 turn = picture->WorldTurn();
            // Four corners are enough. The rounded white is convex, so a picture whose corners lie
            // inside it lies inside as a whole, and the lowest point of a turned rectangle is one
            // of its corners.
            for (engine::Vec2 corner : {engine::Vec2{r.x, r.y}, engine::Vec2{r.xMax(), r.y},
                                        engine::Vec2{r.x, r.yMax()}, engine::Vec2{r.xMax(), r.yMax()}}) {
                const engine::Vec2 p = turn.Apply(corner);
                pastPanel = std::max(pastPanel, OutsideRounded(p, white, c_PanelCorner));
                belowBarTop = std::max(belowBarTop, barTop - p.y);
            }
        }
        EXPECT_TRUE(popped);
        // A picture that never grew could pass both limits below without showing that the
        // animation fits.
        EXPECT_GT(largest, 1.03f) << "the picture pops";
        EXPECT_LE(pastPanel, 0.0f) << "px past the panel's white";
        EXPECT_LE(belowBarTop, 0.0f) << "px over the progress bar";
    }
}

} // namespace
