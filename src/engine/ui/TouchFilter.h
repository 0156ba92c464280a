#pragma once
// A component that can refuse touches for itself and everything under it (masks, group fades).
// The event system asks every filter on a touched element and on each of its parents; one refusal and the
// touch passes on to whatever lies below.
#include "engine/Math.h"

namespace engine {

class ITouchFilter {
  public:
    virtual ~ITouchFilter() = default;
    // screenPos: screen pixels, origin bottom-left, y up.
    virtual bool IsRaycastLocationValid(Vec2 screenPos) const = 0;
};

} // namespace engine
