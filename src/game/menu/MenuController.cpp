/*
 * Chooses the page the menu starts on and moves between pages and into the game scene. Start reads
 * the onboarding state and sets the pages' visibility directly, without a fade. Choices travel to
 * the next page or scene through PlayerData, so they are stored before the change.
 */
#include "menu/MenuController.h"

#include "data/GameConfig.h"
#include "data/LevelData.h"
#include "data/PieceData.h"
#include "data/PlayerData.h"
#include "engine/World.h"
#include "menu/MenuBase.h"

engine::Ref<MenuController> MenuController::s_Instance;

MenuController* MenuController::Instance() {
    // Searches the scene when the reference is empty, as it is before Start has run or after the
    // previous controller was destroyed.
    if (MenuController* live = s_Instance.Get()) return live;
    s_Instance = engine::FindObjectOfType<MenuController>();
    return s_Instance.Get();
}

void MenuController::Start() {
    s_Instance = this;
    const bool finished = GameConfig::Instance()->HasFinishedOnboarding();
    if (engine::GameObject* main = m_MainMenu.Get()) main->SetActive(!finished);
    if (MenuBase* levels = m_LevelSelectMenu.Get()) levels->gameObject()->SetActive(finished);
    if (engine::GameObject* tutorial = m_MenuTutorial.Get())
        tutorial->SetActive(!finished && !PlayerData::HasPlayedMenuTutorial());
}

void MenuController::PlayOnboardLevel() {
    for (LevelData* level : GameConfig::Instance()->OnboardingLevels()) {
        if (!level || level->IsCompleted()) continue;
        PlayerData::SetSelectedLevel(level->ID());
        for (PieceData* piece : level->Pieces()) {
            // The first gap wins: with pieces 0 and 1 completed and 2 and 3 open, piece 2 is
            // selected.
            if (piece && !piece->IsCompleted()) {
                PlayerData::SetSelectedLevelPiece(piece->PieceIndex());
                break;
            }
        }
        break;
    }
    engine::SceneManager::LoadScene(c_GameSceneIndex);
}

void MenuController::OpenLevelSelect() {
    // Both fades start in the same call, so the pages overlap while one appears and the other
    // goes.
    if (MenuBase* levels = m_LevelSelectMenu.Get()) levels->Open();
    if (MenuBase* pieces = m_PieceSelectMenu.Get()) pieces->Close();
}

void MenuController::OpenPieceSelect() {
    if (MenuBase* levels = m_LevelSelectMenu.Get()) levels->Close();
    if (MenuBase* pieces = m_PieceSelectMenu.Get()) pieces->Open();
}

void MenuController::PlayedMenuTutorial() {
    PlayerData::SetHasPlayedMenuTutorial(true);
}
