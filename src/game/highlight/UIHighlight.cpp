/*
 * Applies changes to the hole, its mask and the background, either at once or through routines.
 * The animated Focus overloads share m_FocusRoutine and the animated alpha uses
 * m_AlphaBackgroundRoutine; a new animation stops the one held there first. Each animation ends by
 * writing the exact target, clearing its handle and then calling the callback. Delayed mask and
 * mode changes keep no handle and end in the immediate overloads. A step whose reference is empty
 * does nothing.
 */
#include "highlight/UIHighlight.h"

#include "engine/Time.h"
#include "highlight/InvertedMask.h"

using engine::Vec2;

UIHighlight::UIHighlight(const UIHighlight& other)
    : ComponentT(other), m_Content(other.m_Content), m_MaskTransform(other.m_MaskTransform),
      m_MaskImage(other.m_MaskImage), m_InvertedMask(other.m_InvertedMask), m_Background(other.m_Background) {
}

void UIHighlight::Show() {
    if (engine::GameObject* content = m_Content.Get()) content->SetActive(true);
}

void UIHighlight::Hide() {
    if (engine::GameObject* content = m_Content.Get()) content->SetActive(false);
}

// Leaves m_FocusRoutine alone, so a focus animation in progress moves the hole again on its next
// step.
void UIHighlight::Focus(Vec2 position) {
    if (engine::GameObject* hole = m_MaskTransform.Get()) hole->SetWorldPosition(position);
}

void UIHighlight::Focus(Vec2 position, Vec2 sizeDelta) {
    SetHole(position, sizeDelta);
}

void UIHighlight::SetHole(Vec2 position, Vec2 sizeDelta) {
    engine::GameObject* hole = m_MaskTransform.Get();
    if (!hole) return;
    hole->Rect().sizeDelta = sizeDelta;
    hole->SetWorldPosition(position);
}

void UIHighlight::Focus(Vec2 position, float duration, float delay, EasingCurve curve,
                        std::function<void()> onFinished) {
    // Two animations running together would both write the hole in the same frame.
    StopRoutine(m_FocusRoutine);
    m_FocusRoutine = {};
    engine::GameObject* hole = m_MaskTransform.Get();
    // Taken now but applied as the animation's target: if the hole is resized during the delay,
    // the animation brings it back to this size.
    const Vec2 size = hole ? hole->GetRectTransform().sizeDelta : Vec2{};
    m_FocusRoutine = StartRoutine(
        FocusAnimation(position, size, duration, delay, std::move(curve), std::move(onFinished)));
}

void UIHighlight::Focus(Vec2 position, Vec2 sizeDelta, float duration, float delay, EasingCurve curve,
                        std::function<void()> onFinished) {
    StopRoutine(m_FocusRoutine);
    m_FocusRoutine = {};
    // Tested after the stop above, so that the old animation cannot overwrite the jump.
    if (duration == 0) {
        Focus(position, sizeDelta);
        return;
    }
    m_FocusRoutine = StartRoutine(
        FocusAnimation(position, sizeDelta, duration, delay, std::move(curve), std::move(onFinished)));
}

// The result is clamped, so a curve that overshoots to 1.2 holds at the target instead of passing
// it. The input is not: a last step at 0.51 s of a 0.5 s animation hands the curve 1.02.
float UIHighlight::Ease(const EasingCurve& curve, float t) {
    return engine::Clamp01(curve ? curve(t) : t);
}

// The curve and the callback are taken by value because the routine outlives the call that started
// it; references to the caller's objects could dangle after the first wait.
engine::Routine UIHighlight::FocusAnimation(Vec2 position, Vec2 sizeDelta, float duration, float delay,
                                            EasingCurve curve, std::function<void()> onFinished) {
    co_await engine::WaitForSeconds(delay);
    // Read after the delay, so that a new animation starts from wherever the hole is by then.
    engine::GameObject* hole = m_MaskTransform.Get();
    const Vec2 fromPosition = hole ? hole->WorldPosition() : position;
    const Vec2 fromSize = hole ? hole->GetRectTransform().sizeDelta : sizeDelta;
    float counter = 0;
    // A duration of zero or less skips the loop, so the division below never sees zero.
    while (counter < duration) {
        // Time is added before the first write, so the hole moves in the first frame. With a 0.5 s
        // duration, a 0.1 s frame and no curve, t is 0.2, and a move from x 100 to 300 begins at
        // 140.
        counter += engine::Time::deltaTime();
        const float t = Ease(curve, counter / duration);
        SetHole({fromPosition.x + (position.x - fromPosition.x) * t,
                 fromPosition.y + (position.y - fromPosition.y) * t},
                {fromSize.x + (sizeDelta.x - fromSize.x) * t, fromSize.y + (sizeDelta.y - fromSize.y) * t});
        co_await engine::WaitForFrame();
    }
    // A curve need not end at 1, and the loop may not have run, so the target is written exactly.
    SetHole(position, sizeDelta);
    // Cleared before the callback, which may start another focus animation: its new handle must
    // not be wiped, and its stop must not aim at this routine.
    m_FocusRoutine = {};
    if (onFinished) onFinished();
}

void UIHighlight::ChangeMask(std::shared_ptr<engine::Sprite> mask) {
    if (engine::Image* image = m_MaskImage.Get()) image->SetSprite(std::move(mask));
}

void UIHighlight::ChangeMask(std::shared_ptr<engine::Sprite> mask, engine::ImageType imageType) {
    engine::Image* image = m_MaskImage.Get();
    if (!image) return;
    image->SetSprite(std::move(mask));
    image->SetType(imageType);
}

void UIHighlight::ChangeMask(std::shared_ptr<engine::Sprite> mask, float delay) {
    engine::Image* image = m_MaskImage.Get();
    // Simple only fills the argument when there is no image; the image is looked up again once the
    // delay has passed.
    const engine::ImageType type = image ? image->type() : engine::ImageType::Simple;
    StartRoutine(DelayedMask(std::move(mask), type, delay));
}

void UIHighlight::ChangeMask(std::shared_ptr<engine::Sprite> mask, engine::ImageType imageType, float delay) {
    // Pending calls all apply, and the last to expire decides the mask: of two made together with
    // delays 0.5 and 0.2, the first one's mask remains.
    StartRoutine(DelayedMask(std::move(mask), imageType, delay));
}

engine::Routine UIHighlight::DelayedMask(std::shared_ptr<engine::Sprite> mask, engine::ImageType imageType,
                                         float delay) {
    co_await engine::WaitForSeconds(delay);
    ChangeMask(std::move(mask), imageType);
}

void UIHighlight::ChangeInteractionMode(MaskInteractionMode mode) {
    if (InvertedMask* mask = m_InvertedMask.Get()) mask->ChangeInteractionMode(mode);
}

void UIHighlight::ChangeInteractionMode(MaskInteractionMode mode, float delay) {
    StartRoutine(DelayedInteractionMode(mode, delay));
}

engine::Routine UIHighlight::DelayedInteractionMode(MaskInteractionMode mode, float delay) {
    // The mask is looked up after the wait, so the mode goes to whatever m_InvertedMask refers to
    // by then.
    co_await engine::WaitForSeconds(delay);
    ChangeInteractionMode(mode);
}

void UIHighlight::ChangeBackgroundAlpha(float alpha) {
    engine::Image* background = m_Background.Get();
    if (!background) return;
    engine::Color c = background->color();
    c.a = alpha;
    background->SetColor(c);
}

void UIHighlight::ChangeBackgroundAlpha(float alpha, float duration, float delay, EasingCurve curve,
                                        std::function<void()> onFinished) {
    StopRoutine(m_AlphaBackgroundRoutine);
    m_AlphaBackgroundRoutine = {};
    if (duration == 0) {
        ChangeBackgroundAlpha(alpha);
        return;
    }
    m_AlphaBackgroundRoutine =
        StartRoutine(AlphaAnimation(alpha, duration, delay, std::move(curve), std::move(onFinished)));
}

engine::Routine UIHighlight::AlphaAnimation(float alpha, float duration, float delay, EasingCurve curve,
                                            std::function<void()> onFinished) {
    co_await engine::WaitForSeconds(delay);
    engine::Image* background = m_Background.Get();
    // Read after the delay, so the fade begins at the alpha the background has by then. From 0.2
    // to 0.7 without a curve, half the duration gives 0.45.
    const float from = background ? background->color().a : alpha;
    float counter = 0;
    while (counter < duration) {
        counter += engine::Time::deltaTime();
        ChangeBackgroundAlpha(from + (alpha - from) * Ease(curve, counter / duration));
        co_await engine::WaitForFrame();
    }
    ChangeBackgroundAlpha(alpha);
    // As in FocusAnimation, cleared first so that the callback can start a new fade and keep its
    // handle.
    m_AlphaBackgroundRoutine = {};
    if (onFinished) onFinished();
}

void UIHighlight::RemapReferences(const engine::CloneMap& map) {
    m_Content.Remap(map);
    m_MaskTransform.Remap(map);
    m_MaskImage.Remap(map);
    m_InvertedMask.Remap(map);
    m_Background.Remap(map);
}
