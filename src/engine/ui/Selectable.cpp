/*
 * Decides which visual state a control is in and tints its target graphic to match. Pointer and
 * selection callbacks record flags, then EvaluateAndTransition derives the state through
 * ComputeState and applies it only when it differs. Enabled controls are kept in a shared
 * registry, which RefreshAll walks to catch changes that reach a control without a callback, such
 * as a new parent. m_Registered mirrors membership in that list and gates the transitions.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
// Holds plain pointers, so a control has to leave through OnDisable before it is destroyed.
std::vector<Selectable*>& Registry() {
    static std::vector<Selectable*> v;
    return v;
}

Color Scale(Color c, float m) {
    // Alpha is multiplied too: opaque white times 0.5 becomes a half-transparent grey.
    return {c.r * m, c.g * m, c.b * m, c.a * m};
}
} // namespace

// The registration flag is not copied: the list holds the original's address, and a copy that
// believed itself registered would never be added by OnEnable.
Selectable::Selectable(const Selectable& other)
    : Component(other), IPointerHandler(other), targetGraphic(other.targetGraphic),
      targetGraphicName(other.targetGraphicName), transition(other.transition), colors(other.colors),
      m_Interactable(other.m_Interactable) {}

void Selectable::SetInteractable(bool interactable) {
    if (m_Interactable == interactable) return;
    m_Interactable = interactable;
    // m_Interactable is already updated here, so a state computed while the selection is being
    // dropped sees the new value.
    if (!interactable && EventSystem::CurrentSelectable() == this) EventSystem::SetSelected(nullptr);
    if (m_Registered) EvaluateAndTransition();
}

bool Selectable::IsInteractable() const {
    return m_Interactable && (!gameObject() || CanvasGroup::AllowsInteraction(*gameObject()));
}

void Selectable::Select() {
    if (IsActiveAndEnabled() && IsInteractable()) EventSystem::SetSelected(this);
}

void Selectable::Awake() {
    if (targetGraphic || !gameObject()) return;
    GameObject* target = gameObject();
    // An empty name or the object's own name means the graphic is on this object; otherwise a
    // descendant is looked up.
    if (!targetGraphicName.empty() && targetGraphicName != target->Name())
        target = target->FindChild(targetGraphicName);
    if (target) targetGraphic = target->GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    if (!m_Registered) {
        Registry().push_back(this);
        m_Registered = true;
    }
    // Applied directly rather than through EvaluateAndTransition, which would skip the tint when
    // the computed state equals the stored one.
    m_State = ComputeState();
    DoStateTransition(m_State, true);
}

void Selectable::OnDisable() {
    if (m_Registered) {
        // Unregistering comes first, so a deselect callback triggered below returns early instead
        // of tinting a control that is going away.
        std::erase(Registry(), this);
        m_Registered = false;
    }
    if (EventSystem::CurrentSelectable() == this) EventSystem::SetSelected(nullptr);
    m_PointerInside = m_PointerDown = m_HasSelection = false;
    m_State = SelectionState::Normal;
    DoStateTransition(m_State, true);
}

void Selectable::RemapReferences(const CloneMap& map) {
    targetGraphic.Remap(map);
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    m_PointerInside = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerExit(const PointerEventData&) {
    m_PointerInside = false;
    EvaluateAndTransition();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    m_PointerDown = true; // before selecting, so that the press goes straight to Pressed
    // A control that refuses interaction is not selected, but the press stays recorded and counts
    // if it becomes interactable while held.
    if (IsInteractable()) EventSystem::SetSelected(this);
    EvaluateAndTransition();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    m_PointerDown = false;
    EvaluateAndTransition();
}

void Selectable::OnSelect() {
    m_HasSelection = true;
    EvaluateAndTransition();
}

void Selectable::OnDeselect() {
    m_HasSelection = false;
    EvaluateAndTransition();
}

// The order of the tests is the priority: a selected control under a press shows Pressed, and
// falls back to Selected when the pointer slides off it. Highlighting needs a mouse, as touch has
// no hovering pointer.
Selectable::SelectionState Selectable::ComputeState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_PointerDown && m_PointerInside) return SelectionState::Pressed;
    if (m_HasSelection) return SelectionState::Selected;
    if (m_PointerInside && EventSystem::PointerIsMouse()) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::EvaluateAndTransition(bool instant) {
    if (!m_Registered) return; // not enabled: the state is evaluated again when it is
    SelectionState s = ComputeState();
    if (s == m_State) return;
    // Stored before the transition, so a nested evaluation compares against the new state.
    m_State = s;
    DoStateTransition(s, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool /*instant*/) {
    // With other transition kinds the state is still tracked, but the graphic is left alone.
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    Color c;
    switch (state) {
    case SelectionState::Normal:
        c = colors.normalColor;
        break;
    case SelectionState::Highlighted:
        c = colors.highlightedColor;
        break;
    case SelectionState::Pressed:
        c = colors.pressedColor;
        break;
    case SelectionState::Selected:
        c = colors.selectedColor;
        break;
    case SelectionState::Disabled:
        c = colors.disabledColor;
        break;
    }
    g->SetTransitionTint(Scale(c, colors.colorMultiplier));
}

void Selectable::RefreshAll() {
    // Controls enabled since the last refresh evaluated themselves in OnEnable; the others' states can only
    // differ when something they read changed. Read before the walk: a change made by a transition is
    // looked at by the next refresh.
    static uint64_t refreshedStates = 0, refreshedParents = 0;
    static bool refreshedMouse = false;
    const uint64_t states = s_StatesEpoch, parents = GameObject::ParentEpoch();
    const bool mouse = EventSystem::PointerIsMouse();
    if (states == refreshedStates && parents == refreshedParents && mouse == refreshedMouse) return;
    refreshedStates = states;
    refreshedParents = parents;
    refreshedMouse = mouse;

    // Callbacks may enable, disable or destroy controls: walk a snapshot of weak references. The snapshot's
    // buffer is kept, so a frame allocates nothing; a refresh from inside a refresh takes its own.
    static std::vector<Ref<Selectable>> kept;
    static bool walking = false;
    std::vector<Ref<Selectable>> own;
    // An inner refresh must not refill the buffer an outer loop is iterating, as that would
    // invalidate its iterators.
    std::vector<Ref<Selectable>>& snapshot = walking ? own : kept;
    const bool outer = !walking;
    walking = true;
    snapshot.assign(Registry().begin(), Registry().end());
    // A control destroyed during the walk resolves to null, and one disabled meanwhile is turned
    // away by its m_Registered check.
    for (auto& r : snapshot)
        if (Selectable* s = r.Get()) s->EvaluateAndTransition();
    // Clearing keeps the capacity, which is what lets the next refresh reuse the buffer.
    snapshot.clear();
    // Only the outermost call resets the flag; otherwise a second nested refresh would take the
    // buffer still in use.
    if (outer) walking = false;
}

const std::vector<Selectable*>& Selectable::AllEnabled() {
    // This is the live list, so enabling or disabling controls while iterating over it invalidates
    // the iteration.
    return Registry();
}

} // namespace engine
