#pragma once
// A sample driver of the highlight overlay: when its scene starts it puts the hole on one element, at once
// or animated, optionally taking the element's shape and size, changing the background's opacity and,
// once the animation has finished, the interaction mode (for example INVERTED, so that only the highlighted
// element can be touched). The finished animation writes "Animation Finished" to the log.
//
// Without m_Animate the interaction mode is left as it is: the mode change belongs to the end of the
// animation. A scene that wants it at once calls UIHighlight::ChangeInteractionMode itself.
#include "engine/Object.h"
#include "highlight/MaskInteractionMode.h"
#include "highlight/UIHighlight.h"

class Demo : public engine::ComponentT<Demo> {
  public:
    static constexpr const char* c_FinishedLine = "Animation Finished";

    engine::Ref<UIHighlight> m_Highlight;
    engine::Ref<engine::GameObject> m_ObjectToHighlight; // an element with an image
    bool m_Animate = true;
    EasingCurve m_Curve;
    float m_Duration = 0.5f;
    float m_Delay = 0.0f;
    bool m_ChangeSize = true;
    bool m_ChangeMask = false;
    bool m_ChangeAlpha = false;
    float m_Alpha = 0.7f;
    bool m_ChangeInteractionMode = false;
    MaskInteractionMode m_ChangeInteractionModeTo = MaskInteractionMode::INVERTED;

    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void AnimationFinished();
    // The target's centre on the screen and its size in the units of the hole's parent.
    engine::Vec2 TargetPosition(const engine::GameObject& target) const;
    engine::Vec2 TargetSize(const engine::GameObject& target, const UIHighlight& highlight) const;
};
