#pragma once
// The outcome of a round. When the round ends it reveals the check layer and a calculating indicator; once
// the round controller has recorded the result, and no sooner than 2 s after the round ended, it shows the
// match as "{0:0.0}% precision", a word of praise, this round's stars one by one (0.8 s, then one every
// 0.5 s), the buttons that lead on, and the puzzle, and asks for an interstitial ad.
//
// Buttons: the round that finishes the onboarding offers only the menu; earlier onboarding rounds only the
// next piece; after the onboarding, menu and try again always, and next when the piece has a stored star and
// the level another unlocked piece that is not completed.
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Image;
class Mask;
class Text;
} // namespace engine
class EndScreenPuzzle;
class GameController;

class EndScreen : public engine::ComponentT<EndScreen> {
  public:
    static constexpr float c_MinimumCalculationTime = 2.0f;
    static constexpr float c_FirstStarDelay = 0.8f;
    static constexpr float c_StarInterval = 0.5f;
    static constexpr const char* c_PercentFormat = "{0:0.0}% precision";
    static constexpr const char* c_PerfectText = "PERFECT!";
    static constexpr const char* c_NiceText = "NICE!";
    static constexpr const char* c_TryAgainText = "TRY AGAIN";

    // Scene data.
    engine::Ref<engine::GameObject> m_Calculating;
    engine::Ref<engine::Text> m_MatchPercentLabel;          // its object is hidden until the result
    std::vector<engine::Ref<engine::Mask>> m_InvertedMasks; // overlay masks of the round, hidden at its end
    engine::Ref<engine::GameObject> m_CheckImage;           // the check layer
    std::vector<engine::Ref<engine::GameObject>> m_Stars;   // 1, 2, 3; inactive until shown
    engine::Ref<EndScreenPuzzle> m_Puzzle;
    engine::Ref<engine::Text> m_CongratulationsLabel;
    engine::Ref<engine::Image> m_ProgressionFill;
    engine::Ref<engine::GameObject> m_ButtonsRoot;
    engine::Ref<engine::GameObject> m_MenuButton;
    engine::Ref<engine::GameObject> m_TryAgainButton;
    engine::Ref<engine::GameObject> m_NextLevelButton;

    // Game time at which the round ended.
    float StartCalculationTime() const { return m_StartCalculationTime; }
    // The result is on the screen.
    bool IsShowingResult() const { return m_IsShowingResult; }

    // Handlers of the round controller's OnGameEnded and OnCalculationEnded.
    void GameEnded();
    void CalculationEnded();

    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine WaitMinimumTimeAndShowEndScreen();
    engine::Routine ShowStars(int currentLevelStars);
    void SetButtons();

    float m_StartCalculationTime = 0;
    int m_UnlockedLevelsBefore = 0;
    bool m_IsShowingResult = false;
    engine::Ref<GameController> m_Controller;
};
