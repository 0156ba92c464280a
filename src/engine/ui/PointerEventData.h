#pragma once
// What the event system tells a pointer handler about the primary pointer.
#include "engine/Math.h"

namespace engine {

class GameObject;

struct PointerEventData {
    Vec2 position;         // now, screen pixels
    Vec2 pressPosition;    // where the pointer went down
    Vec2 delta;            // movement since the previous frame
    bool dragging = false; // a drag has begun (moved past the drag threshold with a drag handler)
    bool isMouse = false;
    GameObject* pressTarget = nullptr; // the object of the handler that took the press, if any
};

} // namespace engine
