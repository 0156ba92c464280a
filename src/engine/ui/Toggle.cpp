/*
 * Flips an on/off value and settles it with the toggle group before listeners hear of it. Clicks
 * and both setters meet in Set; Set may notify the group, which in turn calls Set on the other
 * toggles. A toggle registers with its group while it is enabled and leaves it when disabled.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

Toggle::Toggle(const Toggle& other)
    : ComponentT(other), onValueChanged(other.onValueChanged), graphic(other.graphic),
      graphicName(other.graphicName), groupName(other.groupName), m_IsOn(other.m_IsOn),
      m_Group(other.m_Group) {}

namespace {
bool GroupIsLive(ToggleGroup* g) {
    return g && g->IsActiveAndEnabled();
}

// Climbs from the parent, testing each ancestor itself and then what FindChild reaches under it,
// so the nearest ancestor's match wins. Null when the top is passed without one.
ToggleGroup* FindGroupByName(const GameObject& from, const std::string& name) {
    for (const GameObject* o = from.Parent(); o; o = o->Parent()) {
        if (o->Name() == name)
            if (auto* g = o->GetComponent<ToggleGroup>()) return g;
        if (GameObject* c = o->FindChild(name))
            if (auto* g = c->GetComponent<ToggleGroup>()) return g;
    }
    return nullptr;
}
} // namespace

void Toggle::Awake() {
    Selectable::Awake();
    if (!graphic && !graphicName.empty())
        if (GameObject* g = gameObject()->FindChild(graphicName)) graphic = g->GetComponent<Graphic>();
    if (!m_Group && !groupName.empty()) m_Group = FindGroupByName(*gameObject(), groupName);
    ShowGraphic();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = m_Group.Get()) {
        g->RegisterToggle(this);
        if (m_IsOn && GroupIsLive(g)) g->NotifyToggleOn(this);
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = m_Group.Get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = m_Group.Get()) old->UnregisterToggle(this);
    m_Group = group;
    if (group && IsActiveAndEnabled()) {
        group->RegisterToggle(this);
        if (m_IsOn && GroupIsLive(group)) group->NotifyToggleOn(this);
    }
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    if (m_IsOn == on) return;
    // Stored before the group is told. When B turns on, the group turns A off, and A's nested Set
    // finds B on through AnyTogglesOn, so A is not forced back on.
    m_IsOn = on;
    ToggleGroup* g = m_Group.Get();
    if (GroupIsLive(g) && IsActiveAndEnabled()) {
        // The group keeps one toggle on unless it may be switched off: turning the last one off is refused.
        if (m_IsOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            m_IsOn = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    ShowGraphic();
    // After a refused switch-off m_IsOn is true again while on is false, so no event fires.
    if (notify && m_IsOn == on) onValueChanged.Invoke(m_IsOn);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetControlAlpha(m_IsOn ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!m_IsOn);
}

void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    graphic.Remap(map);
    m_Group.Remap(map);
    onValueChanged.Remap(map);
}

} // namespace engine
