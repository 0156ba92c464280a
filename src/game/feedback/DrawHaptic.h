#pragma once
// A short vibration when a press, or each stretch of finger travel of an eighth of the screen width, paints
// on the control shape. The travel is the length of the path the pointer took, summed frame by frame; each
// test looks at the pixels of the canvas's latest stamp only, so a press on paint that is already there
// (an empty stamp) does not vibrate. Without a check every press and every stretch vibrates.
//
// In the game scene it is off until the memorising time is over (OnGamePreStarted), then on for the rest of
// the scene; elsewhere it is on from the start. Its test runs after every component's frame step (so after
// the canvas's painting of the frame).
#include "engine/Math.h"
#include "engine/Object.h"

class CheckImage;
class DrawableImage;
class GameController;

class DrawHaptic : public engine::ComponentT<DrawHaptic> {
  public:
    static constexpr float c_ThresholdScreenShare = 0.125f;

    engine::Ref<DrawableImage> m_Draw;
    engine::Ref<CheckImage> m_CheckImage; // may be empty
    engine::Vec2 LastMousePosition;
    float Threshold = 0.0f; // screen pixels of travel between two tests
    float Distance = 0.0f;  // screen pixels of travel since the last test

    DrawHaptic() = default;
    DrawHaptic(const DrawHaptic& other);

    void EnableHaptic();
    void TryToVibrate();

    void Start() override;
    void LateUpdate() override;
    double NextWake() const override; // acts only while the pointer is held
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    engine::Ref<GameController> m_Controller; // whose OnGamePreStarted it waits for
};
