/*
 * Restricts the piece page to its first tile until the active scene changes, and only then stores
 * the guide as played. m_Subscribed follows the subscription, so OnDestroy removes it only if
 * SceneChanged has not already done so.
 */
#include "tutorial/TutorialPieceSelect.h"

#include "data/PlayerData.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "menu/PieceSelectController.h"

void TutorialPieceSelect::Start() {
    if (PlayerData::HasPlayedLevelSelectTutorial()) return;
    if (PieceSelectController* pieces = m_PieceSelectController.Get()) {
        // The tiles must exist by now: PieceSelectController::OnEnable creates them, and on an
        // empty list both calls do nothing.
        pieces->LockAllInteractionsBut(0);
        pieces->ShowTutorial(0);
    }
    if (engine::Button* button = m_MenuButton.Get()) button->SetInteractable(false);
    engine::SceneManager::ActiveSceneChanged().Add(this, &TutorialPieceSelect::SceneChanged);
    m_Subscribed = true;
}

void TutorialPieceSelect::SceneChanged(int, int) {
    engine::SceneManager::ActiveSceneChanged().Remove(this, &TutorialPieceSelect::SceneChanged);
    m_Subscribed = false;
    PlayerData::SetHasPlayedLevelSelectTutorial(true);
}

void TutorialPieceSelect::OnDestroy() {
    // The notification outlives every scene: never leave it pointing at a destroyed guide.
    if (m_Subscribed)
        engine::SceneManager::ActiveSceneChanged().Remove(this, &TutorialPieceSelect::SceneChanged);
    m_Subscribed = false;
}
