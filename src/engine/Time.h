#pragma once
// Clocks: game time since start, the duration of the last frame, and the device's local date and time.
// The frame loop advances them; tests drive them directly (a fake clock).
#include <cstdint>
#include <string>

namespace engine {

// A local date and time, second resolution is enough for ad cooldowns.
struct LocalDateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    double fraction = 0; // sub-second part

    // Seconds since 1970-01-01 00:00:00 of this wall-clock reading (no time zone math: local is local).
    double ToSeconds() const;
    static LocalDateTime FromSeconds(double s);
    // "YYYY-MM-DDTHH:MM:SS"; returns false on malformed text.
    static bool Parse(const std::string& text, LocalDateTime& out);
    std::string ToString() const;
};

class Time {
  public:
    static float time();           // game time since start, seconds
    static float deltaTime();      // duration of the last frame
    static double timeAsDouble();  // the same game time without float rounding
    static long long frameCount(); // frames begun since start

    // The device's local clock. By default it is the real clock; SetLocalClock fixes it to a reading that
    // then advances with game time (runner --clock, tests).
    static LocalDateTime LocalNow();
    static double LocalNowSeconds();
    static void SetLocalClock(const LocalDateTime& now);
    static void UseRealLocalClock();

    // Frame loop / tests.
    static void BeginFrame(float dt);
    static void Reset();
};

class Random {
  public:
    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    static float Value(); // [0, 1)
    static void Seed(uint32_t seed);
};

} // namespace engine
