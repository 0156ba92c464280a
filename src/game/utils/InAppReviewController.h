#pragma once
// Game scene: for a piece that the catalogue marks for a review, and while the player's progress does not
// say they have reviewed, asks InAppReview for the rating dialog at the end of the drawing. Acts at most once
// per game scene.
#include "engine/Object.h"
#include "engine/Routine.h"

class GameController;

class InAppReviewController : public engine::ComponentT<InAppReviewController> {
  public:
    void Start() override;
    void OnDestroy() override;

    // Handler of GameController's OnGameEnded.
    void GameEnded();

  private:
    engine::Routine SubscribeNextFrame();

    engine::Ref<GameController> m_Subscribed; // the controller whose OnGameEnded calls us, while it does
};
