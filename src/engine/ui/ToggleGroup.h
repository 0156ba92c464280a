#pragma once
// Keeps at most one of its toggles on. Unless allowSwitchOff is set, one toggle stays on: clicking the toggle
// that is on does nothing, and when the group starts with none on, its first toggle is turned on.
#include <vector>

#include "engine/Object.h"

namespace engine {

class Toggle;

class ToggleGroup : public ComponentT<ToggleGroup> {
  public:
    ToggleGroup() = default;
    ToggleGroup(const ToggleGroup& other) : ComponentT(other), allowSwitchOff(other.allowSwitchOff) {}

    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const; // the toggles that are on
    void SetAllTogglesOff(bool sendCallback = true);
    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    // Makes the state valid: one toggle on (unless switching off is allowed), never more than one.
    void EnsureValidState();

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    std::vector<Toggle*> Toggles() const;

    void Start() override { EnsureValidState(); }

  private:
    std::vector<Ref<Toggle>> m_Toggles;
};

} // namespace engine
