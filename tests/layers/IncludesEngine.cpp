// Compiled by the include-root checks (cmake/Tests.cmake): a layer's own header is found.
#include "engine/Log.h"
