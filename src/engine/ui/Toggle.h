#pragma once
// An on/off control. A click flips it; onValueChanged fires with the new value, only when the value changes.
// In a toggle group at most one toggle is on (exactly one unless the group allows switching off); turning
// one on turns the others off.
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;
class ToggleGroup;

class Toggle : public ComponentT<Toggle, Selectable> {
  public:
    Toggle() = default;
    Toggle(const Toggle& other);

    bool isOn() const { return m_IsOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    UiEvent<bool> onValueChanged;

    // The check mark: shown while the toggle is on. When empty at wake-up, the graphic named graphicName
    // among the descendants.
    Ref<Graphic> graphic;
    std::string graphicName;

    ToggleGroup* group() const { return m_Group.Get(); }
    void SetGroup(ToggleGroup* group);
    // When no group is set at wake-up: the object with this name in the toggle's tree (its parents and their
    // descendants) that carries a ToggleGroup.
    std::string groupName;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool m_IsOn = false;
    Ref<ToggleGroup> m_Group;
};

} // namespace engine
