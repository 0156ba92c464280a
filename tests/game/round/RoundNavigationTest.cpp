// Leaving a round: the home button, the end screen's menu, try-again and next buttons.
#include <climits>

#include "RoundFixture.h"

#include <sstream>

using namespace roundtest;

namespace {

class RoundNavigation : public RoundFixture {
  protected:
    // The onboarding levels 1 (one piece) and 2 (two pieces), then the regular levels 3 (two pieces) and 4.
    static void OnboardingCatalogue() {
        TestConfig config;
        config.onboarding = {"o1", "o2"};
        Catalogue({{"o1", 1, 1, 1, 1}, {"o2", 2, 2, 1, 1}, {"r1", 3, 2, 1, 1}, {"r2", 4, 1, 1, 1}}, config);
    }
    static bool InMenu() {
        return engine::SceneManager::ActiveSceneIndex() == 0 && !GameController::Instance();
    }
};

} // namespace

TEST_F(RoundNavigation, TheHomeButtonAbandonsTheRound) {
    Catalogue({{"a", 1, 1, 1, 1}});
    PlayerData::SetGamesPlayed(2);
    Boot(1);
    ToDrawing();
    PaintShape();
    engine::LogCapture log;
    Tap(GameSceneBuilder::c_HomeButton);
    EXPECT_TRUE(InMenu());
    EXPECT_EQ(Controller(), nullptr);
    EXPECT_TRUE(log.Contains("[Analytics] Fail: Level001 Stars 0"));
    EXPECT_EQ(Piece(1, 0, 0)->Attempts(), 1);
    EXPECT_EQ(PlayerData::GamesPlayed(), 3);
    EXPECT_FALSE(PlayerData::HasPlayedLevel(1, 0, 0)); // no match stored
    EXPECT_EQ(PlayerData::SelectedLevel(), 1);
}

TEST_F(RoundNavigation, CountersAtTheTopOfAnIntStayThere) {
    Catalogue({{"a", 1, 1, 1, 1}});
    PlayerData::SetGamesPlayed(INT_MAX);
    Piece(1, 0, 0)->SetAttempts(INT_MAX);
    Boot(1);
    ToDrawing();
    Tap(GameSceneBuilder::c_HomeButton);
    EXPECT_TRUE(InMenu());
    EXPECT_EQ(Piece(1, 0, 0)->Attempts(), INT_MAX);
    EXPECT_EQ(PlayerData::GamesPlayed(), INT_MAX);
}

TEST_F(RoundNavigation, ASecondPressBeforeTheSceneGoesDoesNothing) {
    Catalogue({{"a", 1, 1, 1, 1}});
    Boot(1);
    ToDrawing();
    engine::LogCapture log;
    // Inside a frame a scene load waits for the frame's end, so all four presses meet the same controller
    // (between frames the first would load the menu at once).
    engine::Ref<GameController> controller(Controller());
    int presses = 0;
    engine::MainThreadQueue::Post([&] {
        for (void (GameController::*press)() :
             {&GameController::HomeButtonClicked, &GameController::HomeButtonClicked,
              &GameController::TryAgain, &GameController::NextLevel})
            if (GameController* c = controller.Get()) {
                (c->*press)();
                ++presses;
            }
    });
    Frame();
    EXPECT_EQ(presses, 4);
    EXPECT_FALSE(controller);
    EXPECT_TRUE(InMenu());
    EXPECT_EQ(Piece(1, 0, 0)->Attempts(), 1);
    EXPECT_EQ(PlayerData::GamesPlayed(), 1);
    EXPECT_TRUE(log.Errors().empty()); // no retry of a round that was never closed
}

TEST_F(RoundNavigation, AControlImageThatCannotBeCheckedLeavesForTheMenuRecordingNothing) {
    // Start-up refuses such a catalogue; these are files damaged since, which would leave the check waiting.
    const struct {
        const char* name;
        std::shared_ptr<engine::Sprite> picture;
    } cases[] = {
        {"missing", nullptr},
        {"no shape pixel", Picture("a_0_0", c_Picture, c_Picture, [](int, int) { return false; })},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Catalogue({{"a", 1, 1, 1, 1}});
        engine::Resources::AddSprite("a_0_0", c.picture);
        PlayerData::SetGamesPlayed(2);
        std::ostringstream before;
        engine::Store::Dump(before);
        engine::LogCapture log;
        Boot(1);
        Frames(2);
        EXPECT_TRUE(InMenu()) << c.name;
        EXPECT_EQ(log.Errors(),
                  std::vector<std::string>{"GameController: level 1, piece (0, 0): control image "
                                           "\"a_0_0\" is missing, unreadable or has no shape; back "
                                           "to the menu"})
            << c.name;
        std::ostringstream after;
        engine::Store::Dump(after);
        EXPECT_EQ(after.str(), before.str()) << c.name << ": no attempt, match or game counted";
        EXPECT_TRUE(AnalyticsLines().empty()) << c.name << ": the round never started";
    }
}

TEST_F(RoundNavigation, TheHomeButtonOnlyLeavesOnceTheResultIsRecorded) {
    Catalogue({{"a", 1, 1, 1, 1}});
    PlayerData::SetGamesPlayed(1);
    Boot(1);
    ToDrawing();
    ToResult();
    engine::LogCapture log;
    Controller()->HomeButtonClicked();
    Frame();
    EXPECT_TRUE(InMenu());
    EXPECT_EQ(Piece(1, 0, 0)->Attempts(), 1);
    EXPECT_EQ(PlayerData::GamesPlayed(), 2);
    EXPECT_FALSE(log.Contains("[Analytics] Fail: Level001 Stars 0"));
}

TEST_F(RoundNavigation, MenuAndTryAgainLoadTheirScenes) {
    Catalogue({{"a", 1, 2, 1, 1}});
    Boot(1, 0, 1);
    ToDrawing();
    PaintShape();
    ToResult();
    engine::Ref<GameController> first(Controller());
    Tap(GameSceneBuilder::c_TryAgainButton);
    EXPECT_FALSE(first);
    ASSERT_NE(Controller(), nullptr);
    EXPECT_EQ(PlayerData::SelectedLevel(), 1);
    EXPECT_EQ(PlayerData::SelectedLevelPiece(), (engine::Vector2Int{0, 1}));
    EXPECT_EQ(Controller()->PieceData(), Piece(1, 0, 1));

    ToDrawing();
    ToResult();
    Tap(GameSceneBuilder::c_MenuButton);
    EXPECT_TRUE(InMenu());
}

TEST_F(RoundNavigation, NextLevelChoosesTheNextPieceToPlay) {
    const struct {
        const char* name;
        int level;
        engine::Vector2Int piece;
        std::vector<std::tuple<int, int, int, float>> stored; // level, row, column, match
        int nextLevel;
        engine::Vector2Int nextPiece;
    } cases[] = {
        // During the onboarding its levels come in their order; a played piece counts whatever its stars.
        {"onboarding, first level played", 1, {0, 0}, {{1, 0, 0, 0.0f}}, 2, {0, 0}},
        {"onboarding, half of the second", 2, {0, 0}, {{1, 0, 0, 0.9f}, {2, 0, 0, 0.0f}}, 2, {0, 1}},
        // After it: the round's level while it has a piece without a star...
        {"level not completed",
         3,
         {0, 1},
         {{1, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 0.1f}, {3, 0, 1, 0.9f}},
         3,
         {0, 0}},
        // ...then the first level of the catalogue that is not completed, at its first open piece.
        {"level completed",
         3,
         {0, 1},
         {{1, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 0.5f}, {3, 0, 1, 0.9f}},
         4,
         {0, 0}},
        // Everything completed: the same piece again.
        {"all completed",
         3,
         {0, 1},
         {{1, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 0.5f}, {3, 0, 1, 0.9f}, {4, 0, 0, 0.5f}},
         3,
         {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        OnboardingCatalogue();
        for (const auto& [level, row, column, match] : c.stored)
            Played(level, row, column, match);
        Boot(c.level, c.piece.x, c.piece.y);
        Frame();
        engine::Ref<GameController> round(Controller());
        round->NextLevel();
        Frame();
        EXPECT_FALSE(round); // the game scene was loaded again
        ASSERT_NE(Controller(), nullptr);
        EXPECT_EQ(PlayerData::SelectedLevel(), c.nextLevel);
        EXPECT_EQ(PlayerData::SelectedLevelPiece(), c.nextPiece);
        TearDown();
    }
}

TEST_F(RoundNavigation, TheOnboardingIsPlayedThroughWithTheNextButton) {
    OnboardingCatalogue();
    Boot(-1); // no selection: the first onboarding round is chosen by the next button later
    for (auto [level, row, column] :
         std::vector<std::tuple<int, int, int>>{{1, 0, 0}, {2, 0, 0}, {2, 0, 1}}) {
        SCOPED_TRACE(level * 10 + column);
        if (level == 1) {
            // A random level was chosen at first; start the onboarding as the menu would.
            PlayerData::SetSelectedLevel(1);
            PlayerData::SetSelectedLevelPiece({0, 0});
            engine::SceneManager::LoadScene(1);
            Frame();
        }
        ASSERT_EQ(PlayerData::SelectedLevel(), level);
        ASSERT_EQ(PlayerData::SelectedLevelPiece(), (engine::Vector2Int{row, column}));
        ToDrawing();
        ToResult(); // nothing painted: 0 stars, still played
        const bool last = level == 2 && column == 1;
        EXPECT_EQ(Controller()->IsLastOnboardingLevel(), last);
        EXPECT_EQ(Shown(GameSceneBuilder::c_NextLevelButton), !last);
        EXPECT_EQ(Shown(GameSceneBuilder::c_MenuButton), last);
        if (!last) Tap(GameSceneBuilder::c_NextLevelButton);
    }
    EXPECT_TRUE(GameConfig::Instance()->HasFinishedOnboarding());
    Tap(GameSceneBuilder::c_MenuButton);
    EXPECT_TRUE(InMenu());
}
