#pragma once
// A spotlight overlay for guiding the player: a full-screen tinted background with a hole in it. The hole
// moves and resizes onto any element (at once, or animated after a delay along an easing curve), takes any
// sprite as its shape, the background's opacity can be changed (also animated), and the mask's interaction
// mode decides which touches pass.
//
// Arrangement (MakeHighlight in ui/ControlFactory.h builds it): this component on the root, m_Content a
// canvas-sized child shown and hidden as a whole, the hole (m_MaskTransform with m_MaskImage and
// m_InvertedMask) anchored at its centre, the background (an InvertedMaskedImage, m_Background) under the
// hole. The component must stay on an active object outside m_Content: its animations and delayed changes
// are routines on it.
//
// Positions are world positions (screen pixels); sizes are the hole's size in its parent's units.
#include <functional>
#include <memory>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Texture.h"
#include "engine/ui/Image.h"
#include "highlight/MaskInteractionMode.h"

class InvertedMask;

// Maps normalised time (0 to 1) to an interpolation factor; an empty curve is the identity.
using EasingCurve = std::function<float(float)>;

class UIHighlight : public engine::ComponentT<UIHighlight> {
  public:
    engine::Ref<engine::GameObject> m_Content;
    engine::Ref<engine::GameObject> m_MaskTransform;
    engine::Ref<engine::Image> m_MaskImage;
    engine::Ref<InvertedMask> m_InvertedMask;
    engine::Ref<engine::Image> m_Background;
    engine::RoutineHandle m_FocusRoutine;           // the move/resize animation in progress
    engine::RoutineHandle m_AlphaBackgroundRoutine; // the opacity animation in progress

    UIHighlight() = default;
    // A copy has the references but none of the running animations.
    UIHighlight(const UIHighlight& other);

    void Show();
    void Hide();

    void Focus(engine::Vec2 position);
    void Focus(engine::Vec2 position, engine::Vec2 sizeDelta);
    // Animated, to the hole's size at the time of the call. Even with duration 0 it waits the delay and then
    // calls onFinished.
    void Focus(engine::Vec2 position, float duration, float delay, EasingCurve curve = {},
               std::function<void()> onFinished = {});
    // Animated with a size. Duration exactly 0 jumps at once, ignoring the delay and never calling
    // onFinished.
    void Focus(engine::Vec2 position, engine::Vec2 sizeDelta, float duration, float delay,
               EasingCurve curve = {}, std::function<void()> onFinished = {});

    void ChangeMask(std::shared_ptr<engine::Sprite> mask);
    void ChangeMask(std::shared_ptr<engine::Sprite> mask, engine::ImageType imageType);
    // Delayed changes cannot be cancelled; each call has its own timer. Without a type, the hole's type at
    // the time of the call is used.
    void ChangeMask(std::shared_ptr<engine::Sprite> mask, float delay);
    void ChangeMask(std::shared_ptr<engine::Sprite> mask, engine::ImageType imageType, float delay);

    void ChangeInteractionMode(MaskInteractionMode mode);
    void ChangeInteractionMode(MaskInteractionMode mode, float delay);

    // The alpha of the background's colour; red, green and blue are kept.
    void ChangeBackgroundAlpha(float alpha);
    // Duration exactly 0 sets the alpha at once, ignoring the delay and never calling onFinished.
    void ChangeBackgroundAlpha(float alpha, float duration, float delay, EasingCurve curve = {},
                               std::function<void()> onFinished = {});

    void RemapReferences(const engine::CloneMap& map) override;

  private:
    static float Ease(const EasingCurve& curve, float t);
    void SetHole(engine::Vec2 position, engine::Vec2 sizeDelta);

    engine::Routine FocusAnimation(engine::Vec2 position, engine::Vec2 sizeDelta, float duration, float delay,
                                   EasingCurve curve, std::function<void()> onFinished);
    engine::Routine AlphaAnimation(float alpha, float duration, float delay, EasingCurve curve,
                                   std::function<void()> onFinished);
    engine::Routine DelayedMask(std::shared_ptr<engine::Sprite> mask, engine::ImageType imageType,
                                float delay);
    engine::Routine DelayedInteractionMode(MaskInteractionMode mode, float delay);
};
