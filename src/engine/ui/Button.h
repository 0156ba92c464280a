#pragma once
// A push button: a press and a release on it, while it is interactable, is a click; onClick fires on the
// release. The same press and release while it is not interactable fires onRefusedClick instead, so that a
// locked control can answer it. A derived button can override OnPointerClick to filter clicks (and call
// Button::OnPointerClick to let one through).
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public ComponentT<Button, Selectable> {
  public:
    UiEvent<> onClick;
    UiEvent<> onRefusedClick;

    void OnPointerClick(const PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

  protected:
    // Delivers the click to the listeners when the button is active and interactable.
    void Press();
};

} // namespace engine
