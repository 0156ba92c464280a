#pragma once
// The menu scene's flow: which page shows when the scene starts (the main menu until the onboarding is
// finished, then the level list), the cross-fades between the level list and the piece grid, and the main
// menu's play control, which starts the next onboarding piece directly.
#include "engine/Object.h"

class MenuBase;

class MenuController : public engine::ComponentT<MenuController> {
  public:
    static constexpr int c_GameSceneIndex = 1;

    // Scene data.
    engine::Ref<engine::GameObject> m_MainMenu;
    engine::Ref<MenuBase> m_LevelSelectMenu; // a LevelSelectController
    engine::Ref<MenuBase> m_PieceSelectMenu; // a PieceSelectController
    engine::Ref<engine::GameObject> m_MenuTutorial;

    // The controller of the loaded menu scene; empty in the game scene.
    static MenuController* Instance();

    // Selects the first piece not completed of the first onboarding level not completed, and loads the game
    // scene (also when every onboarding level is completed: the selection then stays as it was).
    void PlayOnboardLevel();
    // Cross-fade from the piece grid to the level list.
    void OpenLevelSelect();
    // Cross-fade from the level list to the piece grid of PlayerData::SelectedLevel().
    void OpenPieceSelect();
    // The menu tutorial has been dismissed: stored, so it does not show again.
    void PlayedMenuTutorial();

    void Start() override;

  private:
    static engine::Ref<MenuController> s_Instance;
};
