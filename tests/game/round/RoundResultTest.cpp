// What a round records and reports: the stored best match, the attempts and games played, the analytics
// events, the review prompt, and what the end screen shows.
#include "RoundFixture.h"
#include "engine/ui/Text.h"
#include "services/review/ReviewDialog.h"
#include "ui/EndScreen.h"
#include "utils/InAppReview.h"

using namespace roundtest;

namespace {

class RoundResult : public RoundFixture {
  protected:
    static std::string Label(const std::string& name) {
        engine::GameObject* o = engine::GameObject::Find(name);
        auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "(hidden)";
    }
    static int StarsShown() {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            n += Shown(GameSceneBuilder::EndStarName(i));
        return n;
    }
};

} // namespace

TEST_F(RoundResult, TheBestMatchAttemptsAndGamesPlayedAreStored) {
    Catalogue({{"a", 1, 1, 1, 1}, {"b", 2, 1, 1, 1}});
    Played(2, 0, 0, 1.0f); // another level's progress is left alone
    PlayerData::SetGamesPlayed(4);
    Boot(1);
    ToDrawing();
    PaintShape();
    ToResult();
    EXPECT_FLOAT_EQ(PlayerData::GetLevelMatch(1, {0, 0}), 0.875f);
    EXPECT_EQ(Piece(1, 0, 0)->Attempts(), 1);
    EXPECT_EQ(PlayerData::GamesPlayed(), 5);

    // Again, with nothing painted: a worse match (0 stars) does not lower the stored one, but counts.
    Tap(GameSceneBuilder::c_TryAgainButton);
    ToDrawing();
    ToResult();
    EXPECT_EQ(Controller()->MatchValue(), 0.0f);
    EXPECT_FLOAT_EQ(PlayerData::GetLevelMatch(1, {0, 0}), 0.875f);
    EXPECT_EQ(Piece(1, 0, 0)->Attempts(), 2);
    EXPECT_EQ(PlayerData::GamesPlayed(), 6);
    EXPECT_FLOAT_EQ(PlayerData::GetLevelMatch(2, {0, 0}), 1.0f);
}

TEST_F(RoundResult, EveryRoundIsReportedAsALevelProgression) {
    // Level 3's second piece: global id 3, matrix position 2.
    Catalogue({{"a", 1, 1, 1, 1}, {"b", 3, 2, 1, 1}});
    Boot(3, 0, 1);
    ToDrawing();
    PaintShape();
    ToResult();
    engine::LogCapture log;
    Tap(GameSceneBuilder::c_TryAgainButton);
    EXPECT_TRUE(log.Contains("[Analytics] Level003:ByMatrix:Coord2:Retry1"));
    EXPECT_TRUE(log.Contains("[Analytics] Level003:ByOrder:Piece1:Retry1"));
    ToDrawing();
    Tap(GameSceneBuilder::c_HomeButton);
    Frames(3); // the menu scene starts the analytics SDK

    EXPECT_EQ(AnalyticsLines(),
              (std::vector<std::string>{
                  R"({"kind": "progression", "status": "Start", "progression": "Level001"})",
                  R"({"kind": "design", "event": "LevelStarted:Level003"})",
                  R"({"kind": "progression", "status": "Complete", "progression": "Level001", "score": 3})",
                  R"({"kind": "design", "event": "Level003:ByMatrix:Coord2:Stars3"})",
                  R"({"kind": "design", "event": "Level003:ByOrder:Piece1:Stars3"})",
                  R"({"kind": "design", "event": "LevelCompleted:Level003:Stars3"})",
                  R"({"kind": "design", "event": "LevelRetry:Level003"})",
                  R"({"kind": "progression", "status": "Start", "progression": "Level001"})",
                  R"({"kind": "design", "event": "LevelStarted:Level003"})",
                  R"({"kind": "progression", "status": "Fail", "progression": "Level001"})",
                  R"({"kind": "design", "event": "Level003:ByMatrix:Coord2:Stars0"})",
                  R"({"kind": "design", "event": "Level003:ByOrder:Piece1:Stars0"})",
                  R"({"kind": "design", "event": "LevelFailed:Level003"})",
                  R"({"kind": "initialize"})",
              }));
}

TEST_F(RoundResult, TheEndScreenShowsThisRoundsPercentagePraiseAndStars) {
    // Nothing is painted, so the match is exactly the configured tolerance.
    const struct {
        float match;
        const char* percent;
        const char* praise;
        int stars;
    } cases[] = {
        {0.875f, "87.5% precision", "PERFECT!", 3},  {0.85f, "85.0% precision", "PERFECT!", 3},
        {0.65f, "65.0% precision", "NICE!", 2},      {0.4f, "40.0% precision", "NICE!", 1},
        {0.399f, "39.9% precision", "TRY AGAIN", 0}, {0.0f, "0.0% precision", "TRY AGAIN", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        SetUp();
        TestConfig config;
        config.matchIgnore = c.match;
        Catalogue({{"a", 1, 1, 1, 1}}, config);
        Played(1, 0, 0, 1.0f); // a better match stored before: the screen shows this round's
        Boot(1);
        ToDrawing();
        EXPECT_EQ(Label(GameSceneBuilder::c_MatchPercentLabel), "(hidden)");
        ToResult();
        EXPECT_EQ(Label(GameSceneBuilder::c_MatchPercentLabel), c.percent);
        EXPECT_EQ(Label(GameSceneBuilder::c_CongratulationsLabel), c.praise);
        // The stars come one by one: 0.8 s after the result, then every 0.5 s.
        const float shown = Now();
        std::vector<float> times;
        RunUntil([&] {
            if (StarsShown() > int(times.size())) times.push_back(Now() - shown);
            return Now() - shown > 2.5f;
        });
        ASSERT_EQ(int(times.size()), c.stars);
        for (int i = 0; i < c.stars; ++i)
            EXPECT_NEAR(times[size_t(i)], 0.8f + 0.5f * float(i), c_Dt);
        TearDown();
    }
}

TEST_F(RoundResult, TheButtonsFollowTheOnboarding) {
    const struct {
        const char* name;
        std::vector<std::string> onboarding;
        int level;
        float match;        // this round's
        float storedBefore; // the piece's best before the round (negative: never played)
        bool menu, retry, next;
    } cases[] = {
        // During the onboarding only the next piece, whatever the result.
        {"onboarding", {"o1", "o2"}, 1, 0.0f, -1, false, false, true},
        // The round that plays the last onboarding piece offers only the menu.
        {"last onboarding piece", {"o1", "o2"}, 2, 0.0f, -1, true, false, false},
        // After the onboarding: the next piece needs a stored star and another open, uncompleted piece.
        {"won", {"o1", "o2"}, 3, 0.9f, -1, true, true, true},
        {"failed", {"o1", "o2"}, 3, 0.1f, -1, true, true, false},
        {"failed now, won before", {"o1", "o2"}, 3, 0.1f, 0.5f, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        TestConfig config;
        config.matchIgnore = c.match;
        config.onboarding = c.onboarding;
        Catalogue({{"o1", 1, 1, 1, 1}, {"o2", 2, 1, 1, 1}, {"r", 3, 2, 1, 1}}, config);
        if (c.level >= 2) Played(1, 0, 0, 0.0f);
        if (c.level == 3) Played(2, 0, 0, 0.0f);
        if (c.storedBefore >= 0) Played(c.level, 0, 0, c.storedBefore);
        Boot(c.level);
        ToDrawing();
        ToResult();
        EXPECT_EQ(Shown(GameSceneBuilder::c_MenuButton), c.menu);
        EXPECT_EQ(Shown(GameSceneBuilder::c_TryAgainButton), c.retry);
        EXPECT_EQ(Shown(GameSceneBuilder::c_NextLevelButton), c.next);
        EXPECT_EQ(Controller()->IsLastOnboardingLevel(), c.level == 2);
        TearDown();
    }
}

TEST_F(RoundResult, APieceMarkedForAReviewAsksUntilAFlowHasCompleted) {
    Catalogue({{"a", 1, 1, 1, 1, 0, /*review*/ {0}}});
    Boot(1);
    ToDrawing();
    ToResult();
    ASSERT_TRUE(Shown(services::ReviewDialog::c_RateButtonName));
    EXPECT_FALSE(InAppReview::HasUserReviewed());
    Tap(services::ReviewDialog::c_RateButtonName);
    Frames(2);
    EXPECT_TRUE(InAppReview::HasUserReviewed());
    EXPECT_EQ(engine::Store::GetInt(InAppReview::HAS_REVIEWED_KEY), 1);

    // The next round of the same piece does not ask again.
    Tap(GameSceneBuilder::c_TryAgainButton);
    ToDrawing();
    ToResult();
    RunFor(1);
    EXPECT_FALSE(Shown(services::ReviewDialog::c_RateButtonName));
    EXPECT_EQ(services::LocalReviewClient::RequestCount(), 1);
}
