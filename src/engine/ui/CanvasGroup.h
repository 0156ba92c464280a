#pragma once
// A group fade: its alpha multiplies the alpha of everything under it; it can make everything under it
// ignore touches (blocksRaycasts) or make the controls under it not interactable. A group with
// ignoreParentGroups is not affected by the groups above it.
#include "engine/Object.h"
#include "engine/ui/TouchFilter.h"

namespace engine {

class CanvasGroup : public ComponentT<CanvasGroup>, public ITouchFilter {
  public:
    float alpha() const { return m_Alpha; }
    void SetAlpha(float alpha); // clamped to [0, 1]

    // The controls under it read these through Selectable's state check, which runs only after a change
    // to a group: hence setters.
    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable);
    bool ignoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore);
    bool blocksRaycasts = true;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool IsRaycastLocationValid(Vec2 /*screenPos*/) const override { return blocksRaycasts; }

    // Product of the alphas of every enabled group on the object and above it (up to and including the first
    // group that ignores its parents).
    static float EffectiveAlpha(const GameObject& obj);
    // Whether every enabled group on the object and above it lets controls be used.
    static bool AllowsInteraction(const GameObject& obj);

  private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_IgnoreParentGroups = false;
};

} // namespace engine
