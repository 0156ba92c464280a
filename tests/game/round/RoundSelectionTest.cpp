// Which round the game scene plays: the selection, a random level without one, and a selection that names
// nothing in the catalogue.
#include "RoundFixture.h"
#include <set>

#include "engine/Store.h"
#include "engine/ui/Image.h"

using namespace roundtest;

namespace {

class RoundSelection : public RoundFixture {
  protected:
    // Gives an empty string both when there is no control image and when it has no sprite yet, so
    // a test comparing names fails with a readable message. The controller itself is not checked:
    // the game scene has to be booted first.
    static std::string ControlPicture() {
        auto* control = GameController::Instance()->m_ControlImage.Get();
        return control && control->sprite() ? control->sprite()->name : "";
    }
};

} // namespace

TEST_F(RoundSelection, TheSelectedPieceIsPlayed) {
    Catalogue({{"a", 1, 1, 1, 1}, {"b", 2, 2, 2, 1}});
    // Row 1, column 0 of a level of two rows and two columns, so a swap of row and column would
    // show, both in the piece and in the sprite name b_1_0.
    Boot(2, 1, 0);
    Frame();
    EXPECT_EQ(Controller()->LevelData(), Level(2));
    EXPECT_EQ(Controller()->PieceData(), Piece(2, 1, 0));
    EXPECT_EQ(ControlPicture(), "b_1_0");
    // Stored at once, for the level list of the next launch.
    EXPECT_EQ(PlayerData::LastPlayedLevel(), 2);
    EXPECT_EQ(engine::Store::GetInt(PlayerData::LAST_PLAYED_LEVEL_KEY), 2);
}

TEST_F(RoundSelection, WithoutASelectionARandomLevelIsChosen) {
    Catalogue({{"a", 1, 1, 1, 1}, {"b", 2, 2, 2, 1}, {"c", 5, 1, 1, 1}});
    std::set<int> chosen;
    // Stops as soon as all three levels have turned up, after 30 runs at the latest. The run
    // number is the seed, so a failure repeats exactly.
    for (int run = 0; run < 30 && chosen.size() < 3; ++run) {
        SetUp();
        // Seeded before Boot, because the level is drawn while the scene starts.
        engine::Random::Seed(uint32_t(run));
        Catalogue({{"a", 1, 1, 1, 1}, {"b", 2, 2, 2, 1}, {"c", 5, 1, 1, 1}});
        engine::LogCapture log;
        Boot(-1);
        Frame();
        const LevelData* level = Controller()->LevelData();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(PlayerData::SelectedLevel(), level->ID()); // the choice becomes the selection
        EXPECT_EQ(Controller()->PieceData(), level->GetPiece(0, 0));
        // Having no selection is a normal start, unlike a selection that names nothing, and logs
        // no error.
        EXPECT_TRUE(log.Errors().empty());
        chosen.insert(level->ID());
        TearDown();
    }
    EXPECT_EQ(chosen, (std::set<int>{1, 2, 5}));
}

TEST_F(RoundSelection, ASelectionThatNamesNothingIsReportedAndReplacedByARandomLevel) {
    const struct {
        const char* name;
        int level, row, column;
        const char* error;
    } cases[] = {
        {"unknown level", 99, 0, 0,
         "GameController: no level with ID 99 in the catalogue; playing a random level"},
        {"unknown piece", 2, 5, 1, "GameController: level 2 has no piece (5, 1); playing a random level"},
        {"negative piece", 1, -1, 0, "GameController: level 1 has no piece (-1, 0); playing a random level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Catalogue({{"a", 1, 1, 1, 1}, {"b", 2, 2, 2, 1}});
        engine::LogCapture log;
        Boot(c.level, c.row, c.column);
        Frames(3);
        // The whole list is compared after several frames: the error comes once, not again each
        // frame, and no other error follows it.
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error});
        // The replacement is random even when the selected level exists and only its piece is
        // wrong, so the checks follow whichever level the controller took.
        const LevelData* level = Controller()->LevelData();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(PlayerData::SelectedLevel(), level->ID());
        // The piece is reset along with the level. A leftover (5, 1) would name nothing in the new
        // level either.
        EXPECT_EQ(PlayerData::SelectedLevelPiece(), (engine::Vector2Int{0, 0}));
        EXPECT_EQ(Controller()->PieceData(), level->GetPiece(0, 0));
        // The round goes on as usual.
        ToDrawing();
        ToResult();
        EXPECT_TRUE(PlayerData::HasPlayedLevel(level->ID(), 0, 0));
        TearDown();
    }
}

TEST_F(RoundSelection, AnEmptyCatalogueStartsNoRoundAndDoesNotCrash) {
    engine::Resources::AddData("AllLevelsData", {{"m_AllLevels", nlohmann::json::array()}});
    engine::Resources::AddData("GameConfig", nlohmann::json::object());
    engine::LogCapture log;
    Boot(-1);
    RunFor(3);
    EXPECT_EQ(Controller()->LevelData(), nullptr);
    EXPECT_TRUE(log.Contains("GameController: the catalogue has no level to play"));
    // With no level there is nothing to draw, and the canvas is still off after three seconds.
    EXPECT_FALSE(engine::FindObjectOfType<DrawableImage>()->IsCanvasEnabled());
    Controller()->EndGame(); // nothing to record
    RunFor(3);
    EXPECT_EQ(PlayerData::GamesPlayed(), 0);
    // The menu button still works without a round, so the player is not stuck in an empty game
    // scene.
    Tap(GameSceneBuilder::c_MenuButton);
    Frames(2);
    EXPECT_EQ(engine::SceneManager::ActiveSceneIndex(), 0);
}
