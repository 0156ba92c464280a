#pragma once
// Sits on the content inside an ExtendedToggle and presses it down while the toggle is pressed or on: the
// content moves by m_YMove and grows by m_HeightChange from the place and size it had when the receiver was
// created. It springs back when the toggle returns to normal while off, or is turned off. With
// stayDownWhenDisabled the content also stays down while the toggle is not interactable.
//
// It follows the toggle only while it is active. An empty m_Toggle is filled in while the scene is built:
// the toggle on this object or its nearest ancestor (on its parent when the receiver is inactive).
#include "engine/Math.h"
#include "engine/Object.h"

class ExtendedToggle;

class ExtendedToggleReceiver : public engine::ComponentT<ExtendedToggleReceiver> {
  public:
    engine::Ref<ExtendedToggle> m_Toggle;
    float m_YMove = -16.0f;
    float m_HeightChange = 0.0f;
    bool stayDownWhenDisabled = false;
    engine::Vec2 m_OriginalPosition; // anchored position when created
    engine::Vec2 m_OriginalSize;     // size (sizeDelta) when created

    ExtendedToggleReceiver() = default;
    ExtendedToggleReceiver(const ExtendedToggleReceiver& other);

    void SetPressed();
    // Does nothing while the toggle is on.
    void SetNormal();
    void ToggleValueChanged(bool selected);

    void OnValidate() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    engine::Ref<ExtendedToggle> m_Subscribed; // the toggle whose events this receiver is on
};
