/*
 * Moves and resizes its own rect as an ExtendedToggle goes down or comes up. Awake measures the
 * resting place, OnEnable subscribes to the toggle and takes over its present state, and from then
 * on the events drive SetPressed and SetNormal until OnDisable unsubscribes.
 */
#include "ui/ExtendedToggleReceiver.h"

#include "ui/ExtendedToggle.h"

// m_Subscribed is left out: the copy has no subscriptions until its own OnEnable.
ExtendedToggleReceiver::ExtendedToggleReceiver(const ExtendedToggleReceiver& other)
    : ComponentT(other), m_Toggle(other.m_Toggle), m_YMove(other.m_YMove),
      m_HeightChange(other.m_HeightChange), stayDownWhenDisabled(other.stayDownWhenDisabled),
      m_OriginalPosition(other.m_OriginalPosition), m_OriginalSize(other.m_OriginalSize) {}

void ExtendedToggleReceiver::OnValidate() {
    if (m_Toggle) return;
    engine::GameObject* go = gameObject();
    if (go->ActiveInHierarchy())
        m_Toggle = go->GetComponentInParent<ExtendedToggle>();
    else if (go->Parent())
        m_Toggle = go->Parent()->GetComponent<ExtendedToggle>();
}

void ExtendedToggleReceiver::Awake() {
    const engine::RectTransform& rect = gameObject()->GetRectTransform();
    m_OriginalPosition = rect.anchoredPosition;
    m_OriginalSize = rect.sizeDelta;
}

void ExtendedToggleReceiver::OnEnable() {
    ExtendedToggle* toggle = m_Toggle.Get();
    if (!toggle) return;
    m_Subscribed = toggle;
    toggle->OnStateChangeNormal.Add(this, &ExtendedToggleReceiver::SetNormal);
    toggle->OnStateChangePressed.Add(this, &ExtendedToggleReceiver::SetPressed);
    if (stayDownWhenDisabled) toggle->OnStateChangeDisabled.Add(this, &ExtendedToggleReceiver::SetPressed);
    toggle->onValueChanged.Add(this, &ExtendedToggleReceiver::ToggleValueChanged);
    // Changes made while the receiver was inactive raised nothing here, so the look is caught up
    // now. A toggle that is on counts as down whatever its state; one that is off and Highlighted,
    // for example, leaves the rect as it is.
    if (toggle->CurrentSelectionState() == ExtendedToggle::SelectionState::Pressed || toggle->isOn())
        SetPressed();
    else if (toggle->CurrentSelectionState() == ExtendedToggle::SelectionState::Normal)
        SetNormal();
}

void ExtendedToggleReceiver::OnDisable() {
    // m_Toggle is public and may have been changed since; m_Subscribed still names the toggle that
    // holds the handlers.
    if (ExtendedToggle* toggle = m_Subscribed.Get()) {
        toggle->OnStateChangeNormal.RemoveOwner(this);
        toggle->OnStateChangePressed.RemoveOwner(this);
        toggle->OnStateChangeDisabled.RemoveOwner(this);
        toggle->onValueChanged.RemoveOwner(this);
    }
    m_Subscribed.Reset();
}

void ExtendedToggleReceiver::SetPressed() {
    engine::RectTransform& rect = gameObject()->Rect();
    // Computed from the stored original, so repeated calls don't add up: y 10 with m_YMove -16
    // gives -6 each time.
    rect.anchoredPosition = {m_OriginalPosition.x, m_OriginalPosition.y + m_YMove};
    rect.sizeDelta = {m_OriginalSize.x, m_OriginalSize.y + m_HeightChange};
}

void ExtendedToggleReceiver::SetNormal() {
    if (ExtendedToggle* toggle = m_Toggle.Get(); toggle && toggle->isOn()) return;
    engine::RectTransform& rect = gameObject()->Rect();
    rect.anchoredPosition = m_OriginalPosition;
    rect.sizeDelta = m_OriginalSize;
}

void ExtendedToggleReceiver::ToggleValueChanged(bool selected) {
    if (selected)
        SetPressed();
    else
        SetNormal();
}

void ExtendedToggleReceiver::RemapReferences(const engine::CloneMap& map) {
    m_Toggle.Remap(map);
}
