/*
 * Checks how player progress is named, stored and read back. Most tests write through PlayerData
 * or a piece and then look at the raw keys in the store, so a changed key name that would lose
 * saved progress shows up. The fixture opens an in-memory store for each test; one test replaces
 * it with a recording backend and another with a folder on disk. Tests that go through Piece need
 * Catalogue to be called first.
 */
#include <filesystem>
#include <unistd.h>

#include "DataTestSupport.h"

using datatest::DataFixture;
using datatest::LevelJson;
using engine::Store;
using engine::Vector2Int;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class DataPlayer : public DataFixture {};

// Remembers what was saved, so a test can see that a write reached the backend at once.
class RecordingBackend : public engine::StoreBackend {
  public:
    // Keeps the pointer and not a copy, so the test sees each save in its own map.
    explicit RecordingBackend(engine::StoreValues* saved) : m_Saved(saved) {}
    engine::StoreValues Load() override { return {}; }
    // Receives the complete set of values on each save, so the copy replaces the earlier one. It
    // reports success and leaves the error text alone.
    bool Save(const engine::StoreValues& values, std::string&) override {
        *m_Saved = values;
        return true;
    }

  private:
    engine::StoreValues* m_Saved;
};

// Pins the exact key texts. The numbers are level ID, row and column, so level 3 with index {0, 2}
// ends in 3_0_2.
TEST_F(DataPlayer, KeysUseLevelRowAndColumn) {
    LevelData level;
    level.m_ID = 3;
    PieceData piece;
    // The piece takes the level ID for its keys from this pointer, so it has to be set before a
    // key is asked for. No catalogue is needed.
    piece.m_LevelData = &level;
    piece.m_PieceIndex = {0, 2};
    EXPECT_EQ(PlayerData::LevelMatchKey(3, 0, 2), "MATCH_LEVEL_3_0_2");
    EXPECT_EQ(piece.LEVEL_ATTEMPS_KEY(), "Level3_Piece0_2_Attempts");
    EXPECT_EQ(piece.PLAYED_ORDER_KEY(), "Level3_Piece0_2_PlayedOrder");
    EXPECT_EQ(piece.PLAYED_ORDER_GLOBAL_KEY(), "Level3_Piece0_2_PlayedOrderGlobal");

    PlayerData::SetLevelMatch(3, {0, 2}, 0.5f);
    piece.SetAttempts(4);
    EXPECT_TRUE(Store::HasKey("MATCH_LEVEL_3_0_2"));
    EXPECT_EQ(Store::GetInt("Level3_Piece0_2_Attempts"), 4);
    EXPECT_EQ(piece.Attempts(), 4);
    EXPECT_TRUE(PlayerData::HasPlayedLevel(&piece));

    // Row and column are not interchangeable.
    PlayerData::SetLevelMatch(1, {1, 0}, 0.5f);
    EXPECT_TRUE(Store::HasKey("MATCH_LEVEL_1_1_0"));
    // The match was stored for row 1, column 0, so row 0, column 1 must still be unplayed.
    EXPECT_FALSE(PlayerData::HasPlayedLevel(1, 0, 1));
    EXPECT_FALSE(Store::HasKey("MATCH_LEVEL_1_0_1"));
}

// Writing a lower match must leave the stored one alone: 0.2, 0.6, 0.5 ends at 0.6.
TEST_F(DataPlayer, BestMatchNeverDecreases) {
    const struct {
        std::vector<float> writes;
        float best;
    } cases[] = {
        {{0.7f, 0.4f}, 0.7f}, {{0.7f, 0.9f}, 0.9f}, {{0.3f, 0.3f}, 0.3f}, {{0.2f, 0.6f, 0.5f}, 0.6f}};
    int level = 0;
    for (const auto& c : cases) {
        // Each case gets its own level number, so the best match of one case cannot hide a wrong
        // result in the next.
        ++level;
        for (float m : c.writes)
            PlayerData::SetLevelMatch(level, {0, 0}, m);
        EXPECT_EQ(PlayerData::GetLevelMatch(level, 0, 0), c.best) << "case " << level;
    }
}

// An unplayed piece reads as -1, which keeps it apart from a real result of 0. The zero has to be
// stored, and it makes the piece played but, without a star, not completed.
TEST_F(DataPlayer, FirstMatchOfZeroCountsAsPlayed) {
    Catalogue({{"level_a", LevelJson(1, "a", 1, 1)}});
    const PieceData* piece = Piece(0, 0);
    EXPECT_EQ(PlayerData::GetLevelMatch(1, {0, 0}), -1.f);
    PlayerData::SetLevelMatch(1, {0, 0}, 0.f);
    EXPECT_TRUE(piece->HasPlayed());
    EXPECT_EQ(PlayerData::GetLevelMatch(1, {0, 0}), 0.f);
    EXPECT_EQ(piece->Stars(), 0);
    EXPECT_FALSE(piece->IsCompleted());
}

// Each flag is an int in the store and only 1 means true. A missing key, 0, 2 and -1 all read as
// false.
TEST_F(DataPlayer, FlagsReadTrueOnlyForOne) {
    const struct {
        const char* key;
        bool (*get)();
        void (*set)(bool);
    } flags[] = {
        {"HAS_PLAYED_MENU_TUTORIAL", PlayerData::HasPlayedMenuTutorial, PlayerData::SetHasPlayedMenuTutorial},
        {"HAS_PLAYED_LEVEL_SELECT_TUTORIAL", PlayerData::HasPlayedLevelSelectTutorial,
         PlayerData::SetHasPlayedLevelSelectTutorial},
        {"HAS_REVIEWED", PlayerData::HasReviewed, PlayerData::SetHasReviewed},
    };
    for (const auto& f : flags) {
        EXPECT_FALSE(f.get()) << f.key;
        for (int stored : {0, 2, -1}) {
            Store::SetInt(f.key, stored);
            EXPECT_FALSE(f.get()) << f.key << " = " << stored;
        }
        Store::SetInt(f.key, 1);
        EXPECT_TRUE(f.get()) << f.key;
        f.set(false);
        // The default of -5 tells a stored 0 from a missing key: setting false writes 0 and does
        // not delete.
        EXPECT_EQ(Store::GetInt(f.key, -5), 0) << f.key;
        f.set(true);
        EXPECT_EQ(Store::GetInt(f.key), 1) << f.key;
    }
}

// No explicit save is called here; each value must already be in the backend when the setter
// returns.
TEST_F(DataPlayer, EveryWriteIsSavedAtOnce) {
    Catalogue({{"level_a", LevelJson(1, "a", 2, 1)}});
    engine::StoreValues saved;
    // Takes the place of the in-memory store that the fixture opened.
    Store::Open(std::make_unique<RecordingBackend>(&saved));
    // Throws if the key was not saved or holds another type, so either mistake fails the test.
    auto savedInt = [&](const std::string& key) { return std::get<int>(saved.at(key)); };

    PlayerData::SetLevelMatch(1, {0, 1}, 0.5f);
    EXPECT_EQ(std::get<float>(saved.at("MATCH_LEVEL_1_0_1")), 0.5f);
    PlayerData::SetGamesPlayed(7);
    EXPECT_EQ(savedInt("GAMES_PLAYED"), 7);
    PlayerData::SetHasPlayedMenuTutorial(true);
    EXPECT_EQ(savedInt("HAS_PLAYED_MENU_TUTORIAL"), 1);
    PlayerData::SetHasPlayedLevelSelectTutorial(true);
    EXPECT_EQ(savedInt("HAS_PLAYED_LEVEL_SELECT_TUTORIAL"), 1);
    PlayerData::SetHasReviewed(true);
    EXPECT_EQ(savedInt("HAS_REVIEWED"), 1);
    Piece(0, 0)->SetAttempts(2);
    EXPECT_EQ(savedInt("Level1_Piece0_0_Attempts"), 2);
    // Piece (0, 1) has a star by now, so the first read of piece (0, 0) fixes position 2.
    EXPECT_EQ(Piece(0, 0)->PlayedOrderPosition(), 2);
    // Reading the position is itself a write: the computed value is saved by the getter.
    EXPECT_EQ(savedInt("Level1_Piece0_0_PlayedOrder"), 2);
    EXPECT_EQ(Piece(0, 0)->PlayedOrderGlobalPosition(), 2);
    EXPECT_EQ(savedInt("Level1_Piece0_0_PlayedOrderGlobal"), 2);
}

// A position is the number of completed pieces plus one, counted within the level or over the
// whole catalogue. It is stored at the first read and does not move afterwards.
TEST_F(DataPlayer, PlayedOrderIsFixedAtTheFirstRead) {
    Catalogue({{"level_a", LevelJson(1, "a", 5, 1)}, {"level_b", LevelJson(2, "b", 2, 1)}});
    Play(Piece(0, 0), 0.9f);
    Play(Piece(0, 1), 0.5f);
    Play(Piece(0, 2), 0.1f); // played without a star: not completed
    Play(Piece(1, 0), 0.4f);
    const PieceData* piece = Piece(0, 4);
    // Level 1 has two completed pieces, so the position is 3; the one in level 2 raises the global
    // position to 4.
    EXPECT_EQ(piece->PlayedOrderPosition(), 3);
    EXPECT_EQ(piece->PlayedOrderGlobalPosition(), 4);

    // Three more completions, the piece itself among them, must not change the positions already
    // fixed.
    Play(Piece(0, 3), 1.f);
    Play(Piece(1, 1), 1.f);
    Play(piece, 1.f);
    EXPECT_EQ(piece->PlayedOrderPosition(), 3);
    EXPECT_EQ(piece->PlayedOrderGlobalPosition(), 4);
    // Another piece read now sees the new counts; positions may repeat between pieces.
    EXPECT_EQ(Piece(0, 2)->PlayedOrderPosition(), 5);
    // Now 4 pieces of level 1 and 2 of level 2 are completed: 4 + 1 = 5 in the level and 6 + 1 = 7
    // overall.
    EXPECT_EQ(Piece(0, 2)->PlayedOrderGlobalPosition(), 7);
}

// In an onboarding level one play is enough to count, even with a match of 0 and no star, so the
// next piece gets position 2.
TEST_F(DataPlayer, PlayedOrderCountsOnboardingPiecesPlayedOnce) {
    Catalogue({{"level_sun", LevelJson(1, "sun", 3, 1)}}, {"level_sun"});
    Play(Piece(0, 0), 0.f);
    EXPECT_EQ(Piece(0, 1)->PlayedOrderPosition(), 2);
    EXPECT_EQ(Piece(0, 1)->PlayedOrderGlobalPosition(), 2);
}

TEST_F(DataPlayer, CountersDefaultToZero) {
    Catalogue({{"level_a", LevelJson(1, "a", 1, 1)}});
    EXPECT_EQ(PlayerData::GamesPlayed(), 0);
    EXPECT_EQ(Piece(0, 0)->Attempts(), 0);
    PlayerData::SetGamesPlayed(PlayerData::GamesPlayed() + 1);
    EXPECT_EQ(PlayerData::GamesPlayed(), 1);
}

TEST_F(DataPlayer, RestartKeepsStoredValuesAndResetsTheSelection) {
    // The process ID keeps parallel runs apart, and the folder is emptied first so that old values
    // cannot pass the test.
    auto dir = std::filesystem::temp_directory_path() / ("memodraw_data_restart_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    Store::Open(dir);
    PlayerData::SetLevelMatch(2, {1, 0}, 0.75f);
    PlayerData::SetGamesPlayed(3);
    PlayerData::SetHasPlayedMenuTutorial(true);
    PlayerData::SetSelectedLevel(2);
    PlayerData::SetSelectedLevelPiece({1, 0});
    EXPECT_EQ(PlayerData::SelectedLevel(), 2);

    // A new launch: the store is opened again from disk, the selection starts over.
    Store::Close();
    // The selection is held in memory and not in the store, so it has to be reset by hand to
    // imitate a new process.
    PlayerData::ResetSelection();
    Store::Open(dir);
    EXPECT_EQ(PlayerData::GetLevelMatch(2, 1, 0), 0.75f);
    EXPECT_EQ(PlayerData::GamesPlayed(), 3);
    EXPECT_TRUE(PlayerData::HasPlayedMenuTutorial());
    EXPECT_EQ(PlayerData::SelectedLevel(), -1);
    EXPECT_EQ(PlayerData::SelectedLevelPiece(), Vector2Int(0, 0));
    // The store is closed before its folder is deleted.
    Store::Close();
    std::filesystem::remove_all(dir);
}

} // namespace
