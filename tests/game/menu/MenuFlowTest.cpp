// The menu scene's start-up pages, the play control of the main menu, the menu tutorial and the page fades.
#include <vector>

#include "MenuTestWorld.h"
#include "engine/ui/CanvasGroup.h"
#include "menu/LevelItem.h"
#include "menu/LevelSelectController.h"
#include "menu/MenuBase.h"
#include "menu/MenuController.h"

using menutest::MenuTestWorld;

namespace {

// One row of the start-up table: the two stored flags that go in, and the pages expected to be
// open. The name becomes the suffix of the test's name, so it may hold no spaces.
struct StartCase {
    const char* name;
    bool playedMenuTutorial;
    bool finishedOnboarding;
    bool mainMenu, tutorial, levelList;
};

// MenuTestWorld already brings in the test base class, so only the parameter interface is added.
// TestWithParam would bring in that base a second time.
class MenuStartTest : public MenuTestWorld, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MenuStartTest, ShowsThePagesOfThePlayersProgress) {
    const StartCase& c = GetParam();
    Catalogue();
    // The progress is stored before Launch because the start-up reads it to choose its pages;
    // later writes would come too late.
    if (c.playedMenuTutorial) PlayerData::SetHasPlayedMenuTutorial(true);
    if (c.finishedOnboarding) FinishOnboarding();
    Launch();
    EXPECT_EQ(Active(MenuSceneBuilder::c_MainMenu), c.mainMenu);
    EXPECT_EQ(Active(MenuSceneBuilder::c_MenuTutorial), c.tutorial);
    EXPECT_EQ(Active(MenuSceneBuilder::c_LevelSelectMenu), c.levelList);
    EXPECT_FALSE(Active(MenuSceneBuilder::c_PieceSelectMenu));
}

// A finished onboarding decides alone: it leads to the level list whether or not the tutorial was
// dismissed. The tutorial flag matters only before that, and then just for the overlay on top of
// the main menu.
INSTANTIATE_TEST_SUITE_P(Menu, MenuStartTest,
                         ::testing::Values(StartCase{"FirstLaunch", false, false, true, true, false},
                                           StartCase{"TutorialDismissed", true, false, true, false, false},
                                           StartCase{"OnboardingFinished", false, true, false, false, true},
                                           StartCase{"Both", true, true, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class MenuFlowTest : public MenuTestWorld {};

TEST_F(MenuFlowTest, DismissingTheTutorialIsStoredAndSurvivesARelaunch) {
    Catalogue();
    Launch();
    Tap(MenuSceneBuilder::c_MenuTutorialCloseButton);
    EXPECT_FALSE(Active(MenuSceneBuilder::c_MenuTutorial));
    EXPECT_TRUE(Active(MenuSceneBuilder::c_MainMenu));
    EXPECT_TRUE(PlayerData::HasPlayedMenuTutorial());

    // The scene is built anew from the stored data, so this shows that the dismissal was saved and
    // didn't merely close the page.
    Relaunch();
    EXPECT_TRUE(Active(MenuSceneBuilder::c_MainMenu));
    EXPECT_FALSE(Active(MenuSceneBuilder::c_MenuTutorial));
}

TEST_F(MenuFlowTest, TheTutorialOverlayKeepsThePlayButtonFromBeingPressed) {
    Catalogue();
    Launch();
    TapAfterCooldown(MenuSceneBuilder::c_PlayButton);
    // A scene change takes effect with a frame, so one must pass before index 0, the menu, proves
    // that the tap started nothing.
    Frame();
    EXPECT_EQ(engine::SceneManager::ActiveSceneIndex(), 0);
}

TEST_F(MenuFlowTest, PlayOnboardLevelPicksTheFirstPieceNotCompletedOfTheFirstLevelNotCompleted) {
    Catalogue();
    CompleteLevel(1);
    // Piece (0, 0) of level 2 is done and level 1 is complete, so the search has to pass over both
    // and stop at piece (1, 0) of level 2.
    Play(2, 0, 0, 0.9f); // the second onboarding level (1 x 2) is half done
    // Without this the tutorial overlay would catch the tap meant for the play button.
    PlayerData::SetHasPlayedMenuTutorial(true);
    Launch();
    TapAfterCooldown(MenuSceneBuilder::c_PlayButton);
    EXPECT_EQ(PlayerData::SelectedLevel(), 2);
    EXPECT_EQ(PlayerData::SelectedLevelPiece(), (engine::Vector2Int{1, 0}));
    EXPECT_EQ(engine::SceneManager::ActiveSceneIndex(), 1);
}

TEST_F(MenuFlowTest, PlayOnboardLevelWithEveryOnboardingLevelDoneKeepsTheSelectionAndStillLoadsTheGame) {
    Catalogue();
    FinishOnboarding();
    PlayerData::SetSelectedLevel(4);
    PlayerData::SetSelectedLevelPiece({1, 2});
    Launch();
    // Called directly because with the onboarding finished the menu opens on the level list and
    // the play button isn't on screen. No open onboarding level is left to pick, so the stored
    // level 4 and piece (1, 2) must survive.
    MenuController::Instance()->PlayOnboardLevel();
    Frame();
    EXPECT_EQ(PlayerData::SelectedLevel(), 4);
    EXPECT_EQ(PlayerData::SelectedLevelPiece(), (engine::Vector2Int{1, 2}));
    EXPECT_EQ(engine::SceneManager::ActiveSceneIndex(), 1);
    EXPECT_EQ(MenuController::Instance(), nullptr); // the menu scene is gone
}

TEST_F(MenuFlowTest, AFinishedOnboardingOpensOnTheListCentredOnTheLevelSelectedLast) {
    Catalogue();
    FinishOnboarding();
    PlayerData::SetHasPlayedLevelSelectTutorial(true);
    PlayerData::SetSelectedLevel(4);
    Launch();
    // Leaves time for the glide to end. The card's centre must then lie at 540, the middle of the
    // 1080 px screen.
    Wait(1.0f);
    engine::GameObject* card = Find("LevelItem_4");
    ASSERT_NE(card, nullptr);
    EXPECT_NEAR(card->WorldRect().center().x, 540.0f, 0.5f);
}

TEST_F(MenuFlowTest, WithoutASelectionTheListOpensOnTheLevelPlayedLastIfTheCatalogueHasIt) {
    struct Case {
        const char* name;
        int lastPlayed; // -1: nothing stored
        int centred;    // -1: the list does not move
    };
    for (const Case c : {Case{"nothing stored", -1, -1}, Case{"a level of the catalogue", 4, 4},
                         Case{"a level the catalogue lacks", 99, -1}}) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty store and a new world, so the fixture is taken down and set up
        // again by hand. The framework's own TearDown then ends the last round.
        TearDown();
        SetUp();
        Catalogue();
        FinishOnboarding();
        PlayerData::SetHasPlayedLevelSelectTutorial(true);
        if (c.lastPlayed != -1) PlayerData::SetLastPlayedLevel(c.lastPlayed);
        Launch();
        // Opening the list on the level played last is only a matter of scrolling. It must not
        // turn that level into a selection, which is checked again once the glide is over.
        EXPECT_EQ(PlayerData::SelectedLevel(), -1);
        auto* levels = Find(MenuSceneBuilder::c_LevelSelectMenu)->GetComponent<LevelSelectController>();
        Wait(1.0f);
        if (c.centred == -1) {
            // No routine was ever started and the content is still at its origin. Level 99 has no
            // card to go to, so it ends the same way as nothing stored.
            EXPECT_FALSE(levels->SnapRoutine());
            EXPECT_EQ(LevelSelectController::LocalPosition(*levels->m_Content), (engine::Vec2{0, 0}));
        } else {
            EXPECT_NEAR(Find("LevelItem_" + std::to_string(c.centred))->WorldRect().center().x, 540.0f, 0.5f);
        }
        EXPECT_EQ(PlayerData::SelectedLevel(), -1);
    }
}

TEST_F(MenuFlowTest, ChoosingACardAndGoingBackCrossFadesThePages) {
    Catalogue();
    FinishOnboarding();
    PlayerData::SetHasPlayedLevelSelectTutorial(true);
    Launch();
    TapAfterCooldown("LevelItem_3");
    EXPECT_EQ(PlayerData::SelectedLevel(), 3);
    // For a while both pages are active, one fading in and the other out. The old one is switched
    // off only when its fade ends, within the half second waited below.
    EXPECT_TRUE(Active(MenuSceneBuilder::c_PieceSelectMenu));
    EXPECT_TRUE(Active(MenuSceneBuilder::c_LevelSelectMenu)); // still fading out
    Wait(0.5f);
    EXPECT_FALSE(Active(MenuSceneBuilder::c_LevelSelectMenu));

    TapAfterCooldown(MenuSceneBuilder::c_PieceSelectMenuButton);
    Wait(0.5f);
    EXPECT_TRUE(Active(MenuSceneBuilder::c_LevelSelectMenu));
    EXPECT_FALSE(Active(MenuSceneBuilder::c_PieceSelectMenu));
    // Being active isn't enough: the page was faded out earlier, so its group must be back at full
    // alpha to be visible.
    EXPECT_FLOAT_EQ(Find(MenuSceneBuilder::c_LevelSelectMenu)->GetComponent<engine::CanvasGroup>()->alpha(),
                    1.0f);
}

// ---------------------------------------------------------------------------------------------- fades

class FadePage : public engine::ComponentT<FadePage, MenuBase> {};

// Replaces the menu scene with a single inactive page that has a CanvasGroup and a bare MenuBase,
// so that the fades run without any menu logic. The pointers are filled in when Boot builds the
// scene.
class MenuFadeTest : public MenuTestWorld {
  protected:
    void SetUp() override {
        MenuTestWorld::SetUp();
        engine::SceneManager::RegisterScene(0, [this] {
            engine::GameObject* o = engine::GameObject::Create("Page");
            m_Group = o->AddComponent<engine::CanvasGroup>();
            m_Page = o->AddComponent<FadePage>();
            o->SetActive(false);
        });
        engine::World::Boot(0);
        Frame();
    }
    engine::CanvasGroup* m_Group = nullptr;
    FadePage* m_Page = nullptr;
};

TEST_F(MenuFadeTest, OpenFadesInOverFourFramesOfATenthAndFinishesOnTheFifth) {
    std::vector<float> alphas;
    int finishedAt = -1, frame = 0;
    // The callback captures the frame counter by reference and so records the frame in which it is
    // called.
    m_Page->Open([&] { finishedAt = frame; });
    EXPECT_TRUE(m_Page->gameObject()->ActiveSelf());
    alphas.push_back(m_Group->alpha()); // the frame in which it started
    for (frame = 1; frame <= 5; ++frame) {
        Frame();
        alphas.push_back(m_Group->alpha());
    }
    // Open itself takes the first step, so the alpha is 0.25 before any frame has run and reaches
    // 1 in frame 3. The callback comes one frame after that, in frame 4, which is the fifth when
    // the opening one is counted.
    EXPECT_EQ(alphas, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(finishedAt, 4); // the fifth frame of the fade
}

TEST_F(MenuFadeTest, CloseRunsItsCallbackOnceAtTheEndThenDeactivatesThePage) {
    m_Page->Open();
    Frames(5);
    int calls = 0;
    bool activeInCallback = false;
    m_Page->Close([&] {
        ++calls;
        activeInCallback = m_Page->gameObject()->ActiveSelf();
    });
    // Close also takes its first step within the call: 0.75 at once, then 0.5, 0.25 and 0 after
    // three frames. The page is invisible by now, but the callback is still one frame away.
    Frames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(m_Group->alpha(), 0.0f);
    Frame();
    EXPECT_EQ(calls, 1);
    // The callback runs before the page is deactivated, so code in it can still rely on an active
    // page.
    EXPECT_TRUE(activeInCallback);
    EXPECT_FALSE(m_Page->gameObject()->ActiveSelf());
    Frames(5);
    EXPECT_EQ(calls, 1);
}

} // namespace
