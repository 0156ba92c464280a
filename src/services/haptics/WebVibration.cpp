/*
 * Asks the browser once whether navigator.vibrate exists and passes pops on only if it does.
 */
#include "services/haptics/WebVibration.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

// clang-format off
EM_JS(int, memodraw_can_vibrate, (), {
    return typeof navigator !== "undefined" && typeof navigator.vibrate === "function" ? 1 : 0;
});
// clang-format on
#endif

namespace services {

void WebVibration::Init() {
    if (m_Initialized) return;
    m_Initialized = true;
#ifdef __EMSCRIPTEN__
    // Outside Emscripten this assignment is compiled out, so m_Available keeps its initial false.
    m_Available = memodraw_can_vibrate() != 0;
#endif
}

void WebVibration::VibratePop() {
    // A pop that arrives before Init triggers the check itself.
    if (!m_Initialized) Init();
    if (!m_Available) return;
#ifdef __EMSCRIPTEN__
    emscripten_vibrate(c_PopMilliseconds);
#endif
}

} // namespace services
