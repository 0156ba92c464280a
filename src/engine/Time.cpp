/*
 * Keeps game time as a sum of frame durations, converts between calendar dates and seconds, and
 * draws random numbers from one shared generator. BeginFrame advances game time, and the getters
 * return what it last stored. The local clock reads the system time or, once fixed, a set reading
 * plus the game time passed since. Both give local wall-clock seconds, not Unix time.
 */
#include "engine/Time.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

namespace engine {

namespace {
// A double, since a float near 131072 seconds moves in steps of 1/64 and would distort each
// frame's small addition.
double s_Time = 0;
float s_Delta = 0;
long long s_Frames = 0;
bool s_FixedClock = false;
double s_ClockAtFix = 0; // local seconds at the moment of fixing
double s_GameTimeAtFix = 0;
std::mt19937& Rng() {
    static std::mt19937 rng(12345u);
    return rng;
}

// Days from civil date (proleptic Gregorian), Howard Hinnant's algorithm.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years run from March here, so January and February belong to the year before and a leap day
    // falls last: 1970-01-01 becomes year 1969, day 306, and comes out as 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}
// The inverse of DaysFromCivil: day 0 gives year 369 of era 4 and day 306 counted from March 1,
// which is 1970-01-01.
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}
} // namespace

double LocalDateTime::ToSeconds() const {
    return double(DaysFromCivil(year, unsigned(month), unsigned(day))) * 86400.0 + hour * 3600.0 +
           minute * 60.0 + second + fraction;
}

LocalDateTime LocalDateTime::FromSeconds(double s) {
    LocalDateTime t;
    long long whole = (long long)std::floor(s);
    t.fraction = s - double(whole);
    // Rounds down before 1970 too, so the remainder is never negative: -0.5 has whole second -1,
    // day -1 and remainder 86399, giving 1969-12-31 23:59:59 with fraction 0.5.
    long long days = whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400);
    long long rem = whole - days * 86400;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = int(rem / 3600);
    t.minute = int(rem / 60 % 60);
    t.second = int(rem % 60);
    return t;
}

bool LocalDateTime::Parse(const std::string& text, LocalDateTime& out) {
    LocalDateTime t;
    char sep = 0;
    int used = 0;
    // The %n is not counted in the result, and used stays 0 unless the whole pattern matched. The
    // widths are upper limits, so one-digit fields pass too.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &sep, &t.hour,
                        &t.minute, &t.second, &used);
    // Nothing may follow: a zone suffix would otherwise be dropped silently.
    if (n != 7 || size_t(used) != text.size() || (sep != 'T' && sep != ' ')) return false;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
        t.second > 59 || t.hour < 0 || t.minute < 0 || t.second < 0)
        return false;
    // A day the month does not have (Feb 30) would roll over into the next month.
    static const int c_DaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    if (t.day > c_DaysInMonth[t.month - 1] + (t.month == 2 && leap ? 1 : 0)) return false;
    out = t;
    return true;
}

std::string LocalDateTime::ToString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

float Time::time() {
    return float(s_Time);
}
float Time::deltaTime() {
    return s_Delta;
}
double Time::timeAsDouble() {
    return s_Time;
}
long long Time::frameCount() {
    return s_Frames;
}

double Time::LocalNowSeconds() {
    // Fixed at 12:00:00 when game time is 30, the clock reads 12:01:00 at game time 90.
    if (s_FixedClock) return s_ClockAtFix + (s_Time - s_GameTimeAtFix);
    // The calendar fields come from the whole second; the fraction is kept, since cooldowns count it.
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto whole = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const std::time_t now = std::time_t(whole.count());
    std::tm local{};
    localtime_r(&now, &local);
    LocalDateTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
    t.fraction = std::chrono::duration<double>(sinceEpoch - whole).count();
    return t.ToSeconds();
}

LocalDateTime Time::LocalNow() {
    return LocalDateTime::FromSeconds(LocalNowSeconds());
}

void Time::SetLocalClock(const LocalDateTime& now) {
    s_FixedClock = true;
    s_ClockAtFix = now.ToSeconds();
    s_GameTimeAtFix = s_Time;
}

void Time::UseRealLocalClock() {
    s_FixedClock = false;
}

void Time::BeginFrame(float dt) {
    if (!(dt >= 0) || std::isinf(dt)) dt = 0; // a NaN would stop game time for good
    s_Delta = dt;
    s_Time += dt;
    ++s_Frames;
}

void Time::Reset() {
    s_Time = 0;
    s_Delta = 0;
    s_Frames = 0;
    // A fixed clock measures from a game time that the reset has just discarded, so the real clock
    // takes over. The random generator keeps its state.
    s_FixedClock = false;
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range draws nothing, so the sequence does not advance; past this check maxExclusive
    // - 1 cannot overflow.
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(Rng());
}

float Random::Value() {
    return std::uniform_real_distribution<float>(0.f, 1.f)(Rng());
}

void Random::Seed(uint32_t seed) {
    Rng().seed(seed);
}

} // namespace engine
