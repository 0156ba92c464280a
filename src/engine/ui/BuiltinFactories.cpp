#include "engine/Resources.h"

namespace engine {
// Placeholder until the UI toolkit registers its component types.
void RegisterBuiltinComponentFactories() {}
} // namespace engine
