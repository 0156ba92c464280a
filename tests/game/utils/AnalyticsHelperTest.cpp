/*
 * Plays rounds by calling the analytics helper directly and compares two records of each: the
 * readable log lines and the JSON lines the analytics service wrote. A round opens with a start,
 * closes with a completion or a failure, and may then be followed by a retry that refers to the
 * closed round. The helper keeps the piece being played and the last one played, and the tests
 * check both along the way. Several numbers of a piece go into the texts, so the set-ups choose
 * values that tell them apart.
 */
#include "ServicesTestWorld.h"
#include "data/PieceData.h"

using servicestest::ServicesWorld;

namespace {

// Leaves the score field out altogether instead of writing a zero. The whole line is compared as
// text, so spacing and field order must match what is written.
std::string Progression(const std::string& status, const std::string& text) {
    return R"({"kind": "progression", "status": ")" + status + R"(", "progression": ")" + text + R"("})";
}
// The score goes in as a bare number, without quotes.
std::string Progression(const std::string& status, const std::string& text, int score) {
    return R"({"kind": "progression", "status": ")" + status + R"(", "progression": ")" + text +
           R"(", "score": )" + std::to_string(score) + "}";
}
std::string Design(const std::string& text) {
    return R"({"kind": "design", "event": ")" + text + R"("})";
}

class UtilsAnalyticsHelper : public ServicesWorld {
  protected:
    // Level 3 is the third level; its piece at row 1, column 1 of a 3 x 2 grid is matrix position 5 and the
    // 17th piece of the catalogue. Its played-order values were fixed earlier at 2 and 9.
    PieceData* ExamplePiece() {
        // Each level has 6 pieces. Index 4 in rows of 3 is row 1, column 1, and counts as position
        // 5 from one; the two levels before it add 12, which makes 17.
        Catalogue({{"a", 1, 3, 2}, {"b", 2, 3, 2}, {"c", 3, 3, 2}});
        PieceData* piece = Piece(2, 4);
        // Stored in advance so the orders are not worked out from the pieces completed so far. The
        // events then show 2 as Piece2 and 9 as Level009.
        engine::Store::SetInt(piece->PLAYED_ORDER_KEY(), 2);
        engine::Store::SetInt(piece->PLAYED_ORDER_GLOBAL_KEY(), 9);
        return piece;
    }
};

// Each number has its own source: Level009 is the global played order, Level017 the place in the
// catalogue, Level003 the level's id, Coord5 the place in the grid and Piece2 the played order
// within the level.
TEST_F(UtilsAnalyticsHelper, CompletedRoundAndRetryReportTheirEventsInOrder) {
    PieceData* piece = ExamplePiece();
    engine::LogCapture log;

    AnalyticsHelper::LevelStarted(piece);
    EXPECT_EQ(AnalyticsHelper::LevelPlaying(), piece);
    AnalyticsHelper::LevelCompleted(2);
    EXPECT_EQ(AnalyticsHelper::LevelPlaying(), nullptr);
    EXPECT_EQ(AnalyticsHelper::LastLevelPlaying(), piece);

    piece->SetAttempts(3); // the round controller stores the attempts before the retry
    // The round is already closed, so the retry takes its piece from LastLevelPlaying and leaves
    // no round open.
    AnalyticsHelper::LevelRetry();
    EXPECT_EQ(AnalyticsHelper::LevelPlaying(), nullptr);
    EXPECT_EQ(AnalyticsHelper::LastLevelPlaying(), piece);

    EXPECT_EQ(log.Infos(), (std::vector<std::string>{
                               "[Analytics] Start: Level009",
                               "[Analytics] LevelStarted:Level017",
                               "[Analytics] Complete: Level009 Stars 2",
                               "[Analytics] Level003:ByMatrix:Coord5:Stars2",
                               "[Analytics] Level003:ByOrder:Piece2:Stars2",
                               "[Analytics] LevelCompleted:Level017:Stars2",
                               "[Analytics] Level003:ByMatrix:Coord5:Retry3",
                               "[Analytics] Level003:ByOrder:Piece2:Retry3",
                           }));
    EXPECT_TRUE(log.Errors().empty());
    // The retry is where the two records differ: the log has a Retry3 line by matrix and one by
    // order, while the service gets a single LevelRetry event.
    EXPECT_EQ(AnalyticsLines(), (std::vector<std::string>{
                                    Progression("Start", "Level009"),
                                    Design("LevelStarted:Level017"),
                                    Progression("Complete", "Level009", 2),
                                    Design("Level003:ByMatrix:Coord5:Stars2"),
                                    Design("Level003:ByOrder:Piece2:Stars2"),
                                    Design("LevelCompleted:Level017:Stars2"),
                                    Design("LevelRetry:Level017"),
                                }));
}

TEST_F(UtilsAnalyticsHelper, FailedRoundReportsZeroStarsAndNoScore) {
    PieceData* piece = ExamplePiece();
    AnalyticsHelper::LevelStarted(piece);
    // The capture begins after the start, so the log holds only the failure, while the service's
    // lines below still include the start.
    engine::LogCapture log;
    AnalyticsHelper::LevelFailed();

    EXPECT_EQ(log.Infos(), (std::vector<std::string>{
                               "[Analytics] Fail: Level009 Stars 0",
                               "[Analytics] Level003:ByMatrix:Coord5:Stars0",
                               "[Analytics] Level003:ByOrder:Piece2:Stars0",
                               "[Analytics] LevelFailed:Level017",
                           }));
    // The log says Stars 0, but the Fail progression carries no score field.
    EXPECT_EQ(AnalyticsLines(), (std::vector<std::string>{
                                    Progression("Start", "Level009"),
                                    Design("LevelStarted:Level017"),
                                    Progression("Fail", "Level009"),
                                    Design("Level003:ByMatrix:Coord5:Stars0"),
                                    Design("Level003:ByOrder:Piece2:Stars0"),
                                    Design("LevelFailed:Level017"),
                                }));
    EXPECT_EQ(AnalyticsHelper::LevelPlaying(), nullptr);
    EXPECT_EQ(AnalyticsHelper::LastLevelPlaying(), piece);
}

TEST_F(UtilsAnalyticsHelper, LevelNumbersHaveAtLeastThreeDigitsAndOthersNone) {
    // The progression takes the global order and the matrix event the level id; 7 with 17 shows
    // that they are not mixed up. Short numbers are filled to three digits, so 5 gives 005 and 0
    // gives 000, while 1234 is neither filled nor cut.
    const struct {
        int levelId, orderGlobal;
        const char *progression, *byMatrix;
    } cases[] = {
        {5, 5, "Level005", "Level005:ByMatrix:Coord1:Stars3"},
        {7, 17, "Level017", "Level007:ByMatrix:Coord1:Stars3"},
        {1234, 1234, "Level1234", "Level1234:ByMatrix:Coord1:Stars3"},
        {0, 100, "Level100", "Level000:ByMatrix:Coord1:Stars3"},
    };
    for (const auto& c : cases) {
        // One level with one piece, so the grid position is 1 and the catalogue number Level001 in
        // every case.
        Catalogue({{"x", c.levelId, 1, 1}});
        PieceData* piece = Piece(0, 0);
        engine::Store::SetInt(piece->PLAYED_ORDER_GLOBAL_KEY(), c.orderGlobal);
        engine::LogCapture log;
        AnalyticsHelper::LevelStarted(piece);
        AnalyticsHelper::LevelCompleted(3);
        EXPECT_TRUE(log.Contains(std::string("[Analytics] Complete: ") + c.progression + " Stars 3"))
            << c.levelId;
        EXPECT_TRUE(log.Contains(std::string("[Analytics] ") + c.byMatrix)) << c.levelId;
        EXPECT_TRUE(log.Contains("[Analytics] LevelCompleted:Level001:Stars3")) << c.levelId;
        // The helper still points at the piece of the closed round, so it is reset before the
        // level data that piece came from.
        AnalyticsHelper::Reset();
        AllLevelsData::Reset();
        engine::Resources::Clear();
    }
}

// Two pieces are complete before the round, one of them in this level. The global order is
// therefore 2 + 1 = 3 and the order within the level 1 + 1 = 2, while the catalogue number is 3 +
// 2 = 5.
TEST_F(UtilsAnalyticsHelper, PlayedOrderIsFixedBeforeTheRoundsMatchIsStored) {
    Catalogue({{"a", 1, 3, 1}, {"b", 2, 2, 1}});
    PlayerData::SetLevelMatch(1, {0, 0}, 1.f); // one piece of another level completed
    PlayerData::SetLevelMatch(2, {0, 0}, 1.f); // and one of this level
    PieceData* piece = Piece(1, 1);
    engine::LogCapture log;

    AnalyticsHelper::LevelStarted(piece);
    AnalyticsHelper::LevelCompleted(3);
    // From here on, counting again would include this piece and give 3 within the level. The retry
    // must still report Piece2, the value fixed during the round.
    PlayerData::SetLevelMatch(2, {0, 1}, 1.f); // the round controller stores the match afterwards
    AnalyticsHelper::LevelRetry();

    EXPECT_TRUE(log.Contains("[Analytics] Start: Level003"));
    EXPECT_TRUE(log.Contains("[Analytics] Level002:ByOrder:Piece2:Stars3"));
    // No attempts were stored for this piece, so the retry reports 0.
    EXPECT_TRUE(log.Contains("[Analytics] Level002:ByOrder:Piece2:Retry0"));
    EXPECT_TRUE(log.Contains("[Analytics] LevelCompleted:Level005:Stars3"));
}

// The cases run one after another without a reset, so each call must also leave the helper as it
// found it: no open round and no last one. That includes a start with a null piece, which must not
// open a round.
TEST_F(UtilsAnalyticsHelper, CallsOutOfOrderOnlyWriteTheirErrorLine) {
    Catalogue({{"a", 1, 1, 1}});
    const struct {
        void (*call)();
        const char* error;
    } cases[] = {
        {[] { AnalyticsHelper::LevelCompleted(2); },
         "Called AnalyticsHelper.LevelCompleted without calling AnalyticsHelper.LevelStarted"},
        {[] { AnalyticsHelper::LevelFailed(); },
         "Called AnalyticsHelper.LevelFailed without calling AnalyticsHelper.LevelStarted"},
        {[] { AnalyticsHelper::LevelRetry(); }, "Called AnalyticsHelper.LevelRetry without a closed level"},
        {[] { AnalyticsHelper::LevelStarted(nullptr); },
         "Called AnalyticsHelper.LevelStarted without a piece"},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        c.call();
        // Exactly one error line per call, with nothing else among the errors.
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error});
        EXPECT_TRUE(log.Infos().empty()) << c.error;
        EXPECT_EQ(AnalyticsHelper::LevelPlaying(), nullptr);
        EXPECT_EQ(AnalyticsHelper::LastLevelPlaying(), nullptr);
    }
    EXPECT_TRUE(AnalyticsLines().empty());
}

TEST_F(UtilsAnalyticsHelper, SecondStartWhileARoundIsOpenIsIgnored) {
    Catalogue({{"a", 1, 2, 1}});
    AnalyticsHelper::LevelStarted(Piece(0, 0));
    // Taken after the first start, to show that the second one adds no line.
    const auto before = AnalyticsLines();
    {
        engine::LogCapture log;
        AnalyticsHelper::LevelStarted(Piece(0, 1));
        // The second start is dropped silently, without even an error line.
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_EQ(AnalyticsLines(), before);
    // The second piece's played-order-global position was not read, so it is not fixed yet.
    EXPECT_FALSE(engine::Store::HasKey(Piece(0, 1)->PLAYED_ORDER_GLOBAL_KEY()));

    // The completion belongs to the first piece, number 1 in the catalogue; the second would have
    // reported Level002.
    AnalyticsHelper::LevelCompleted(1);
    EXPECT_EQ(AnalyticsHelper::LastLevelPlaying(), Piece(0, 0));
    EXPECT_EQ(AnalyticsLines().back(), Design("LevelCompleted:Level001:Stars1"));
}

} // namespace
