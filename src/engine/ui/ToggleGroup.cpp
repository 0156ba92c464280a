/*
 * Holds weak lists of toggles and enforces the one-on rule by calling back into their setters. A
 * toggle that turns on calls NotifyToggleOn, and each setter called from there asks AnyTogglesOn
 * whether it may stay off. Loops that call setters run over the copy from Toggles(), because
 * listeners may change m_Toggles meanwhile.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace engine {

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (auto& r : m_Toggles)
        if (Toggle* t = r.Get()) out.push_back(t);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& r : m_Toggles)
        if (Toggle* t = r.Get(); t && t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = allowSwitchOff;
    // Lifted for the loop: otherwise the last toggle that is on would refuse and turn itself on
    // again.
    allowSwitchOff = true;
    for (Toggle* t : Toggles()) {
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
    allowSwitchOff = old;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    for (Toggle* t : Toggles()) {
        if (t == toggle) continue;
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

void ToggleGroup::EnsureValidState() {
    auto all = Toggles();
    if (!allowSwitchOff && !AnyTogglesOn() && !all.empty()) {
        all.front()->SetIsOn(true); // turns the others off through the group
    }
    // Several may have started on: with the first and third on, the first registered stays on and
    // the third goes off.
    auto on = ActiveToggles();
    if (on.size() > 1) NotifyToggleOn(on.front());
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    if (!toggle) return;
    for (auto& r : m_Toggles)
        if (r.Get() == toggle) return;
    std::erase_if(m_Toggles, [](const Ref<Toggle>& r) { return !r; });
    m_Toggles.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    std::erase_if(m_Toggles, [toggle](const Ref<Toggle>& r) { return !r || r.Get() == toggle; });
}

} // namespace engine
