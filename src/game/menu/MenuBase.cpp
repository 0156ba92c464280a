/*
 * Fades a menu page in or out through one shared routine that runs on the page itself. Open
 * activates the page before starting it; Close hands the deactivation over as part of the end
 * callback.
 */
#include "menu/MenuBase.h"

#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"

engine::CanvasGroup* MenuBase::FadingGroup() const {
    return GetComponent<engine::CanvasGroup>();
}

void MenuBase::Open(std::function<void()> onFinish) {
    gameObject()->SetActive(true);
    StartRoutine(FadeTo(0.0f, 1.0f, std::move(onFinish)));
}

void MenuBase::Close(std::function<void()> onFinish) {
    engine::Ref<engine::GameObject> page(gameObject());
    StartRoutine(FadeTo(1.0f, 0.0f, [onFinish = std::move(onFinish), page] {
        if (onFinish) onFinish();
        // Comes last because deactivating the page ends its routines, and goes through a reference
        // since the caller's callback may have destroyed the page.
        if (engine::GameObject* go = page.Get()) go->SetActive(false);
    }));
}

engine::Routine MenuBase::FadeTo(float alphaFrom, float alphaTo, std::function<void()> onFinish) {
    float counter = 0.0f;
    const float duration = c_FadeDuration;
    // Without a group the fade still takes its full time and calls onFinish.
    engine::Ref<engine::CanvasGroup> group(FadingGroup());
    if (group) group->SetAlpha(alphaFrom);
    while (counter < duration) {
        counter += engine::Time::deltaTime();
        const float t = engine::Clamp01(counter / duration);
        if (group) group->SetAlpha(alphaFrom + (alphaTo - alphaFrom) * t);
        co_await engine::WaitForFrame();
    }
    if (group) group->SetAlpha(alphaTo);
    if (onFinish) onFinish();
}
