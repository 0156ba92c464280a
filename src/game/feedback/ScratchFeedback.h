#pragma once
// Plays the level's brush particle effect under the finger while it is down. The object follows the
// pointer every frame; the effect starts when the pointer goes down and stops (no new particles) when it is
// released. In the game scene it may start from OnGamePreStarted until OnGameEnded, with an instance of the
// main pattern's brush effect ("FX_brush_" + pattern name) made under this object; elsewhere it may always
// start, with the first particle effect found on this object or its children.
#include "engine/Object.h"

namespace engine {
class ParticleSystem;
}
class DrawableImage;
class GameController;

class ScratchFeedback : public engine::ComponentT<ScratchFeedback> {
  public:
    engine::Ref<engine::ParticleSystem> BrushEffect;
    engine::Ref<DrawableImage> m_DrawableImage; // may be empty
    bool CanPlay = false;

    ScratchFeedback() = default;
    ScratchFeedback(const ScratchFeedback& other);

    void GamePreStarted();
    void GameEnded();

    void Start() override;
    void Update() override;
    // Follows the pointer alone: up and not moved since, frames change nothing.
    double NextWake() const override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    engine::ParticleSystem* CreateLevelBrushEffect(GameController& controller);

    engine::Ref<GameController> m_Controller; // whose events it is on
    engine::Vec2 m_Followed{-1e30f, -1e30f};  // the pointer position it last moved to
};
