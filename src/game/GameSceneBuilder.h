#pragma once
// Builds the game scene (build index 1) in code, laid out for the 1080 x 1920 portrait canvas (anchored to
// the edges, so a taller or wider screen gets the extra room at the sides or between the bands):
//
//   top band     home button, memorising countdown, star meter, percentage and praise, result stars
//   middle       the picture square: control image, patterned covers, drawing layers, check layer; on the
//                end screen the puzzle panel over it
//   bottom band  brush sizes, ink bar, finish buttons; on the end screen the progress bar and the buttons
//
// The drawing canvas fills the screen so that its pointer mapping (picture fitted to the screen width and
// centred vertically) matches the picture square. The round controller is created last, so that it starts
// after every other component has subscribed to it.
//
// Scripts and tests find objects by these names (README, "Object names for scripts").
#include <string>

namespace engine {
class GameObject;
}

class GameSceneBuilder {
  public:
    static constexpr int c_BuildIndex = 1;

    static constexpr const char* c_CompletionButtonBlue = "CompletionButtonBlue";
    static constexpr const char* c_CompletionButtonGreen = "CompletionButtonGreen";
    static constexpr const char* c_HomeButton = "HomeButton";
    static constexpr const char* c_PeekButton = "PeekButton";
    static constexpr const char* c_Drawing = "Drawing";
    static constexpr const char* c_BrushContent = "BrushContent";
    static constexpr const char* c_BrushTogglePrefix = "BrushToggle_"; // + 0, 1, 2: small, medium, large
    static constexpr const char* c_ScratchUI = "ScratchUI";
    static constexpr const char* c_Calculating = "Calculating";
    static constexpr const char* c_ButtonsRoot = "ButtonsRoot";
    static constexpr const char* c_MenuButton = "MenuButton";
    static constexpr const char* c_TryAgainButton = "TryAgainButton";
    static constexpr const char* c_NextLevelButton = "NextLevelButton";
    static constexpr const char* c_EndStarPrefix = "EndStar_";         // + 0, 1, 2
    static constexpr const char* c_PuzzlePiecePrefix = "PuzzlePiece_"; // + row _ column
    static constexpr const char* c_DrawingCanvas = "DrawingCanvas";
    static constexpr const char* c_Picture = "Picture";
    static constexpr const char* c_ControlImage = "ControlImage";
    static constexpr const char* c_CoverPrefix = "Cover_"; // + pattern index
    static constexpr const char* c_LayerPrefix = "Layer_"; // + layer index
    static constexpr const char* c_CheckLayer = "CheckLayer";
    static constexpr const char* c_MemorizeCountdown = "MemorizeCountdown";
    static constexpr const char* c_GameCountdown = "GameCountdown";
    static constexpr const char* c_StarMeter = "StarMeter";
    static constexpr const char* c_EndScreen = "EndScreen";
    static constexpr const char* c_MatchPercentLabel = "MatchPercentLabel";
    static constexpr const char* c_CongratulationsLabel = "CongratulationsLabel";
    static constexpr const char* c_Puzzle = "Puzzle";
    static constexpr const char* c_PuzzleGrid = "PuzzleGrid";
    static constexpr const char* c_ProgressFill = "ProgressFill";
    static constexpr const char* c_GameController = "GameController";

    // The drawing layers and covers the scene has room for (a level has at most three patterns).
    static constexpr int c_Layers = 3;
    // Brush size factors of the toggles, and the one an onboarding round gets.
    static constexpr float c_BrushSizes[3] = {0.5f, 1.0f, 1.5f};
    static constexpr int c_DefaultBrush = 1;
    static constexpr int c_OnboardingBrush = 2;
    // Layer pixels when the catalogue offers no picture to measure.
    static constexpr int c_FallbackLayerSize = 512;

    static std::string BrushToggleName(int i) { return c_BrushTogglePrefix + std::to_string(i); }
    static std::string EndStarName(int i) { return c_EndStarPrefix + std::to_string(i); }
    static std::string PuzzlePieceName(int row, int column) {
        return c_PuzzlePiecePrefix + std::to_string(row) + "_" + std::to_string(column);
    }

    // The scene builder registered for build index 1: creates the scene's objects in the active scene.
    static void Build();
};
