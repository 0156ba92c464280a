#pragma once
// A toggle that announces its visual state changes, for receivers on its content (ExtendedToggleReceiver).
// Unlike the button it announces "normal" only for Selected: Normal and Highlighted raise nothing, and the
// receiver keeps the content down for as long as the toggle is on.
#include "engine/Event.h"
#include "engine/ui/ToggleGroup.h"

// After ToggleGroup.h: Toggle.h reads its group inline.
#include "engine/ui/Toggle.h"

class ExtendedToggle : public engine::ComponentT<ExtendedToggle, engine::Toggle> {
  public:
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    engine::Event<> OnStateChangeNormal;   // Selected
    engine::Event<> OnStateChangePressed;  // Pressed
    engine::Event<> OnStateChangeDisabled; // Disabled (not interactable)

    ExtendedToggle() = default;
    // A copy has the settings; run-time subscribers stay with the original.
    ExtendedToggle(const ExtendedToggle& other) : ComponentT(other) {}

    // The last state transitioned to.
    SelectionState CurrentSelectionState() const { return m_CurrentSelectionState; }

  protected:
    engine::Event<SelectionState, bool> OnStateTransition; // after every transition: (state, instant)

    void DoStateTransition(engine::Selectable::SelectionState state, bool instant) override;
    void OnPointerClick(const engine::PointerEventData& e) override; // with the toggle sound

  private:
    SelectionState m_CurrentSelectionState = SelectionState::Normal;
};
