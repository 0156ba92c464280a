// The local clock as the runner's --clock and the web page's address give it: any text either parses to a
// reading that survives the trip through seconds, or is refused.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::LocalDateTime t;
    if (engine::LocalDateTime::Parse(text, t)) {
        const engine::LocalDateTime back = engine::LocalDateTime::FromSeconds(t.ToSeconds());
        if (back.year != t.year || back.month != t.month || back.day != t.day || back.hour != t.hour ||
            back.minute != t.minute || back.second != t.second)
            std::abort();
        engine::LocalDateTime again;
        if (!engine::LocalDateTime::Parse(t.ToString(), again) || again.ToSeconds() != t.ToSeconds())
            std::abort();
        engine::Time::SetLocalClock(t);
        if (std::fabs(engine::Time::LocalNowSeconds() - t.ToSeconds()) > 1) std::abort();
        engine::Time::UseRealLocalClock();
    }
    // Any reading in seconds (a stored cooldown) converts back without overflow.
    if (size >= sizeof(double)) {
        double s;
        std::memcpy(&s, data, sizeof s);
        if (std::isfinite(s) && std::fabs(s) < 1e15) (void)engine::LocalDateTime::FromSeconds(s).ToString();
    }
    return 0;
}
