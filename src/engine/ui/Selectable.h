#pragma once
// Base of the controls (buttons, toggles): interactable or not, and the selection state that drives their
// look.
//
// States: Disabled when not interactable (itself or a group fade above it); Pressed while the pointer is down
// on it and still over it; Selected after a press, until a press lands on something else; Highlighted when a
// mouse hovers over it (never with touches); Normal otherwise. Every change calls DoStateTransition, which a
// derived control overrides to move or restyle its content; the base applies the colour tint to
// targetGraphic. A derived control that overrides Awake, OnEnable or OnDisable calls the base version.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class Graphic;

class Selectable : public Component, public IPointerHandler {
  public:
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };
    enum class Transition { None, ColorTint };
    struct ColorBlock {
        Color normalColor{1, 1, 1, 1};
        Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
        Color pressedColor{0.78f, 0.78f, 0.78f, 1};
        Color selectedColor{0.96f, 0.96f, 0.96f, 1};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        float colorMultiplier = 1;
    };

    Selectable() = default;
    // Copies the settings; the pointer state of the original is not copied.
    Selectable(const Selectable& other);

    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable);
    // Interactable, and every group fade above lets controls be used.
    bool IsInteractable() const;

    SelectionState CurrentSelectionState() const { return m_State; }
    // Makes this control the selected one.
    void Select();

    // The graphic tinted by the colour transition; when empty at wake-up: the graphic named targetGraphicName
    // among the descendants, or the graphic on the control's own object.
    Ref<Graphic> targetGraphic;
    std::string targetGraphicName;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override;

    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    // The event system: selection changes and the state check of every enabled control once a frame.
    void OnSelect();
    void OnDeselect();
    // Re-evaluates the enabled controls when something a state depends on changed since the last refresh:
    // a group (MarkStatesStale), an object moved to another parent, the pointer kind. An idle frame does
    // nothing here, however many controls exist; the rest of a state changes through the control's events.
    static void RefreshAll();
    static const std::vector<Selectable*>& AllEnabled();
    // Something outside the controls that their states read has changed: the next refresh looks again.
    static void MarkStatesStale() { ++s_StatesEpoch; }

  protected:
    // Called with the new state whenever it changes (and with the current state when the control is enabled,
    // instant = true). CurrentSelectionState() already returns the new state.
    virtual void DoStateTransition(SelectionState state, bool instant);
    // Recomputes the state and transitions when it changed.
    void EvaluateAndTransition(bool instant = false);

  private:
    SelectionState ComputeState() const;

    bool m_Interactable = true;
    bool m_PointerInside = false;
    bool m_PointerDown = false;
    bool m_HasSelection = false;
    bool m_Registered = false;
    SelectionState m_State = SelectionState::Normal;
    static inline uint64_t s_StatesEpoch = 1;
};

} // namespace engine
