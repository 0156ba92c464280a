/*
 * Turns the engine button's state changes into events and filters its clicks. A transition goes to
 * the base class first, then to the event for its state, and only then is the new state stored and
 * announced with OnStateTransition. A click on an interactable button passes the cooldown and
 * plays its sound before the base class acts on it.
 */
#include "ui/ExtendedButton.h"

#include "data/TransferData.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"

ExtendedButton::ExtendedButton(const ExtendedButton& other)
    : ComponentT(other), m_UseSharedCooldown(other.m_UseSharedCooldown) {}

void ExtendedButton::DoStateTransition(engine::Selectable::SelectionState state, bool instant) {
    Button::DoStateTransition(state, instant);
    using Base = engine::Selectable::SelectionState;
    switch (state) {
    case Base::Normal:
    case Base::Selected:
        OnStateChangeNormal.Invoke();
        break;
    case Base::Pressed:
        OnStateChangePressed.Invoke();
        break;
    case Base::Disabled:
        OnStateChangeDisabled.Invoke();
        break;
    case Base::Highlighted:
        break;
    }
    // Handlers of the events above still read the previous state from CurrentSelectionState. The
    // cast keeps the number, so both enums must agree on their values.
    m_CurrentSelectionState = SelectionState(int(state));
    OnStateTransition.Invoke(m_CurrentSelectionState, instant);
}

void ExtendedButton::OnDisable() {
    Button::OnDisable();
    // Lets receivers that are still active spring back if the button is disabled while pressed.
    OnStateChangeNormal.Invoke();
}

bool ExtendedButton::PassesSharedCooldown() const {
    const float now = engine::Time::time();
    // Absent until the first accepted click: it counts as 0.5 s, which holds every cooldown button back
    // during the first second after launch.
    const float last = TransferData::GetFloat(SHARED_COOLDOWN_TIME_KEY, c_SharedCooldownTime);
    if (now < last + c_SharedCooldownTime) return false;
    // Stored only for an accepted click, so refused ones do not lengthen the wait: after a click
    // at 10.0 s, one at 10.4 is refused and one at 10.5 passes.
    TransferData::SetFloat(SHARED_COOLDOWN_TIME_KEY, now);
    return true;
}

void ExtendedButton::OnPointerClick(const engine::PointerEventData& e) {
    // A click the button refuses (inactive, not interactable) does not use up the cooldown.
    if (!IsActiveAndEnabled()) return;
    if (!IsInteractable()) return Button::OnPointerClick(e);
    // A dropped click stays silent, and a button without the flag neither checks nor restarts the
    // cooldown.
    if (m_UseSharedCooldown && !PassesSharedCooldown()) return;
    if (!m_ClickSound.empty()) engine::Audio::Play(m_ClickSound);
    Button::OnPointerClick(e);
}

void ExtendedButton::ShowEvents() const {
    for (int i = 0; i < onClick.PersistentListenerCount(); ++i) {
        engine::Log::Info(onClick.PersistentTargetName(i));
        engine::Log::Info(onClick.PersistentMethodName(i));
    }
}
