#pragma once
// Builds the menu scene (build index 0) for the 1080 x 1920 portrait canvas: the main menu with its play
// control, the menu tutorial overlay, the level list (a horizontal scroll view of level cards) and the piece
// grid, every reference wired and every control bound. The card and tile templates are registered as named
// templates on first use.
//
// Object names scripts and tests rely on are the constants below; cards are "LevelItem_{ID}", tiles
// "PieceItem_{row}_{column}".

class LevelData;

class MenuSceneBuilder {
  public:
    static constexpr int c_BuildIndex = 0;

    static constexpr const char* c_MainMenu = "MainMenu";
    static constexpr const char* c_LevelSelectMenu = "LevelSelectMenu";
    static constexpr const char* c_PieceSelectMenu = "PieceSelectMenu";
    static constexpr const char* c_MenuTutorial = "MenuTutorial";
    static constexpr const char* c_MenuTutorialCloseButton = "MenuTutorialCloseButton";
    static constexpr const char* c_PlayButton = "PlayButton";
    static constexpr const char* c_SettingsButton = "SettingsButton"; // on the main menu and the level list
    static constexpr const char* c_SettingsPanel = "SettingsPanel";
    static constexpr const char* c_SoundToggle = "SoundToggle";
    static constexpr const char* c_MusicToggle = "MusicToggle";
    static constexpr const char* c_VibrationToggle = "VibrationToggle";
    static constexpr const char* c_SettingsCloseButton = "SettingsCloseButton";
    static constexpr const char* c_PieceSelectMenuButton = "PieceSelectMenuButton";
    static constexpr const char* c_LevelSelectStarCounter = "LevelSelectStarCounter";
    static constexpr const char* c_PieceSelectStarCounter = "PieceSelectStarCounter";
    static constexpr const char* c_PieceSelectTitle = "PieceSelectTitle";
    static constexpr const char* c_LevelScroll = "LevelScroll";

    // Names of the templates the pages clone.
    static constexpr const char* c_LevelItemTemplate = "MenuLevelItem";
    static constexpr const char* c_LevelItemPieceTemplate = "MenuLevelItemPiece";
    static constexpr const char* c_PieceItemTemplate = "MenuPieceItem";

    // Creates the scene's objects (call inside a scene build).
    static void Build();
    // Registers the card and tile templates unless they are there (Build does it first).
    static void RegisterTemplates();

    // The level the level-select guide points at: the first level of the catalogue that is not part of the
    // onboarding (the first regular level, open at 0 stars); empty when there is none.
    static LevelData* TutorialLevel();
};
