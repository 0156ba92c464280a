// The phases of a round in their order and with their timings, from the memorising countdown to the end
// screen.
#include "RoundFixture.h"
#include "ui/EndScreen.h"

using namespace roundtest;

namespace {

// The round controller's events with the game time at which each was raised.
struct EventLog {
    std::vector<std::string> names;
    std::vector<float> times;

    void Attach(GameController& controller) {
        controller.OnGamePreStarted.Add([this] { Note("PreStarted"); });
        controller.OnGameStarted.Add([this] { Note("Started"); });
        controller.OnGameEnded.Add([this] { Note("Ended"); });
        controller.OnCalculationEnded.Add([this] { Note("CalculationEnded"); });
    }
    void Note(const std::string& name) {
        names.push_back(name);
        times.push_back(engine::Time::time());
    }
    bool Has(const std::string& name) const {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    float TimeOf(const std::string& name) const {
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1.0f : times[size_t(it - names.begin())];
    }
};

class RoundPhases : public RoundFixture {
  protected:
    DrawableImage* Canvas() const { return engine::FindObjectOfType<DrawableImage>(); }
};

constexpr float c_Tolerance = 1.0f / 16.0f + 1e-4f;

} // namespace

TEST_F(RoundPhases, FollowOneAnotherWithTheirTimings) {
    Catalogue({{"a", 1, 1, 1, /*memorize*/ 2}});
    PlayerData::SetGamesPlayed(1);
    Boot(1);
    EventLog events;
    events.Attach(*Controller());
    Frame(); // everything starts; the memorising countdown begins
    const float start = Now();
    EXPECT_FALSE(Canvas()->IsCanvasEnabled());
    EXPECT_TRUE(Shown(GameSceneBuilder::c_MemorizeCountdown));
    EXPECT_FALSE(Shown(GameSceneBuilder::c_Drawing));

    ASSERT_TRUE(RunUntil([&] { return events.Has("PreStarted"); }));
    EXPECT_NEAR(events.TimeOf("PreStarted") - start, 2.0f, 1e-4f);
    // Not the player's first round: the drawing begins at once.
    EXPECT_EQ(events.names, (std::vector<std::string>{"PreStarted", "Started"}));
    EXPECT_EQ(events.TimeOf("Started"), events.TimeOf("PreStarted"));
    EXPECT_TRUE(Canvas()->IsCanvasEnabled());
    EXPECT_TRUE(Shown(GameSceneBuilder::c_Drawing));
    EXPECT_FALSE(Shown(GameSceneBuilder::c_MemorizeCountdown));

    PaintShape();
    ASSERT_TRUE(Shown(GameSceneBuilder::c_CompletionButtonGreen)); // 87.5 % of the shape, 3 stars
    Tap(GameSceneBuilder::c_CompletionButtonGreen);
    ASSERT_TRUE(events.Has("Ended"));
    const float ended = events.TimeOf("Ended");
    EXPECT_FALSE(Canvas()->IsCanvasEnabled());
    EXPECT_FALSE(Shown(GameSceneBuilder::c_Drawing));
    EXPECT_TRUE(Shown(GameSceneBuilder::c_Calculating));
    EXPECT_TRUE(Shown(GameSceneBuilder::c_CheckLayer));
    EXPECT_EQ(Controller()->MatchValue(), 0.0f);

    // The check reveals the drawing for 2 s, then hands the match over.
    ASSERT_TRUE(RunUntil([&] { return Controller()->MatchValue() > 0; }));
    const float calculated = Now();
    EXPECT_NEAR(calculated - ended, 2.0f, c_Tolerance);
    EXPECT_FLOAT_EQ(Controller()->MatchValue(), 0.875f);
    EXPECT_FALSE(Result()->IsShowingResult());

    ASSERT_TRUE(RunUntil([&] { return events.Has("CalculationEnded"); }));
    EXPECT_NEAR(events.TimeOf("CalculationEnded") - calculated, 0.8f, c_Tolerance);
    ASSERT_TRUE(RunUntil([&] { return Result()->IsShowingResult(); }));
    EXPECT_NEAR(Now() - ended, 2.8f, 2 * c_Tolerance);
    EXPECT_EQ(events.names, (std::vector<std::string>{"PreStarted", "Started", "Ended", "CalculationEnded"}));
    EXPECT_FALSE(Shown(GameSceneBuilder::c_Calculating));
    EXPECT_TRUE(Shown(GameSceneBuilder::c_ButtonsRoot));
}

TEST_F(RoundPhases, TheFirstRoundEverWaitsForTheFirstStrokeThatPaints) {
    Catalogue({{"a", 1, 1, 1, 1}});
    Boot(1);
    EventLog events;
    events.Attach(*Controller());
    ASSERT_TRUE(RunUntil([&] { return events.Has("PreStarted"); }));
    RunFor(3);
    EXPECT_EQ(events.names, std::vector<std::string>{"PreStarted"});
    EXPECT_TRUE(Canvas()->IsCanvasEnabled());
    EXPECT_FALSE(Shown(GameSceneBuilder::c_Drawing));

    // A press beside the picture paints nothing and starts nothing.
    m_Pointer = {true, {540, 200}};
    Frame();
    m_Pointer.held = false;
    Frame();
    EXPECT_EQ(events.names, std::vector<std::string>{"PreStarted"});

    m_Pointer = {true, Screen(10, 10)};
    Frame();
    EXPECT_EQ(events.names, (std::vector<std::string>{"PreStarted", "Started"}));
    EXPECT_TRUE(Shown(GameSceneBuilder::c_Drawing));
}

TEST_F(RoundPhases, ARoundEndingWithNothingPaintedRecordsBeforeItsEndIsAnnounced) {
    TestConfig config;
    config.matchIgnore = 0.5f; // the match of an empty drawing
    Catalogue({{"a", 1, 1, 1, 1}}, config);
    PlayerData::SetGamesPlayed(1);
    Boot(1);
    EventLog events;
    events.Attach(*Controller());
    float matchAtEnd = -1;
    Controller()->OnGameEnded.Add([&] { matchAtEnd = Controller()->MatchValue(); });
    ASSERT_TRUE(RunUntil([&] { return events.Has("Started"); }));
    RunFor(0.5f);

    Controller()->EndGame();
    const float ended = Now();
    EXPECT_EQ(matchAtEnd, 0.5f); // the check called back inside EndGame, before OnGameEnded
    EXPECT_TRUE(PlayerData::HasPlayedLevel(1, 0, 0));
    Controller()->EndGame(); // a second end changes nothing
    EXPECT_EQ(std::count(events.names.begin(), events.names.end(), "Ended"), 1);

    ASSERT_TRUE(RunUntil([&] { return events.Has("CalculationEnded"); }));
    EXPECT_NEAR(events.TimeOf("CalculationEnded") - ended, 0.8f, c_Tolerance);
    EXPECT_FALSE(Result()->IsShowingResult());
    ASSERT_TRUE(RunUntil([&] { return Result()->IsShowingResult(); }));
    EXPECT_NEAR(Now() - ended, 2.0f, c_Tolerance);
    EXPECT_FALSE(Shown(GameSceneBuilder::c_Calculating));
}

TEST_F(RoundPhases, AMemorisingTimeOfZeroOpensTheCanvasInTheControllersStart) {
    Catalogue({{"a", 1, 1, 1, /*memorize*/ 0}});
    PlayerData::SetGamesPlayed(1);
    Boot(1);
    EventLog events;
    events.Attach(*Controller());
    Frame();
    EXPECT_EQ(events.names, (std::vector<std::string>{"PreStarted", "Started"}));
    EXPECT_TRUE(Canvas()->IsCanvasEnabled());
    EXPECT_FALSE(Shown(GameSceneBuilder::c_MemorizeCountdown));
    // The covers, the star meter and the finish buttons had subscribed before. The canvas takes strokes
    // once the check has prepared the control picture.
    CheckImage* check = engine::FindObjectOfType<CheckImage>();
    EXPECT_FALSE(check->IsReady());
    ASSERT_TRUE(RunUntil([&] { return check->IsReady(); }));
    PaintShape();
    EXPECT_TRUE(Shown(GameSceneBuilder::c_CompletionButtonGreen));
}
