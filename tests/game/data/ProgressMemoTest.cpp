// Remembered progress answers must always equal what the store says right now.
#include <random>

#include "DataTestSupport.h"
#include "engine/Format.h"

using datatest::DataFixture;
using datatest::LevelJson;
using engine::Store;

namespace {

// Compares each answer of the game with one recomputed from the store. The two must agree after
// any write, a change of store or a change of catalogue.
class ProgressMemo : public DataFixture {
  protected:
    // Counted straight from the store, without any of the game's own progress code.
    static int FreshStars(const LevelData* level) {
        int stars = 0;
        for (const PieceData* piece : level->Pieces()) {
            // The key is spelled out here and not taken from MatchKey, so a mistake in MatchKey
            // cannot hide itself by appearing on both sides.
            const std::string key = engine::Format("MATCH_LEVEL_{0}_{1}_{2}", level->ID(),
                                                   piece->PieceIndex().x, piece->PieceIndex().y);
            // A key that holds an int still exists but reads as 0, so it is rated as a match of 0.
            if (Store::HasKey(key)) stars += GameConfig::Instance()->GetStars(Store::GetFloat(key));
        }
        return stars;
    }
    static int FreshTotal() {
        int total = 0;
        for (const LevelData* level : AllLevelsData::Instance()->AllLevels())
            total += FreshStars(level);
        return total;
    }
    // The store is counted before the game is asked. A level or piece is unlocked once the total
    // reaches its price, so a price of 0 is open from the start.
    static void ExpectFresh(const std::string& step) {
        SCOPED_TRACE(step);
        const int total = FreshTotal();
        // If the total is wrong the unlock checks below would fail as well, so the helper stops
        // here. This ends only the helper; the caller has to look at HasFatalFailure.
        ASSERT_EQ(PlayerData::TotalStars(), total);
        for (const LevelData* level : AllLevelsData::Instance()->AllLevels()) {
            EXPECT_EQ(level->Stars(), FreshStars(level));
            EXPECT_EQ(level->IsUnlocked(), total >= level->StarsToUnlock());
            for (const PieceData* piece : level->Pieces())
                EXPECT_EQ(piece->IsUnlocked(), total >= piece->StarsToUnlock());
        }
    }
    // Variant 0 holds levels 1 and 2, any other value levels 2 and 7. Stored matches survive the
    // swap, so level 2 keeps its stars while those of level 1 leave or rejoin the total.
    void TwoCatalogues(int variant) {
        AllLevelsData::Reset();
        if (variant == 0)
            Catalogue({{"level_a", LevelJson(1, "a", 2, 2, {0, 1, 3, 6})},
                       {"level_b", LevelJson(2, "b", 3, 1, {2, 4, 8})}});
        else
            Catalogue({{"level_b", LevelJson(2, "b", 3, 1, {2, 4, 8})},
                       {"level_c", LevelJson(7, "c", 1, 2, {0, 5})}});
    }
};

TEST_F(ProgressMemo, RandomWritesNeverLeaveAStaleAnswer) {
    TwoCatalogues(0);
    // A fixed seed gives the same steps on each run, so the step number in a failure message can
    // be reproduced.
    std::mt19937 rng(14);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int step = 0; step < 600; ++step) {
        // Fetched again in each step, because the step before may have replaced the catalogue.
        const auto& levels = AllLevelsData::Instance()->AllLevels();
        const LevelData* level = levels[size_t(pick(int(levels.size())))];
        const PieceData* piece = level->Pieces()[size_t(pick(int(level->Pieces().size())))];
        // Whole hundredths from 0.00 to 1.00, both ends included.
        const float match = float(pick(101)) / 100.f;
        std::string what;
        // Three of the eight outcomes are ordinary best-match writes; each other branch has one.
        switch (pick(8)) {
        case 0:
        case 1:
        case 2:
            PlayerData::SetLevelMatch(piece->LevelID(), piece->PieceIndex(), match);
            what = "best match";
            break;
        case 3: // a lower match written straight to the store
            // Goes past the rule that a best match never falls, so the star count can go down and
            // a remembered total must follow.
            Store::SetFloat(piece->MatchKey(), match);
            what = "raw match";
            break;
        case 4: // the same key with the wrong type reads as 0 but counts as played
            Store::SetInt(piece->MatchKey(), 1);
            what = "int under a match key";
            break;
        case 5:
            // These keys hold no stars, so the answers must stay the same.
            piece->SetAttempts(pick(5));
            PlayerData::SetGamesPlayed(step);
            what = "unrelated keys";
            break;
        case 6:
            // Happens in one of 32 steps on average, so progress has time to build up before it is
            // wiped.
            if (pick(4) == 0) {
                Store::OpenInMemory();
                what = "fresh store";
            } else {
                what = "no write";
            }
            break;
        default:
            TwoCatalogues(pick(2));
            what = "catalogue swapped";
            break;
        }
        ExpectFresh("step " + std::to_string(step) + ": " + what);
        // Stops at the first wrong total, as later steps would only repeat the failure.
        if (HasFatalFailure()) return;
    }
}

TEST_F(ProgressMemo, CatalogueThatAppearsLaterIsCountedWithTheStoredValues) {
    // The match is stored before any catalogue exists. The total of 0 read next must not be
    // remembered once the catalogue arrives, where 0.9 is worth 3 stars.
    Store::SetFloat("MATCH_LEVEL_1_0_0", 0.9f);
    EXPECT_EQ(PlayerData::TotalStars(), 0); // no catalogue yet
    Catalogue({{"level_a", LevelJson(1, "a", 2, 1)}});
    EXPECT_EQ(PlayerData::TotalStars(), 3);
}

TEST_F(ProgressMemo, KeysFollowAPieceThatIsReaddressed) {
    Catalogue({{"level_a", LevelJson(1, "a", 2, 1)}});
    PieceData* piece = Piece(0, 0);
    EXPECT_EQ(piece->MatchKey(), "MATCH_LEVEL_1_0_0");
    // The first key has already been read, so a remembered text would be out of date after this
    // call.
    piece->SetPieceIndex({0, 1});
    EXPECT_EQ(piece->MatchKey(), "MATCH_LEVEL_1_0_1");
    EXPECT_EQ(piece->LEVEL_ATTEMPS_KEY(), "Level1_Piece0_1_Attempts");
    // Written straight to the field, so no setter can tell the piece; the next key must still
    // carry ID 5.
    Level(0)->m_ID = 5;
    EXPECT_EQ(piece->PLAYED_ORDER_KEY(), "Level5_Piece0_1_PlayedOrder");
}

} // namespace
