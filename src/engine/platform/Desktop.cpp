// The desktop front end (SDL2). Filled in with the renderer; until then it reports no display.
#include "engine/platform/Platform.h"

namespace engine::platform {
int RunDesktop(const RunConfig&) { return -1; }
} // namespace engine::platform
