#pragma once
// Routes the primary pointer to the UI once a frame (the input step, through World::SetInputHook).
//
// A touch goes to the topmost graphic under the pointer that takes it: the one drawn last (later in
// depth-first order of the scene's top-level objects, survivors included), active and enabled, with
// raycastTarget set, under no switched-off canvas, and accepted by every touch filter on it and its parents
// (group fades that block touches, masks). From that graphic the event system looks upwards for the handlers
// (see PointerHandler.h): the press handler gets down and up, and a click when the release finds the same
// handler; a drag handler takes over once the pointer has moved past the drag threshold, which cancels the
// click. With a mouse the pointer also hovers (enter/exit without a press); with touches it enters on the
// press and leaves on the release.
#include "engine/Math.h"

namespace engine {

class GameObject;
class Graphic;
class Selectable;

class EventSystem {
  public:
    // Registers the routing as the world's input hook and forgets any earlier state. Call once at start-up
    // (before or after World::Boot) and again after World::Shutdown, which clears the hook.
    static void Install();
    // Forgets the selection, the press and the hover (tests).
    static void Reset();
    // One frame of routing; Install makes the world call it.
    static void Process();

    // Front ends say whether the pointer is a mouse (hover, Highlighted) or a finger (the default).
    static void SetPointerIsMouse(bool isMouse);
    static bool PointerIsMouse();
    // Movement in screen pixels after which a press becomes a drag (default 10).
    static void SetDragThreshold(float pixels);
    static float DragThreshold();

    // The selected control's object (nullptr: none).
    static GameObject* CurrentSelected();
    static Selectable* CurrentSelectable();
    static void SetSelected(Selectable* selectable);

    // Whether the pointer was over an element that takes touches in this frame's routing (while it is down,
    // in the frame it was released, or always with a mouse).
    static bool IsPointerOverElement();

    // The topmost graphic at a screen position that takes touches, or nullptr.
    static Graphic* Raycast(Vec2 screenPos);
    // Whether every touch filter on the graphic's object and its parents accepts the position.
    static bool PassesFilters(const Graphic& graphic, Vec2 screenPos);
};

} // namespace engine
