// Compiled by the include-root checks (cmake/Tests.cmake): must not be found from the engine.
#include "services/ads/MobileAds.h"
