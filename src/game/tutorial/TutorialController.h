#pragma once
// The first-game hints of the game scene: in the player's very first game (no game played yet) an
// explanation shows while the picture is memorised, and a drawing hint 0.8 s after memorising ends unless
// the player has started to draw by then; the hint goes at the first stroke.
#include "engine/Object.h"

class TutorialController : public engine::ComponentT<TutorialController> {
  public:
    static constexpr const char* c_ShowTutorialInvoke = "ShowTutorialInvoke";
    static constexpr float c_ShowTutorialDelay = 0.8f;

    // Scene data.
    engine::Ref<engine::GameObject> m_FirstExplanation;
    engine::Ref<engine::GameObject> m_Tutorial;

    // Subscribed to GameController::OnGamePreStarted: memorising is over.
    void ShowTutorial();
    // Scheduled by name 0.8 s after ShowTutorial.
    void ShowTutorialInvoke();
    // Subscribed to GameController::OnGameStarted: the player draws.
    void HideTutorial();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
