/*
 * Switches content between two poses, both computed from the position and size stored in Awake.
 * Subscribe ties the receiver to its button, and the handlers apply a pose only while the receiver
 * is active; OnEnable catches up from the button's stored state. The subscription outlives
 * deactivation and ends in OnDestroy or when Subscribe finds another button in m_Button.
 */
#include "ui/ExtendedButtonReceiver.h"

#include "ui/ExtendedButton.h"

// m_Subscribed is left out, so the copy starts unsubscribed and makes its own subscription.
ExtendedButtonReceiver::ExtendedButtonReceiver(const ExtendedButtonReceiver& other)
    : ComponentT(other), m_Button(other.m_Button), m_YMove(other.m_YMove),
      m_HeightChange(other.m_HeightChange), stayDownWhenDisabled(other.stayDownWhenDisabled),
      m_OriginalPosition(other.m_OriginalPosition), m_OriginalSize(other.m_OriginalSize) {}

void ExtendedButtonReceiver::OnValidate() {
    if (m_Button) return;
    engine::GameObject* go = gameObject();
    if (go->ActiveInHierarchy())
        m_Button = go->GetComponentInParent<ExtendedButton>();
    else if (go->Parent())
        m_Button = go->Parent()->GetComponent<ExtendedButton>();
}

void ExtendedButtonReceiver::Awake() {
    const engine::RectTransform& rect = gameObject()->GetRectTransform();
    m_OriginalPosition = rect.anchoredPosition;
    m_OriginalSize = rect.sizeDelta;
    // Comes after the originals are stored, since the handlers compute from them.
    Subscribe();
}

void ExtendedButtonReceiver::OnEnable() {
    ExtendedButton* button = m_Button.Get();
    if (!button) return;
    Subscribe();
    switch (button->CurrentSelectionState()) {
    case ExtendedButton::SelectionState::Pressed:
        SetPressed();
        break;
    case ExtendedButton::SelectionState::Normal:
        SetNormal();
        break;
    default:
        break;
    }
}

void ExtendedButtonReceiver::OnDestroy() {
    Unsubscribe();
}

void ExtendedButtonReceiver::Subscribe() {
    ExtendedButton* button = m_Button.Get();
    // OnEnable repeats this call at each activation; without the check the handlers would be added
    // again.
    if (!button || m_Subscribed.Get() == button) return;
    Unsubscribe();
    m_Subscribed = button;
    button->OnStateChangeNormal.Add(this, &ExtendedButtonReceiver::FollowNormal);
    button->OnStateChangePressed.Add(this, &ExtendedButtonReceiver::FollowPressed);
    button->OnStateChangeDisabled.Add(this, &ExtendedButtonReceiver::FollowDisabled);
}

void ExtendedButtonReceiver::Unsubscribe() {
    // Uses the remembered button, as m_Button may have changed since.
    if (ExtendedButton* button = m_Subscribed.Get()) {
        button->OnStateChangeNormal.RemoveOwner(this);
        button->OnStateChangePressed.RemoveOwner(this);
        button->OnStateChangeDisabled.RemoveOwner(this);
    }
    m_Subscribed.Reset();
}

void ExtendedButtonReceiver::FollowNormal() {
    if (IsActiveAndEnabled()) SetNormal();
}

void ExtendedButtonReceiver::FollowPressed() {
    if (IsActiveAndEnabled()) SetPressed();
}

void ExtendedButtonReceiver::FollowDisabled() {
    // Without the flag the content stays in the pose it has.
    if (IsActiveAndEnabled() && stayDownWhenDisabled) SetPressed();
}

void ExtendedButtonReceiver::SetPressed() {
    engine::RectTransform& rect = gameObject()->Rect();
    // Counted from the stored originals, so repeated calls do not add up: y 10 with a move of -16
    // gives -6 each time.
    rect.anchoredPosition = {m_OriginalPosition.x, m_OriginalPosition.y + m_YMove};
    rect.sizeDelta = {m_OriginalSize.x, m_OriginalSize.y + m_HeightChange};
}

void ExtendedButtonReceiver::SetNormal() {
    engine::RectTransform& rect = gameObject()->Rect();
    rect.anchoredPosition = m_OriginalPosition;
    rect.sizeDelta = m_OriginalSize;
}

void ExtendedButtonReceiver::RemapReferences(const engine::CloneMap& map) {
    // m_Subscribed needs no remapping, because the copy constructor leaves it empty.
    m_Button.Remap(map);
}
