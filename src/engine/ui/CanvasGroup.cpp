#include "engine/ui/CanvasGroup.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    alpha = Clamp01(alpha);
    if (m_Alpha == alpha) return;
    m_Alpha = alpha;
    MarkChanged(ElementChange::Look);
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
            stop = stop || g->ignoreParentGroups;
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
        allows = g.interactable;
        return allows;
    });
    return allows;
}

} // namespace engine
