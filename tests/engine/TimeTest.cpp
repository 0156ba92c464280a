// Game time, frame duration, the local clock (parsed, advancing with game time, set backwards) and the
// seedable random range.
#include <chrono>
#include <ctime>
#include <set>

#include "engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

using Clocks = EngineFixture;

namespace {
// Checks the engine's clocks and seeded random numbers, which are reached through static functions
// and so share their state across calls. Tests of game time boot the fixture with an empty
// callback and then step frames, and the local clock is read as an anchor plus the game time
// passed since it was set. The calendar tests need no boot, as they convert between text, fields
// and seconds. This helper turns a literal into a LocalDateTime; a literal that does not parse
// marks the test failed but lets it run on.
LocalDateTime At(const char* text) {
    LocalDateTime t;
    EXPECT_TRUE(LocalDateTime::Parse(text, t)) << text;
    return t;
}
} // namespace

TEST_F(Clocks, GameTimeAndFrameDurationFollowTheFrames) {
    BootWith([] {});
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0f);
    // Three steps of 0.1 and one of 0.25 add up to 0.55, while deltaTime reports just the last
    // step.
    Frames(3, 0.1f);
    Frame(0.25f);
    EXPECT_EQ(Time::frameCount(), 4);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
    EXPECT_NEAR(Time::timeAsDouble(), 0.55, 1e-6);
    Time::Reset();
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::timeAsDouble(), 0.0);
}

TEST_F(Clocks, ParsesLocalDateAndTime) {
    LocalDateTime t;
    ASSERT_TRUE(LocalDateTime::Parse("2024-02-29T23:04:05", t));
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 4);
    EXPECT_EQ(t.second, 5);
    EXPECT_EQ(t.ToString(), "2024-02-29T23:04:05");

    // Each text breaks one rule: missing parts, a month or day of 0, a day its month lacks (2023
    // is no leap year), a field one past its range, a wrong separator, or text after the seconds.
    for (const char* bad : {"", "garbage", "2024-02-29", "2024-13-01T00:00:00", "2024-00-10T00:00:00",
                            "2024-01-00T00:00:00", "2023-02-29T00:00:00", "2024-04-31T00:00:00",
                            "2024-01-01T24:00:00", "2024-01-01T00:60:00", "2024-01-01T00:00:60",
                            "2024-01-01X00:00:00", "2024-01-01T00:00:00+02:00", "2024-01-01T00:00:00junk"}) {
        // Starting from a known date makes a partly written result visible when parsing fails.
        LocalDateTime out = At("2000-01-01T00:00:00");
        EXPECT_FALSE(LocalDateTime::Parse(bad, out)) << bad;
        EXPECT_EQ(out.ToString(), "2000-01-01T00:00:00") << "left as it was: " << bad;
    }
}

TEST_F(Clocks, SecondsSinceTheEpochRoundTrip) {
    struct Case {
        const char* text;
        double seconds;
    };
    // The second row needs rounding down for times before 1970. The third is 11017 days of 86400
    // seconds, which counts 29 February 2000.
    const Case cases[] = {{"1970-01-01T00:00:00", 0},
                          {"1969-12-31T23:59:59", -1},
                          {"2000-03-01T00:00:00", 951868800},
                          {"2024-02-29T12:34:56", 1709210096}};
    for (const Case& c : cases) {
        EXPECT_EQ(At(c.text).ToSeconds(), c.seconds) << c.text;
        EXPECT_EQ(LocalDateTime::FromSeconds(c.seconds).ToString(), c.text);
    }
}

TEST_F(Clocks, LocalClockAdvancesWithGameTimeAndCanBeSetBackwards) {
    BootWith([] {});
    Frames(5); // game time before the clock is set does not count
    Time::SetLocalClock(At("2024-02-28T23:59:58"));
    EXPECT_EQ(Time::LocalNow().ToString(), "2024-02-28T23:59:58");
    // The clock reaches half a second past midnight on the leap day; ToString drops that half, so
    // the fraction is checked apart.
    Frames(25); // 2.5 s
    EXPECT_EQ(Time::LocalNow().ToString(), "2024-02-29T00:00:00");
    EXPECT_NEAR(Time::LocalNow().fraction, 0.5, 1e-4);

    double before = Time::LocalNowSeconds();
    Time::SetLocalClock(At("2023-12-31T23:59:59"));
    EXPECT_LT(Time::LocalNowSeconds(), before);
    EXPECT_EQ(Time::LocalNow().ToString(), "2023-12-31T23:59:59");
    Frame(1.0f);
    EXPECT_EQ(Time::LocalNow().ToString(), "2024-01-01T00:00:00");
}

TEST_F(Clocks, TheRealLocalClockKeepsTheFractionOfItsSecond) {
    Time::UseRealLocalClock();
    // A clock read in whole seconds moves in steps of one second; this one moves on long before that.
    const double first = Time::LocalNowSeconds();
    double next = first;
    // The deadline turns a clock that stands still into a failure instead of an endless loop.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (next == first && std::chrono::steady_clock::now() < giveUp)
        next = Time::LocalNowSeconds();
    EXPECT_GT(next, first);
    EXPECT_LT(next - first, 0.5);

    // And it is the wall clock: within a second of the local time of std::time.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0.
    const LocalDateTime wall{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                             local.tm_hour,        local.tm_min,     local.tm_sec};
    // std::time drops the fraction, so the two readings may differ by nearly a second even when
    // they agree.
    EXPECT_NEAR(Time::LocalNowSeconds(), wall.ToSeconds(), 1.5);
}

TEST_F(Clocks, RandomRangeIsHalfOpenAndRepeatsForASeed) {
    Random::Seed(42);
    std::vector<int> first;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        first.push_back(Random::Range(3, 7));
        seen.insert(first.back());
    }
    // Two hundred draws reach all four values, and the upper bound 7 is not among them.
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
    Random::Seed(42);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(Random::Range(3, 7), first[size_t(i)]);
    // An empty or reversed range gives its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
}
