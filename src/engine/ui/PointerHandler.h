#pragma once
// A component that takes pointer events from the event system.
//
// The event system looks upwards from the touched element for the first active handler that takes presses
// (down, up, click) and, separately, the first that takes drags (begin, drag, end). A press on a button
// inside a scroll view goes to the button; once the pointer moves past the drag threshold the scroll view
// takes over and the button's press ends without a click. The drag handler also gets OnPointerDown when the
// press begins (to stop its motion). Enter and exit go to every handler on the objects the pointer enters or
// leaves.
#include "engine/ui/PointerEventData.h"

namespace engine {

class IPointerHandler {
  public:
    virtual ~IPointerHandler() = default;
    virtual bool TakesPress() const { return true; }
    virtual bool TakesDrag() const { return false; }

    virtual void OnPointerEnter(const PointerEventData&) {}
    virtual void OnPointerExit(const PointerEventData&) {}
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

} // namespace engine
