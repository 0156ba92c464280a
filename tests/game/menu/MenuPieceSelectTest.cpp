// The piece grid: its size from the thumbnails, locks and stars of the tiles, the rebuild for another level,
// and a tile starting the round.
#include "MenuTestWorld.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menu/MenuController.h"
#include "menu/PieceItem.h"
#include "menu/PieceSelectController.h"
#include "ui/LockedShake.h"

using menutest::MenuTestWorld;

namespace {

// The page alone, with a 600 x 600 grid and the game's tile template.
class MenuPieceGridTest : public MenuTestWorld {
  protected:
    // Call it after Catalogue: the scene reads AllLevelsData::Instance() while Boot builds it. The
    // page is wired by hand with the fields these tests need, so anything else a test looks at,
    // such as the title or the panel, is added by that test before Open.
    void LaunchPage() {
        engine::SceneManager::RegisterScene(0, [this] {
            MenuSceneBuilder::RegisterTemplates();
            engine::GameObject* page = engine::GameObject::Create("TestPieces");
            page->AddComponent<engine::CanvasGroup>();
            m_Page = page->AddComponent<PieceSelectController>();
            m_Page->m_AllLevels = AllLevelsData::Instance();
            engine::GameObject* grid = engine::GameObject::Create("Grid", page);
            grid->Rect().sizeDelta = {600, 600};
            m_Page->m_Grid = grid->AddComponent<engine::GridLayoutGroup>();
            m_Page->m_FinalImageRoot = engine::GameObject::Create("FinalRoot", page);
            // RegisterTemplates has to run first, because the tile template is looked up by its
            // name here.
            engine::GameObject* tiles =
                engine::Resources::LoadTemplate(MenuSceneBuilder::c_PieceItemTemplate);
            m_Page->m_Piece = tiles->FindChild("PieceItem")->GetComponent<PieceItem>();
            // The page stays inactive until Open, so that a level is selected before the page is
            // first shown.
            page->SetActive(false);
        });
        engine::SceneManager::RegisterScene(1, [] {});
        engine::World::Boot(0);
        Frame();
    }
    // The page is not told its level: it goes by the selection in PlayerData, so the selection is
    // stored before the page is activated. The frame afterwards lets the page settle before sizes
    // are read.
    void Open(int levelID) {
        PlayerData::SetSelectedLevel(levelID);
        m_Page->gameObject()->SetActive(true);
        Frame();
    }
    // The page object survives, so m_Page stays valid, but its tiles are dropped. A pointer taken
    // from Tile before Close must not be used after it.
    void Close() {
        m_Page->gameObject()->SetActive(false);
        Frame();
    }
    engine::Vec2 GridSize() const { return m_Page->m_Grid->gameObject()->Size(); }
    // Tiles run row by row: with 2 columns, index 5 is row 2, column 1. An index past the end
    // throws from at() instead of reading stray memory.
    PieceItem* Tile(int i) const { return m_Page->PieceItems().at(size_t(i)).Get(); }
    static bool Pressable(const PieceItem* t) { return t->GetComponent<engine::Button>()->Interactable(); }

    PieceSelectController* m_Page = nullptr;
};

TEST_F(MenuPieceGridTest, TheGridTakesTheAspectOfThePictureAssembledFromTheThumbnails) {
    // Two columns and three rows of 100 x 100 thumbnails make a 200 x 300 picture. The grid keeps
    // its width of 600, so its height becomes 600 * 300 / 200 = 900 and each cell 300 x 300.
    Catalogue({{"tall", 1, 2, 3}}, {});
    LaunchPage();
    Open(1);
    EXPECT_EQ(GridSize(), (engine::Vec2{600, 900}));
    EXPECT_EQ(m_Page->m_Grid->cellSize(), (engine::Vec2{300, 300}));
    EXPECT_EQ(m_Page->m_Grid->constraintCount(), 2);
    // The designed size is kept apart from the current one, since closing the page has to restore
    // it.
    EXPECT_EQ(m_Page->OriginalGridSize(), (engine::Vec2{600, 600}));
    ASSERT_EQ(m_Page->PieceItems().size(), 6u);
    EXPECT_EQ(Tile(5)->gameObject()->Name(), "PieceItem_2_1");
    EXPECT_EQ(Tile(5)->Position(), (engine::Vector2Int{2, 1}));
    // The final picture (512 x 768) is scaled to the grid's width.
    EXPECT_NEAR(m_Page->FinalImage()->WorldRect().width, 600.0f, 0.01f);
}

TEST_F(MenuPieceGridTest, ThePageShowsTheLevelsNameAndItsPanelFitsTheGrid) {
    Catalogue({{"tall", 1, 2, 3}, {"small", 2, 2, 1}}, {});
    LaunchPage();
    engine::GameObject* title = engine::GameObject::Create("Title", m_Page->gameObject());
    m_Page->m_Title = title->AddComponent<engine::Text>();
    engine::GameObject* panel = engine::GameObject::Create("Panel", m_Page->gameObject());
    panel->SetSize({960, 1440});
    m_Page->m_Panel = panel;
    // The margin counts on both sides: 600 + 2 * 80 = 760 wide and 900 + 2 * 60 = 1020 high.
    m_Page->m_PanelMargin = {80, 60};
    Open(1);
    EXPECT_EQ(m_Page->m_Title->text(), "Tall");
    EXPECT_EQ(panel->Size(), (engine::Vec2{760, 1020})); // the 600 x 900 grid and its border
    Close();
    // The panel returns to its designed size on closing, just as the grid does, so the second
    // level is not measured from the first one's panel.
    EXPECT_EQ(panel->Size(), (engine::Vec2{960, 1440}));
    Open(2);
    EXPECT_EQ(m_Page->m_Title->text(), "Small");
    EXPECT_EQ(panel->Size(), (engine::Vec2{760, 420})); // 600 x 300
}

TEST_F(MenuPieceGridTest, ThumbnailsAlreadyInTheGridsAspectLeaveItsHeight) {
    // The square picture matches the square grid, so the height stays 600 while the cells take the
    // thumbnails' 3:2 shape: 600 / 2 by 600 / 3.
    Catalogue({{"wide", 1, 2, 3}}, {}, 150, 100); // 300 wide, 300 high
    LaunchPage();
    Open(1);
    EXPECT_EQ(GridSize(), (engine::Vec2{600, 600}));
    EXPECT_EQ(m_Page->m_Grid->cellSize(), (engine::Vec2{300, 200}));
}

TEST_F(MenuPieceGridTest, ReopeningForAnotherLevelStartsFromTheDesignedGrid) {
    // The 1 x 2 level comes first because it stretches the grid the most, to 600 x 1200. A height
    // left over from it would show in the sizes checked after closing.
    Catalogue({{"small", 1, 2, 2}, {"big", 2, 3, 3}, {"tall", 3, 1, 2}}, {});
    LaunchPage();
    Open(3);
    EXPECT_EQ(GridSize(), (engine::Vec2{600, 1200}));
    Close();
    EXPECT_EQ(GridSize(), (engine::Vec2{600, 600}));
    EXPECT_TRUE(m_Page->PieceItems().empty());
    EXPECT_EQ(m_Page->FinalImage(), nullptr);
    EXPECT_EQ(m_Page->m_Grid->gameObject()->ChildCount(), 0);

    Open(1);
    EXPECT_EQ(m_Page->PieceItems().size(), 4u);
    Close();
    Open(2);
    EXPECT_EQ(m_Page->PieceItems().size(), 9u);
    // Nine children and not thirteen: the four tiles of the level opened before are gone from the
    // grid as well as from the list.
    EXPECT_EQ(m_Page->m_Grid->gameObject()->ChildCount(), 9);
    EXPECT_EQ(m_Page->m_Grid->cellSize(), (engine::Vec2{200, 200}));
    EXPECT_EQ(m_Page->m_FinalImageRoot->ChildCount(), 1);           // the holder
    EXPECT_EQ(m_Page->m_FinalImageRoot->Child(0)->ChildCount(), 1); // one picture in it
}

TEST_F(MenuPieceGridTest, LocksStarsAndTheOnlyTileOfTheTutorial) {
    // 4 stars earned elsewhere; the 2 x 2 level's pieces need 0, 0, 4 and 5.
    Catalogue(
        {{"earned", 1, 2, 2}, {.name = "grid", .id = 2, .columns = 2, .rows = 2, .prices = {0, 0, 4, 5}}},
        {});
    // A match of 0.7 earns 2 stars, so these two plays give the 4 stars that the prices are
    // compared with. The third play earns none and must not raise the total to 5.
    Play(1, 0, 0, 0.7f);
    Play(1, 0, 1, 0.7f);
    Play(2, 0, 1, 0.1f); // played, no star
    LaunchPage();
    Open(2);
    struct Row {
        int tile;
        bool locked;
        // The price is expected on unlocked tiles too. A price equal to the stars earned unlocks:
        // 4 is open with 4 stars, 5 is not.
        const char* price;
    } rows[] = {{0, false, "0"}, {1, false, "0"}, {2, false, "4"}, {3, true, "5"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tile);
        EXPECT_EQ(Tile(r.tile)->m_LockObject->ActiveSelf(), r.locked);
        EXPECT_EQ(Tile(r.tile)->m_StarsToUnlock->text(), r.price);
        EXPECT_EQ(Pressable(Tile(r.tile)), !r.locked);
    }
    // A tap on the locked tile shakes it; one locked by the guide below does not.
    Tile(3)->GetComponent<engine::Button>()->OnPointerClick({});
    EXPECT_TRUE(Tile(3)->m_LockedShake->IsShaking());

    // Tile 1 costs nothing, so from here on the guide's lock alone keeps it from being pressed.
    // That separates this lock from the one for missing stars, which answers a tap with a shake.
    m_Page->LockAllInteractionsBut(0);
    Tile(1)->GetComponent<engine::Button>()->OnPointerClick({});
    EXPECT_FALSE(Tile(1)->m_LockedShake->IsShaking());
    EXPECT_TRUE(Pressable(Tile(0)));
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(Pressable(Tile(i)));
    m_Page->ShowTutorial(0);
    EXPECT_TRUE(Tile(0)->m_TutorialHand->ActiveSelf());
    EXPECT_FALSE(Tile(1)->m_TutorialHand->ActiveSelf());

    // A piece with 2 stars shows the first two star icons only.
    Close();
    Open(1);
    const PieceItem* two = Tile(0);
    EXPECT_TRUE(two->m_Stars[0]->ActiveSelf());
    EXPECT_TRUE(two->m_Stars[1]->ActiveSelf());
    EXPECT_FALSE(two->m_Stars[2]->ActiveSelf());
    // Index 2 is row 1, column 0, which was never played; the 2-star plays were on indices 0 and
    // 1.
    EXPECT_FALSE(Tile(2)->m_Stars[0]->ActiveSelf());
}

TEST_F(MenuPieceGridTest, ACompletedLevelShowsItsPictureInsteadOfThumbnailsAndCovers) {
    Catalogue({{"done", 1, 2, 1}, {"half", 2, 2, 1}}, {});
    CompleteLevel(1);
    // One of the two pieces is played, so the level is begun but not complete. Tile 0 then shows
    // its thumbnail and tile 1 its cover, with the final picture hidden.
    Play(2, 0, 0, 0.9f);
    LaunchPage();
    Open(1);
    EXPECT_TRUE(m_Page->FinalImage()->ActiveSelf());
    // The animator gets one more frame before its state is read.
    Frame();
    EXPECT_EQ(m_Page->FinalImage()->GetComponent<engine::Animator>()->CurrentStateName(), "Happy");
    EXPECT_FALSE(Tile(0)->m_Thumbnail->Enabled());
    EXPECT_FALSE(Tile(0)->m_Cover->Enabled());
    Close();
    Open(2);
    EXPECT_FALSE(m_Page->FinalImage()->ActiveSelf());
    EXPECT_EQ(Tile(0)->m_Thumbnail->sprite()->name, "half_0_0_thumbnail");
    EXPECT_EQ(Tile(1)->m_Cover->sprite()->name, "pattern_hidden");
}

TEST_F(MenuPieceGridTest, AnEmptyPieceIsLoggedAndLeavesTheTileAsItIs) {
    // No stars are earned, so the price of 9 keeps tile 1 locked. The lock is what shows below
    // that the tile was not reset.
    Catalogue({{.name = "grid", .id = 1, .columns = 2, .rows = 1, .prices = {0, 9}}}, {});
    LaunchPage();
    Open(1);
    PieceItem* tile = Tile(1);
    // The capture starts after the page is open, so that the list holds just what SetData logs.
    engine::LogCapture log;
    tile->SetData(nullptr);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Piece Data is null"}));
    EXPECT_EQ(tile->PieceData(), Level(1)->GetPiece(0, 1));
    EXPECT_TRUE(tile->m_LockObject->ActiveSelf());
}

// Through the whole scene: a card, then a tile.
class MenuPieceSelectTest : public MenuTestWorld {};

TEST_F(MenuPieceSelectTest, PressingATileSelectsThePieceAndLoadsTheRound) {
    Catalogue();
    // This completes "sun" (1 piece) and "cone" (2 pieces) with 3 stars each, which gives the 9 on
    // the star counter.
    FinishOnboarding();
    // Marks the level list's guide as seen, so that it does not stand in the way of the card.
    PlayerData::SetHasPlayedLevelSelectTutorial(true);
    Launch();
    TapAfterCooldown("LevelItem_4");
    Wait(0.5f);
    EXPECT_EQ(Find(MenuSceneBuilder::c_PieceSelectStarCounter)->GetComponent<engine::Text>()->text(), "9");
    // The card's tap and the tile's share one cooldown, so the helper lets it pass first. Piece
    // (0, 1) of level 4 costs 0 and is therefore open.
    TapAfterCooldown("PieceItem_0_1");
    EXPECT_EQ(PlayerData::SelectedLevel(), 4);
    EXPECT_EQ(PlayerData::SelectedLevelPiece(), (engine::Vector2Int{0, 1}));
    EXPECT_EQ(engine::SceneManager::ActiveSceneIndex(), 1);
}

} // namespace
