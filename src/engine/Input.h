#pragma once
// The primary pointer (first finger or left mouse button) in screen pixels, origin bottom-left, y up.
// A front end feeds the state of each frame; the game only reads it.
#include "engine/Math.h"

namespace engine {

struct PointerState {
    bool held = false;
    Vec2 position;
};

class Input {
  public:
    static bool GetPointerDown();  // went down this frame
    static bool GetPointerHeld();  // held this frame (also in the frame it went down)
    static bool GetPointerUp();    // released this frame
    static Vec2 PointerPosition(); // last known position
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // Front ends: the pointer as it is at the start of this frame.
    static void BeginFrame(const PointerState& state);
    static void Reset();
};

class Screen {
  public:
    static int width();
    static int height();
    static void SetSize(int w, int h);
    // The screen's top and bottom edges less a notch or a home indicator, in screen pixels: controls that
    // keep to the safe area (RectTransform::keepToSafeArea) anchor inside it; backgrounds still fill.
    static int safeTop();
    static int safeBottom();
    static void SetSafeInsets(int top, int bottom);
};

} // namespace engine

namespace engine {
// Scale of the UI canvas: screen pixels per UI unit. The canvas is laid out for a reference resolution
// (1080 x 1920, portrait) and expands along the longer side when the screen's shape differs.
class CanvasScaler {
  public:
    static float ScaleFactor();
    static Vec2 ReferenceResolution();
    static void SetReferenceResolution(Vec2 r);
    // Size of the root canvas in UI units.
    static Vec2 CanvasSize();
};
} // namespace engine
