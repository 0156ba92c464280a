// The level-select and piece-select guides in the menu scene, and the first-game hints of the game scene.
#include "core/GameController.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "game/menu/MenuTestWorld.h"
#include "menu/LevelItem.h"
#include "menu/LevelSelectController.h"
#include "menu/MenuController.h"
#include "menu/PieceItem.h"
#include "menu/PieceSelectController.h"
#include "tutorial/TutorialController.h"

using menutest::MenuTestWorld;

namespace {

class TutorialMenuTest : public MenuTestWorld {
  protected:
    // The stored progress and the selection are set before Launch, so the menu scene already finds
    // them when it starts. The second of waiting lets the list come to rest before positions are
    // read.
    void LaunchFirstVisitOfTheList() {
        Catalogue();
        FinishOnboarding();
        PlayerData::SetSelectedLevel(2); // back from the last onboarding round
        Launch();
        Wait(1.0f);
    }
    static LevelItem* Card(int id) {
        return Find("LevelItem_" + std::to_string(id))->GetComponent<LevelItem>();
    }
    // Looks up the button on the component's own object, so it takes a card, a tile or a button
    // alike.
    static bool Pressable(const engine::Component* c) {
        return c->GetComponent<engine::Button>()->Interactable();
    }
    static engine::ScrollRect* Scroll() {
        return Find(MenuSceneBuilder::c_LevelScroll)->GetComponent<engine::ScrollRect>();
    }
    static PieceSelectController* Pieces() {
        return Find(MenuSceneBuilder::c_PieceSelectMenu)->GetComponent<PieceSelectController>();
    }
};

TEST_F(TutorialMenuTest, TheFirstVisitPointsAtTheTutorialLevelAndLocksEverythingElse) {
    LaunchFirstVisitOfTheList();
    ASSERT_EQ(MenuSceneBuilder::TutorialLevel(), Level(3));
    // The list rests on the guide's level 3, although level 2 is the selected one.
    EXPECT_NEAR(Find("LevelItem_3")->WorldRect().center().x, 540.0f, 0.5f);
    EXPECT_TRUE(Card(3)->m_TutorialHand->ActiveSelf());
    EXPECT_TRUE(Pressable(Card(3)));
    for (int id : {1, 2, 4, 5}) {
        EXPECT_FALSE(Pressable(Card(id))) << id; // unlocked or not
        EXPECT_FALSE(Card(id)->m_TutorialHand->ActiveSelf());
    }
    // With scrolling off, the card the hand points at cannot be moved out of view.
    EXPECT_FALSE(Scroll()->Enabled());

    TapAfterCooldown("LevelItem_3");
    Wait(0.5f);
    const auto& tiles = Pieces()->PieceItems();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_TRUE(Pressable(tiles[0].Get()));
    EXPECT_TRUE(tiles[0]->m_TutorialHand->ActiveSelf());
    // The second tile and the menu button are both locked, which leaves the first tile as the one
    // way on from here.
    EXPECT_FALSE(Pressable(tiles[1].Get()));
    EXPECT_FALSE(Pressable(Find(MenuSceneBuilder::c_PieceSelectMenuButton)->GetComponent<engine::Button>()));
    EXPECT_FALSE(PlayerData::HasPlayedLevelSelectTutorial()); // not before the menu scene is left

    TapAfterCooldown("PieceItem_0_0");
    Frame();
    EXPECT_EQ(engine::SceneManager::ActiveSceneIndex(), 1);
    EXPECT_TRUE(PlayerData::HasPlayedLevelSelectTutorial());
    // The event belongs to the scene manager and not to the menu scene, so a handler left
    // subscribed would still be called after the menu's objects are gone.
    EXPECT_EQ(engine::SceneManager::ActiveSceneChanged().Count(), 0);

    // Done for good: the next visit of the list is free.
    Relaunch();
    // The flag has to survive the relaunch: level 4, locked during the guide, can be pressed
    // again.
    Wait(1.0f);
    EXPECT_TRUE(PlayerData::HasPlayedLevelSelectTutorial());
    EXPECT_TRUE(Pressable(Card(4)));
    EXPECT_FALSE(Card(3)->m_TutorialHand->ActiveSelf());
    EXPECT_TRUE(Scroll()->Enabled());
}

TEST_F(TutorialMenuTest, ASwipeDuringTheGuideIsNoTapAndDoesNotSnap) {
    LaunchFirstVisitOfTheList();
    const float centred = Find("LevelItem_3")->WorldRect().center().x;
    // From the greyed card on the right across the guide's card, within a fraction of a second.
    std::vector<engine::Vec2> points;
    // Both centres are read before the first drag, so the two swipes share one set of coordinates
    // even if the list were to move.
    const engine::Vec2 from = Find("LevelItem_4")->WorldRect().center(),
                       to = Find("LevelItem_3")->WorldRect().center();
    for (int i = 0; i <= 6; ++i)
        points.push_back(from + (to - from) * (float(i) / 6));
    // And a swipe that begins on the guide's card itself and ends on it.
    for (int i = 0; i <= 6; ++i)
        points.push_back(to + engine::Vec2{float(i) * 40 - 120, 0});
    // The first seven points are the swipe from card to card, the last seven the one within the
    // card, from 120 units left of its centre to 120 right in steps of 40. Each is a separate
    // press and release.
    Drag({points.begin(), points.begin() + 7});
    Drag({points.begin() + 7, points.end()});
    Wait(1.0f);
    EXPECT_FALSE(Active(MenuSceneBuilder::c_PieceSelectMenu));
    EXPECT_TRUE(Active(MenuSceneBuilder::c_LevelSelectMenu));
    EXPECT_FLOAT_EQ(Find("LevelItem_3")->WorldRect().center().x, centred)
        << "nothing snaps while scrolling is off";
    TapAfterCooldown("LevelItem_3");
    EXPECT_TRUE(Active(MenuSceneBuilder::c_PieceSelectMenu)) << "a tap still opens the guide's level";
}

TEST_F(TutorialMenuTest, QuittingDuringTheGuidesShowsThemAgainOnTheNextLaunch) {
    LaunchFirstVisitOfTheList();
    TapAfterCooldown("LevelItem_3");
    Wait(0.5f);
    Relaunch(); // quit from the piece grid without playing
    Wait(1.0f);
    // Opening the piece grid stays within the menu scene, so nothing has been stored. The guide
    // starts over at the list, not at the grid where the player quit.
    EXPECT_FALSE(PlayerData::HasPlayedLevelSelectTutorial());
    EXPECT_TRUE(Card(3)->m_TutorialHand->ActiveSelf());
    EXPECT_FALSE(Pressable(Card(4)));
    EXPECT_FALSE(Scroll()->Enabled());
}

TEST_F(TutorialMenuTest, ThePieceGuidePointsAtTheFirstTileOfWhateverLevelIsChosen) {
    Catalogue();
    FinishOnboarding();
    Launch();
    Wait(1.0f);
    // The guide of the list is switched on; a level chosen by code still gets the piece guide.
    PlayerData::SetSelectedLevel(4);
    // Goes through the controller because the card of level 4 is locked by the list's guide.
    // OpenPieceSelect takes no level, so the selection has to be set before it.
    MenuController::Instance()->OpenPieceSelect();
    Wait(0.5f);
    const auto& tiles = Pieces()->PieceItems();
    // Level 4 has six pieces: tile 0 stays open and tiles 1 to 5 are locked.
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_TRUE(Pressable(tiles[0].Get()));
    for (size_t i = 1; i < tiles.size(); ++i)
        EXPECT_FALSE(Pressable(tiles[i].Get())) << i;
    EXPECT_TRUE(tiles[0]->m_TutorialHand->ActiveSelf());
}

// ---------------------------------------------------------------------------------------------- game scene

class TutorialGameTest : public MenuTestWorld {
  protected:
    // Builds a bare game scene with just the controller, the tutorial and two empty objects for
    // its hints. No round is played: the tests invoke the controller's events themselves. The
    // number of games played is set before Boot, since the tutorial decides by it as the scene
    // starts.
    void LaunchRound(int gamesPlayed) {
        PlayerData::SetGamesPlayed(gamesPlayed);
        engine::SceneManager::RegisterScene(1, [this] {
            m_Game = engine::GameObject::Create("GameController")->AddComponent<GameController>();
            m_Explanation = engine::GameObject::Create("FirstExplanation");
            m_Hint = engine::GameObject::Create("DrawingHint");
            // Both hints start hidden, so one that is visible later was switched on by the
            // tutorial.
            m_Explanation->SetActive(false);
            m_Hint->SetActive(false);
            m_Tutorial = engine::GameObject::Create("Tutorial")->AddComponent<TutorialController>();
            // Assigned after AddComponent, so the tutorial cannot rely on these two fields while
            // it is being added. The frame after Boot lets it start with them in place.
            m_Tutorial->m_FirstExplanation = m_Explanation;
            m_Tutorial->m_Tutorial = m_Hint;
        });
        engine::World::Boot(1);
        Frame();
    }
    // Filled in when the scene is built, so all four are null until LaunchRound has run.
    GameController* m_Game = nullptr;
    TutorialController* m_Tutorial = nullptr;
    engine::GameObject* m_Explanation = nullptr;
    engine::GameObject* m_Hint = nullptr;
};

TEST_F(TutorialGameTest, TheFirstGameExplainsWhileMemorisingAndHintsAfterwardsUntilTheFirstStroke) {
    LaunchRound(0);
    EXPECT_TRUE(m_Explanation->ActiveSelf());
    m_Game->OnGamePreStarted.Invoke();
    EXPECT_FALSE(m_Explanation->ActiveSelf());
    // The handler removes itself after its first call; a second invocation would find nobody
    // listening.
    EXPECT_EQ(m_Game->OnGamePreStarted.Count(), 0);
    // The hint comes after a delay: still hidden at 0.7 s, visible at 0.9 s. The two waits bracket
    // the delay without fixing its exact length.
    Wait(0.7f);
    EXPECT_FALSE(m_Hint->ActiveSelf());
    Wait(0.2f);
    EXPECT_TRUE(m_Hint->ActiveSelf());
    m_Game->OnGameStarted.Invoke();
    EXPECT_FALSE(m_Hint->ActiveSelf());
    EXPECT_EQ(m_Game->OnGameStarted.Count(), 0);
}

TEST_F(TutorialGameTest, AStrokeWithinTheDelayCancelsTheHint) {
    LaunchRound(0);
    m_Game->OnGamePreStarted.Invoke();
    // Half a second is inside the delay, so the hint is still pending when the stroke comes.
    Wait(0.5f);
    m_Game->OnGameStarted.Invoke();
    // The pending call itself is gone. Merely hiding the hint would not be enough, as the call
    // would show it later in the middle of the drawing.
    EXPECT_FALSE(m_Tutorial->IsInvoking(TutorialController::c_ShowTutorialInvoke));
    // 2.5 s after the pre-start in all, well past the 0.9 s by which the hint would have appeared.
    Wait(2.0f);
    EXPECT_FALSE(m_Hint->ActiveSelf());
}

TEST_F(TutorialGameTest, LaterGamesShowNothingAndSubscribeNothing) {
    // A single game played is enough to switch the hints off.
    LaunchRound(1);
    EXPECT_FALSE(m_Explanation->ActiveSelf());
    EXPECT_EQ(m_Game->OnGamePreStarted.Count(), 0);
    // Invoked with no subscriber, the event schedules nothing, and the second that follows is
    // longer than the hint's delay.
    m_Game->OnGamePreStarted.Invoke();
    Wait(1.0f);
    EXPECT_FALSE(m_Hint->ActiveSelf());
    EXPECT_EQ(m_Game->OnGameStarted.Count(), 0);
}

} // namespace
