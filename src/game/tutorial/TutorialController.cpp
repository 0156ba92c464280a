/*
 * Runs the hints as a chain of one-time subscriptions: Start waits for OnGamePreStarted,
 * ShowTutorial then waits for OnGameStarted, and HideTutorial ends the chain. Each handler removes
 * itself, so later rounds do not bring the hints back.
 */
#include "tutorial/TutorialController.h"

#include "core/GameController.h"
#include "data/PlayerData.h"

void TutorialController::Awake() {
    // The name must be registered before ShowTutorial schedules it by that name.
    RegisterInvoke(c_ShowTutorialInvoke, [this] { ShowTutorialInvoke(); });
}

void TutorialController::Start() {
    // Returning here leaves nothing subscribed, so both hints stay as the scene set them.
    if (PlayerData::GamesPlayed() != 0) return;
    GameController* game = GameController::Instance();
    if (!game) return;
    if (engine::GameObject* explanation = m_FirstExplanation.Get()) explanation->SetActive(true);
    game->OnGamePreStarted.Add(this, &TutorialController::ShowTutorial);
}

void TutorialController::ShowTutorial() {
    if (engine::GameObject* explanation = m_FirstExplanation.Get()) explanation->SetActive(false);
    GameController* game = GameController::Instance();
    if (game) game->OnGamePreStarted.Remove(this, &TutorialController::ShowTutorial);
    Invoke(c_ShowTutorialInvoke, c_ShowTutorialDelay);
    if (game) game->OnGameStarted.Add(this, &TutorialController::HideTutorial);
}

void TutorialController::ShowTutorialInvoke() {
    if (engine::GameObject* hint = m_Tutorial.Get()) hint->SetActive(true);
}

void TutorialController::HideTutorial() {
    // Without the cancel, a player who draws after 0.5 s would still get the hint at 0.8 s, after
    // it was meant to be gone.
    CancelInvoke(c_ShowTutorialInvoke);
    if (GameController* game = GameController::Instance())
        game->OnGameStarted.Remove(this, &TutorialController::HideTutorial);
    if (engine::GameObject* hint = m_Tutorial.Get()) hint->SetActive(false);
}

void TutorialController::OnDestroy() {
    // The controller may outlive this component within its scene's tear-down: leave no callback behind.
    if (GameController* game = GameController::Instance()) {
        game->OnGamePreStarted.RemoveOwner(this);
        game->OnGameStarted.RemoveOwner(this);
    }
}
