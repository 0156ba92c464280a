#include "engine/ui/CanvasGroup.h"

#include "engine/ui/Selectable.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    alpha = Clamp01(alpha);
    if (m_Alpha == alpha) return;
    m_Alpha = alpha;
    MarkChanged(ElementChange::Look);
}

void CanvasGroup::SetInteractable(bool interactable) {
    if (m_Interactable == interactable) return;
    m_Interactable = interactable;
    Selectable::MarkStatesStale();
}

void CanvasGroup::SetIgnoreParentGroups(bool ignore) {
    if (m_IgnoreParentGroups == ignore) return;
    m_IgnoreParentGroups = ignore;
    Selectable::MarkStatesStale();
    MarkChanged(ElementChange::Look); // the alpha below it may change
}

// A group switched on or off, or gone, changes what the controls under it allow.
void CanvasGroup::OnEnable() {
    Selectable::MarkStatesStale();
}
void CanvasGroup::OnDisable() {
    Selectable::MarkStatesStale();
}
void CanvasGroup::OnDestroy() {
    Selectable::MarkStatesStale();
}

namespace {
// Calls fn for every enabled group from the object upwards, stopping after a group that ignores its parents.
template <class Fn> void ForEachGroup(const GameObject& obj, Fn&& fn) {
    for (const GameObject* o = &obj; o; o = o->Parent()) {
        bool stop = false;
        for (auto& c : o->Components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c.get());
            if (!g || g->IsDestroyed() || !g->Enabled()) continue;
            if (!fn(*g)) return;
            stop = stop || g->ignoreParentGroups();
        }
        if (stop) return;
    }
}
} // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& obj) {
    float a = 1.0f;
    ForEachGroup(obj, [&](const CanvasGroup& g) {
        a *= g.alpha();
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& obj) {
    bool allows = true;
    ForEachGroup(obj, [&](const CanvasGroup& g) {
        allows = g.interactable();
        return allows;
    });
    return allows;
}

} // namespace engine
