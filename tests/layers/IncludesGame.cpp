// Compiled by the include-root checks (cmake/Tests.cmake): must not be found from the engine or services.
#include "core/GameController.h"
