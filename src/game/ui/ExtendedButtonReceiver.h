#pragma once
// Sits on the content inside an ExtendedButton (a face, a label, an icon) and presses it down while the
// button is pressed: the content moves by m_YMove and grows by m_HeightChange, from the place and size it
// had when the receiver was created, and springs back when the button returns to normal. With
// stayDownWhenDisabled the content also stays down while the button is not interactable.
//
// It follows the button only while it is active. An empty m_Button is filled in while the scene is built:
// the button on this object or its nearest ancestor (on its parent when the receiver is inactive).
#include "engine/Math.h"
#include "engine/Object.h"

class ExtendedButton;

class ExtendedButtonReceiver : public engine::ComponentT<ExtendedButtonReceiver> {
  public:
    engine::Ref<ExtendedButton> m_Button;
    float m_YMove = -16.0f;
    float m_HeightChange = 0.0f;
    bool stayDownWhenDisabled = false;
    engine::Vec2 m_OriginalPosition; // anchored position when created
    engine::Vec2 m_OriginalSize;     // size (sizeDelta) when created

    ExtendedButtonReceiver() = default;
    ExtendedButtonReceiver(const ExtendedButtonReceiver& other);

    void SetPressed();
    void SetNormal();

    void OnValidate() override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    // Subscribed once per button when created, and ignored while inactive: showing a button allocates
    // nothing.
    void Subscribe();
    void Unsubscribe();
    void FollowNormal();
    void FollowPressed();
    void FollowDisabled();
    engine::Ref<ExtendedButton> m_Subscribed; // the button whose events this receiver is on
};
