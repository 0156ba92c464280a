/*
 * Passes the toggle's state changes and clicks on to the base class, adding events for outside
 * listeners and a click sound.
 */
#include "ui/ExtendedToggle.h"

#include "engine/audio/Audio.h"
#include "feedback/GameSounds.h"

void ExtendedToggle::DoStateTransition(engine::Selectable::SelectionState state, bool instant) {
    Toggle::DoStateTransition(state, instant);
    using Base = engine::Selectable::SelectionState;
    switch (state) {
    case Base::Selected:
        OnStateChangeNormal.Invoke();
        break;
    case Base::Pressed:
        OnStateChangePressed.Invoke();
        break;
    case Base::Disabled:
        OnStateChangeDisabled.Invoke();
        break;
    case Base::Normal:
    case Base::Highlighted:
        break;
    }
    // Stored after the switch, so handlers of the three events above still read the previous
    // state. The cast needs both enums to keep the same numbers.
    m_CurrentSelectionState = SelectionState(int(state));
    OnStateTransition.Invoke(m_CurrentSelectionState, instant);
}

void ExtendedToggle::OnPointerClick(const engine::PointerEventData& e) {
    if (IsActiveAndEnabled() && IsInteractable()) engine::Audio::Play(GameSounds::c_Toggle);
    Toggle::OnPointerClick(e);
}
