/*
 * Drives a UIHighlight from the settings on this component. Start reads the target's centre, size
 * and image, then issues the mask, alpha and focus calls in their delayed or their immediate form.
 * In the animated form the focus call carries a callback to AnimationFinished, which logs and may
 * switch the interaction mode.
 */
#include "highlight/Demo.h"

#include "engine/Log.h"
#include "engine/ui/Image.h"

using engine::Vec2;

Vec2 Demo::TargetPosition(const engine::GameObject& target) const {
    // The centre rather than the pivot: the hole is centred, and so it covers elements whatever their pivot.
    return target.WorldRect().center();
}

// Dividing by the scale of the hole's parent turns screen pixels into sizeDelta units: a target
// 200 pixels wide under a scale of 2 gives 100. A missing hole or parent counts as scale 1, and an
// axis with zero scale is left undivided.
Vec2 Demo::TargetSize(const engine::GameObject& target, const UIHighlight& highlight) const {
    const engine::Rect world = target.WorldRect();
    const engine::GameObject* hole = highlight.m_MaskTransform.Get();
    const Vec2 scale = hole ? (hole->Parent() ? hole->Parent()->WorldScale() : Vec2{1, 1}) : Vec2{1, 1};
    return {scale.x != 0 ? world.width / scale.x : world.width,
            scale.y != 0 ? world.height / scale.y : world.height};
}

void Demo::Start() {
    UIHighlight* highlight = m_Highlight.Get();
    engine::GameObject* target = m_ObjectToHighlight.Get();
    if (!highlight || !target) return;
    // May be null; then the mask change is skipped and the other changes still run.
    const engine::Image* image = target->GetComponent<engine::Image>();
    const Vec2 position = TargetPosition(*target);

    if (m_Animate) {
        if (m_ChangeMask && image) highlight->ChangeMask(image->sprite(), image->type(), m_Delay);
        if (m_ChangeAlpha) highlight->ChangeBackgroundAlpha(m_Alpha, m_Duration, m_Delay, m_Curve);
        // The animation runs on the highlight and may end after this component is gone, so the
        // callback tests a reference instead of capturing the raw pointer.
        engine::Ref<Demo> self(this);
        auto finished = [self] {
            if (Demo* demo = self.Get()) demo->AnimationFinished();
        };
        // With a size and a duration of exactly 0 the callback is not called, so AnimationFinished
        // does not run.
        if (m_ChangeSize)
            highlight->Focus(position, TargetSize(*target, *highlight), m_Duration, m_Delay, m_Curve,
                             finished);
        else
            highlight->Focus(position, m_Duration, m_Delay, m_Curve, finished);
        return;
    }
    if (m_ChangeMask && image) highlight->ChangeMask(image->sprite(), image->type());
    if (m_ChangeAlpha) highlight->ChangeBackgroundAlpha(m_Alpha);
    if (m_ChangeSize)
        highlight->Focus(position, TargetSize(*target, *highlight));
    else
        highlight->Focus(position);
}

void Demo::AnimationFinished() {
    engine::Log::Info(c_FinishedLine);
    if (!m_ChangeInteractionMode) return;
    if (UIHighlight* highlight = m_Highlight.Get())
        highlight->ChangeInteractionMode(m_ChangeInteractionModeTo);
}

void Demo::RemapReferences(const engine::CloneMap& map) {
    m_Highlight.Remap(map);
    m_ObjectToHighlight.Remap(map);
}
