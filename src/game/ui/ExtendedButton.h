#pragma once
// A push button that announces its visual state changes, so that receivers on its content
// (ExtendedButtonReceiver) can press the content down and let it spring back. It can also obey the shared
// click cooldown: of the buttons that use it, in every scene, only one click per c_SharedCooldownTime
// seconds of game time acts. The time of the last accepted click is kept in TransferData (memory only) under
// SHARED_COOLDOWN_TIME_KEY; while it is absent it counts as 0.5 s, so during the first second of game time
// after launch no cooldown button acts. A dropped click still shows its press and release.
#include <string>

#include "engine/Event.h"
#include "engine/ui/Button.h"
#include "feedback/GameSounds.h"

class ExtendedButton : public engine::ComponentT<ExtendedButton, engine::Button> {
  public:
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    static constexpr const char* SHARED_COOLDOWN_TIME_KEY = "SHARED_COOLDOWN_TIME_KEY";
    static constexpr float c_SharedCooldownTime = 0.5f;

    engine::Event<> OnStateChangeNormal;   // Normal or Selected
    engine::Event<> OnStateChangePressed;  // Pressed
    engine::Event<> OnStateChangeDisabled; // Disabled (not interactable)

    bool m_UseSharedCooldown = false;
    // Played at every click the button lets through (empty: none).
    std::string m_ClickSound = GameSounds::c_Button;

    ExtendedButton() = default;
    // A copy has the settings and the click listeners bound in the scene; run-time subscribers stay with the
    // original.
    ExtendedButton(const ExtendedButton& other);

    // The last state transitioned to.
    SelectionState CurrentSelectionState() const { return m_CurrentSelectionState; }

    // Writes the target object's name and then the method's name of every listener bound to the click in the
    // scene to the log.
    void ShowEvents() const;

    void OnDisable() override;
    void OnPointerClick(const engine::PointerEventData& e) override;

  protected:
    engine::Event<SelectionState, bool> OnStateTransition; // after every transition: (state, instant)

    void DoStateTransition(engine::Selectable::SelectionState state, bool instant) override;

  private:
    bool PassesSharedCooldown() const;

    SelectionState m_CurrentSelectionState = SelectionState::Normal;
};
