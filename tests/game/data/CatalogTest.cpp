/*
 * Builds small catalogues from JSON and checks what levels, pieces and configuration derive from
 * them: stars, completion, unlocking, numbering, resource names and tolerance of bad data. A test
 * first registers its assets, then reaches the shared catalogue and configuration through
 * Instance(), and records results with Play. Stars come from a piece's stored best match and the
 * configured thresholds; their total decides what is unlocked. Levels are compared by object
 * identity, so the catalogue and the configuration must hand out the same objects.
 */
#include <set>

#include "DataTestSupport.h"
#include "engine/Log.h"
#include "engine/Time.h"

using datatest::DataFixture;
using datatest::LevelJson;
using engine::Vector2Int;

namespace {

// Gives the suite its own name while taking Catalogue, Play, Level and Piece from the shared
// fixture. Piece(level, index) takes zero-based positions in the catalogue and in the level's
// piece array, not IDs.
class DataCatalog : public DataFixture {};

TEST_F(DataCatalog, StarRuleCountsAMatchAtAThresholdAsReached) {
    Catalogue({{"level_a", LevelJson(1, "a", 1, 1)}});
    const GameConfig* config = GameConfig::Instance();
    // Each threshold is tested at its exact value and just below it: 0.85 gives 3 stars and 0.8499
    // gives 2. The comparison must include equality.
    const struct {
        float match;
        int stars;
    } cases[] = {{1.f, 3},     {0.85f, 3}, {0.8499f, 2}, {0.65f, 2},
                 {0.6499f, 1}, {0.4f, 1},  {0.3999f, 0}, {0.f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(config->GetStars(c.match), c.stars) << c.match;

    // A piece's stars come from its stored best match through the same rule.
    Play(Piece(0, 0), 0.65f);
    EXPECT_EQ(Piece(0, 0)->Stars(), 2);
}

TEST_F(DataCatalog, UnplayedPieceHasNothing) {
    Catalogue({{"level_a", LevelJson(1, "a", 2, 1)}});
    const PieceData* piece = Piece(0, 0);
    EXPECT_FALSE(piece->HasPlayed());
    EXPECT_EQ(piece->Stars(), 0);
    EXPECT_FALSE(piece->IsCompleted());
    EXPECT_EQ(PlayerData::TotalStars(), 0);
    EXPECT_FALSE(Level(0)->HasPlayedAll());
}

TEST_F(DataCatalog, PlayedBelowOneStarCompletesOnlyAnOnboardingPiece) {
    // The second argument names the onboarding levels, so both levels get the same poor match and
    // differ only in that role.
    Catalogue({{"level_sun", LevelJson(1, "sun", 1, 1)}, {"level_fish", LevelJson(2, "fish", 1, 1)}},
              {"level_sun"});
    // A match of 0.1 lies under the lowest threshold of 0.4, so the piece counts as played but
    // earns no star. For an onboarding piece playing is enough; any other piece stays incomplete,
    // although its level reports that everything was played.
    Play(Piece(0, 0), 0.1f);
    Play(Piece(1, 0), 0.1f);
    EXPECT_TRUE(Piece(0, 0)->IsCompleted());
    EXPECT_EQ(Piece(0, 0)->Stars(), 0);
    EXPECT_FALSE(Piece(1, 0)->IsCompleted());
    EXPECT_TRUE(Level(0)->IsCompleted());
    EXPECT_FALSE(Level(1)->IsCompleted());
    EXPECT_TRUE(Level(1)->HasPlayedAll());
}

TEST_F(DataCatalog, OnboardingLevelsAreTheCatalogueObjects) {
    Catalogue({{"level_sun", LevelJson(1, "sun", 2, 1)}, {"level_fish", LevelJson(2, "fish", 1, 1)}},
              {"level_sun"});
    // Load the configuration first: the catalogue must still get the same level object.
    const GameConfig* config = GameConfig::Instance();
    ASSERT_EQ(config->OnboardingLevels().size(), 1u);
    // Compares pointers: were the configuration to build its own copy of the level, the onboarding
    // checks would fail for the catalogue's levels and pieces.
    EXPECT_EQ(config->OnboardingLevels()[0], Level(0));
    EXPECT_TRUE(config->IsOnboarding(Level(0)));
    EXPECT_FALSE(config->IsOnboarding(Level(1)));
    EXPECT_TRUE(config->IsOnboarding(Piece(0, 1)));
    EXPECT_FALSE(config->IsOnboarding(Piece(1, 0)));

    // A level built from the same file but not loaded by name is a different level.
    auto copy = LevelData::FromJson(LevelJson(1, "sun", 2, 1), "level_sun");
    EXPECT_FALSE(config->IsOnboarding(copy.get()));
    EXPECT_FALSE(config->IsOnboarding(copy->Pieces()[0]));
}

TEST_F(DataCatalog, OnboardingIsFinishedWhenEveryOnboardingLevelIsCompleted) {
    Catalogue({{"level_sun", LevelJson(1, "sun", 2, 1)}}, {"level_sun"});
    EXPECT_FALSE(GameConfig::Instance()->HasFinishedOnboarding());
    // A match of 0 still marks the piece as played. Playing must therefore be recorded apart from
    // the score, since the stored value alone cannot tell a failed attempt from none.
    Play(Piece(0, 0), 0.f);
    EXPECT_FALSE(GameConfig::Instance()->HasFinishedOnboarding());
    Play(Piece(0, 1), 0.f);
    EXPECT_TRUE(GameConfig::Instance()->HasFinishedOnboarding());
}

TEST_F(DataCatalog, OnboardingIsFinishedWhenThereIsNone) {
    Catalogue({{"level_sun", LevelJson(1, "sun", 1, 1)}});
    EXPECT_TRUE(GameConfig::Instance()->OnboardingLevels().empty());
    // With no onboarding levels there is nothing left to complete, so the answer is true and a
    // game without onboarding is not held up.
    EXPECT_TRUE(GameConfig::Instance()->HasFinishedOnboarding());
}

TEST_F(DataCatalog, UnlockingFollowsTotalStarsAsTheyAreStored) {
    // Level 1 asks 0, 5 and 9 stars for its pieces; level 2 is free and earns the stars.
    Catalogue({{"level_a", LevelJson(1, "a", 3, 1, {0, 5, 9})}, {"level_b", LevelJson(2, "b", 2, 1)}});
    LevelData* a = Level(0);
    EXPECT_EQ(a->StarsToUnlock(), 0);
    EXPECT_TRUE(a->IsUnlocked());
    EXPECT_TRUE(a->Pieces()[0]->IsUnlocked());
    EXPECT_FALSE(a->Pieces()[1]->IsUnlocked());

    Play(Piece(1, 0), 0.9f); // 3 stars
    EXPECT_EQ(PlayerData::TotalStars(), 3);
    EXPECT_FALSE(a->Pieces()[1]->IsUnlocked());
    // The total is now 3 + 2 = 5, which equals what the second piece asks: reaching the number is
    // enough. The third asks 9 and stays locked.
    Play(Piece(1, 1), 0.65f); // 2 more: exactly 5
    EXPECT_EQ(PlayerData::TotalStars(), 5);
    EXPECT_TRUE(a->Pieces()[1]->IsUnlocked());
    EXPECT_FALSE(a->Pieces()[2]->IsUnlocked());
}

TEST_F(DataCatalog, LevelUnlocksWithItsCheapestPiece) {
    Catalogue({{"level_a", LevelJson(1, "a", 1, 1)}, {"level_b", LevelJson(2, "b", 2, 1, {4, 3})}});
    // The minimum of 4 and 3, although the cheapest piece is not the first. Three stars then open
    // the level, while its first piece still lacks one.
    EXPECT_EQ(Level(1)->StarsToUnlock(), 3);
    EXPECT_FALSE(Level(1)->IsUnlocked());
    Play(Piece(0, 0), 0.85f);
    EXPECT_TRUE(Level(1)->IsUnlocked());
    EXPECT_FALSE(Level(1)->Pieces()[0]->IsUnlocked());
}

TEST_F(DataCatalog, NewUnlockedWorkCountsPiecesPlayedWithoutAStar) {
    // The first piece is free and the second asks 6 stars, more than the 3 that the first can
    // earn. Once the first has its stars, no open work remains, even though the level is not
    // finished.
    Catalogue({{"level_a", LevelJson(1, "a", 2, 1, {0, 6})}});
    EXPECT_TRUE(AllLevelsData::Instance()->HasNewUnlockedLevel());
    Play(Piece(0, 0), 0.1f); // played, no star: still open work
    EXPECT_TRUE(AllLevelsData::Instance()->HasNewUnlockedLevel());
    EXPECT_TRUE(Level(0)->HasMoreUnlockedAndUnplayedPieces());
    Play(Piece(0, 0), 1.f); // 3 stars; the other piece still needs 6
    EXPECT_FALSE(AllLevelsData::Instance()->HasNewUnlockedLevel());
    EXPECT_FALSE(Level(0)->HasMoreUnlockedAndUnplayedPieces());
    // Mastery of a level needs all its pieces, so one piece with 3 stars is not enough.
    EXPECT_FALSE(Level(0)->IsMastered());
    EXPECT_TRUE(Piece(0, 0)->IsMastered());
}

TEST_F(DataCatalog, GlobalIDRunsOnAcrossLevels) {
    Catalogue({{"level_a", LevelJson(1, "a", 3, 1)}, {"level_b", LevelJson(2, "b", 2, 1)}});
    EXPECT_EQ(Piece(0, 0)->GlobalID(), 1);
    EXPECT_EQ(Piece(0, 2)->GlobalID(), 3);
    // Counting starts at 1 and carries on after the 3 pieces of the first level, so inserting a
    // level or piece earlier in the catalogue shifts the IDs of those behind it.
    EXPECT_EQ(Piece(1, 0)->GlobalID(), 4);
    EXPECT_EQ(Piece(1, 1)->GlobalID(), 5);
    // A piece outside the catalogue gets the total number of pieces, the same 5 as the last real
    // piece. The ID alone therefore does not show that a piece belongs to the catalogue.
    PieceData stranger;
    EXPECT_EQ(stranger.GlobalID(), 5);
}

TEST_F(DataCatalog, MatrixOrderPositionIsRowMajorAndOneBased) {
    Catalogue({{"level_a", LevelJson(1, "a", 3, 2)}});
    // The level has 3 columns and 2 rows, and GetPiece takes the row first: row 1, column 0 is 1 *
    // 3 + 0 + 1 = 4.
    EXPECT_EQ(Level(0)->GetPiece(1, 0)->MatrixOrderPosition(), 4);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Piece(0, i)->MatrixOrderPosition(), i + 1);
}

TEST_F(DataCatalog, LookupsOfWhatDoesNotExistAreEmpty) {
    // The ID 7 differs from the array position 0, so a lookup that confused the two would fail.
    Catalogue({{"level_a", LevelJson(7, "a", 3, 2)}});
    EXPECT_EQ(AllLevelsData::Instance()->GetLevelByID(7), Level(0));
    EXPECT_EQ(AllLevelsData::Instance()->GetLevelByID(8), nullptr);
    LevelData* level = Level(0);
    // All three forms of access use (row, column). Row 1, column 2 is array position 1 * 3 + 2 =
    // 5.
    EXPECT_EQ(level->GetPiece(1, 2), Piece(0, 5));
    EXPECT_EQ((*level)(1, 2), Piece(0, 5));
    EXPECT_EQ((*level)[Vector2Int(0, 1)], Piece(0, 1));
    // Row 2 and column 3 are each one past the end, and -1 lies before the start. Column 3 of row
    // 0 must not run on into the piece at array position 3.
    for (Vector2Int outside : {Vector2Int(2, 0), Vector2Int(0, 3), Vector2Int(-1, 0)})
        EXPECT_EQ(level->GetPiece(outside), nullptr);
}

TEST_F(DataCatalog, RandomLevelIsAlwaysAMember) {
    Catalogue({{"level_a", LevelJson(1, "a", 1, 1)},
               {"level_b", LevelJson(2, "b", 1, 1)},
               {"level_c", LevelJson(3, "c", 1, 1)}});
    // The fixed seed makes the draws repeatable. With 300 draws over three levels, finding all
    // three shows that neither the first nor the last is left out of the range.
    engine::Random::Seed(12345);
    std::set<const LevelData*> seen;
    for (int i = 0; i < 300; ++i) {
        const LevelData* level = AllLevelsData::Instance()->GetRandomLevel();
        ASSERT_NE(level, nullptr);
        seen.insert(level);
    }
    EXPECT_EQ(seen.size(), 3u);

    // A catalogue object of its own, not the shared one, so its level list is empty and there is
    // nothing to draw from.
    AllLevelsData empty;
    EXPECT_EQ(empty.GetRandomLevel(), nullptr);
}

TEST_F(DataCatalog, ResourceNamesAndLookups) {
    engine::Resources::AddData("zoning_b",
                               {{"m_Patterns", {{{"m_PatternName", "waves"}}, {{"m_PatternName", "dots"}}}}});
    Catalogue({{"level_forest", LevelJson(1, "forest", 3, 2, {}, "zoning_b")}});
    const PieceData* piece = Level(0)->GetPiece(1, 2);
    // The name is built from the level's name, the row and the column, both counted from zero.
    // Renaming a level or moving a piece therefore changes which image it looks for.
    EXPECT_EQ(piece->ImageToDrawName(), "forest_1_2");
    EXPECT_EQ(piece->ImageThumbnailName(), "forest_1_2_thumbnail");
    const ZoningData* zoning = Level(0)->Zoning();
    EXPECT_TRUE(zoning->HasPattern(1));
    EXPECT_FALSE(zoning->HasPattern(2));
    EXPECT_EQ(zoning->MainPattern().SpriteName(), "pattern_waves");
    EXPECT_EQ(zoning->GetPattern(1).BrushParticlesName(), "FX_brush_dots");

    auto control =
        engine::Sprite::Create(std::make_shared<engine::Texture>(4, 4), {0, 0, 4, 4}, "forest_1_2");
    auto pattern =
        engine::Sprite::Create(std::make_shared<engine::Texture>(4, 4), {0, 0, 4, 4}, "pattern_waves");
    // The sprites are added after the level was loaded. That the piece finds them shows that they
    // are looked up by name when asked for, not when the level is built.
    engine::Resources::AddSprite("forest_1_2", control);
    engine::Resources::AddSprite("pattern_waves", pattern);
    EXPECT_EQ(piece->ImageToDraw(), control);
    EXPECT_EQ(piece->Pattern(), pattern);
    // Missing resources are empty, without a message.
    engine::LogCapture log;
    EXPECT_EQ(piece->ImageThumbnail(), nullptr);
    EXPECT_EQ(zoning->HiddenPattern(), nullptr);
    EXPECT_EQ(Level(0)->Background(), nullptr);
    EXPECT_EQ(Level(0)->FinalImage(), nullptr);
    EXPECT_EQ(zoning->GetPattern(1).BrushParticles(), nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DataCatalog, FixUpReaddressesPiecesByArrayPosition) {
    auto level = LevelData::FromJson(LevelJson(1, "a", 2, 2), "level_a");
    std::vector<PieceData*> before = level->Pieces();
    // The image size is (columns, rows), while a piece index is (row, column). The grid grows from
    // 2 x 2 to 3 columns by 2 rows, and 4 pieces have to fit into 6 slots.
    level->m_ImageSize = {3, 2};
    level->FixUpPieces();
    ASSERT_EQ(level->Pieces().size(), 6u);
    // The pieces keep their array positions and get new addresses. The third moves from (1, 0) to
    // (0, 2), since a row now holds three pieces.
    const Vector2Int expected[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(level->Pieces()[i], before[i]);
        EXPECT_EQ(level->Pieces()[i]->PieceIndex(), expected[i]);
        EXPECT_EQ(level->Pieces()[i]->LevelData(), level.get());
    }
    // New slots stay null and are also written as null to JSON, so code that walks the pieces must
    // allow for gaps until CreatePieceAt fills them.
    EXPECT_EQ(level->Pieces()[4], nullptr);
    EXPECT_EQ(level->Pieces()[5], nullptr);
    EXPECT_TRUE(level->ToJson()["m_Pieces"][5].is_null());

    PieceData* filled = level->CreatePieceAt(5);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->PieceIndex(), Vector2Int(1, 2));

    // One column and two rows leave 2 slots. The second piece is the same object as at the start
    // but now lies at (1, 0). The later pieces were dropped, so their old pointers are not used
    // any more.
    level->m_ImageSize = {1, 2};
    level->FixUpPieces();
    ASSERT_EQ(level->Pieces().size(), 2u);
    EXPECT_EQ(level->Pieces()[1], before[1]);
    EXPECT_EQ(level->Pieces()[1]->PieceIndex(), Vector2Int(1, 0));
}

TEST_F(DataCatalog, LoadingTakesPieceIndicesAsWritten) {
    // Play never applies the fix-up: a wrong index stays wrong (and the validator reports it).
    auto json = LevelJson(1, "a", 2, 1);
    // Both pieces now claim (0, 0). The owner is still set on loading, independently of the index.
    json["m_Pieces"][1]["m_PieceIndex"] = {0, 0};
    auto level = LevelData::FromJson(json, "level_a");
    EXPECT_EQ(level->Pieces()[1]->PieceIndex(), Vector2Int(0, 0));
    EXPECT_EQ(level->Pieces()[1]->LevelData(), level.get());
}

TEST_F(DataCatalog, MalformedAssetsLoadWithDefaults) {
    // Nearly every field has the wrong type, and the piece list mixes a number, a null and an
    // object. Each bad value must fall back to its own default without stopping the load of the
    // others.
    engine::Resources::AddData("level_bad", {{"m_ID", "seven"},
                                             {"m_ImageSize", "big"},
                                             {"m_ZoningData", "zoning_missing"},
                                             {"m_Pieces",
                                              {5,
                                               nullptr,
                                               {{"m_StarsToUnlock", 1.5},
                                                {"m_ScratchLimit", "lots"},
                                                {"m_RequestReview", 1},
                                                {"m_PieceIndex", nlohmann::json::array({0})}}}}});
    engine::Resources::AddData("AllLevelsData", {{"m_AllLevels", {"level_bad", 3, "level_none"}}});
    engine::Resources::AddData("GameConfig", nlohmann::json::array({1, 2}));

    const auto& levels = AllLevelsData::Instance()->AllLevels();
    // Of the three entries, only the first names an existing level. The number and the unknown
    // name are skipped, and each adds one of the two load issues checked below.
    ASSERT_EQ(levels.size(), 1u);
    const LevelData* level = levels[0];
    EXPECT_EQ(level->ID(), 0);
    EXPECT_EQ(level->ImageSize(), Vector2Int(1, 1));
    // Bad entries keep their slots, so the object is still found at index 2 and the pieces behind
    // a bad entry do not move.
    ASSERT_EQ(level->Pieces().size(), 3u);
    const PieceData* piece = level->Pieces()[2];
    // 1.5 is rejected as a whole and not cut to 1; in the same way the number 1 does not pass as
    // true for RequestReview.
    EXPECT_EQ(piece->StarsToUnlock(), 0);
    EXPECT_EQ(piece->ScratchLimit(), 2.0f);
    EXPECT_FALSE(piece->RequestReview());
    EXPECT_EQ(piece->PieceIndex(), Vector2Int(0, 0));
    // Zoning() can be called on even though its asset is missing: it has no patterns, and its main
    // pattern has an empty name.
    EXPECT_FALSE(level->Zoning()->HasPattern(0));
    EXPECT_EQ(piece->Pattern(), nullptr);
    EXPECT_EQ(level->Zoning()->MainPattern().PatternName(), "");
    EXPECT_FALSE(level->LoadIssues().empty());
    EXPECT_EQ(AllLevelsData::Instance()->LoadIssues().size(), 2u);

    EXPECT_EQ(GameConfig::Instance()->Threshold3Stars(), 0.f);
    EXPECT_TRUE(GameConfig::Instance()->OnboardingLevels().empty());
    // With a threshold of 0 a match of 0 would already reach 3 stars, so the total stays 0 only
    // because unplayed pieces earn none.
    EXPECT_EQ(PlayerData::TotalStars(), 0);
}

TEST_F(DataCatalog, MissingCatalogueIsEmptyAndLoadsOnceItExists) {
    // Instance() can be used before any data exists and gives an empty catalogue. That empty
    // result must not be kept, or the levels registered below would never appear.
    EXPECT_TRUE(AllLevelsData::Instance()->AllLevels().empty());
    EXPECT_EQ(GameConfig::Instance()->OnboardingLevels().size(), 0u);
    Catalogue({{"level_a", LevelJson(1, "a", 1, 1)}});
    EXPECT_EQ(AllLevelsData::Instance()->AllLevels().size(), 1u);
    EXPECT_EQ(GameConfig::Instance()->Threshold3Stars(), 0.85f);
    // Kept once loaded.
    AllLevelsData* kept = AllLevelsData::Instance();
    // The assets are gone, yet the same pointer comes back: a loaded catalogue no longer depends
    // on the registered data.
    engine::Resources::Clear();
    EXPECT_EQ(AllLevelsData::Instance(), kept);
}

} // namespace
