#pragma once
// Root of a UI tree. Its scale is the canvas scaler's (reference resolution 1080 x 1920, portrait).
// A canvas that is switched off hides its tree and takes no touches.
#include "engine/Input.h"
#include "engine/Object.h"

namespace engine {

class Canvas : public ComponentT<Canvas> {
  public:
    float ScaleFactor() const { return CanvasScaler::ScaleFactor(); }
    // Size of the canvas in UI units.
    Vec2 CanvasSize() const { return CanvasScaler::CanvasSize(); }

    // The nearest canvas on the object or above it; nullptr when there is none.
    static Canvas* Of(const GameObject& obj) { return obj.GetComponentInParent<Canvas>(); }
    // False when a canvas on the object or above it is switched off.
    static bool IsShown(const GameObject& obj);
};

} // namespace engine
