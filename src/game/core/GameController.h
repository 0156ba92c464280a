#pragma once
// The round controller of the game scene: the hub that the canvas, the check, the ink limit, the HUD, the
// end screen and the review prompt reach through Instance(), subscribe to, and ask to end the round.
//
// One round, in this order: memorising (canvas off, the piece's picture shown for its MemorizeTime on the
// HUD's countdown), hiding (OnGamePreStarted, canvas on), drawing (OnGameStarted: at once, or in the
// player's very first round at the first stroke that paints), checking (EndGame: canvas off, the check
// reveals the graded drawing over 2 s, OnGameEnded), result pending (the stars, the best match, the attempts
// and the games played are recorded; OnCalculationEnded 0.8 s later), end screen. A round ends only with a
// scene load: the menu (BackToMenu, HomeButtonClicked) or the game scene again (TryAgain, NextLevel).
//
// The round's level comes from PlayerData's selection; a selection that names no level or no piece of the
// catalogue is reported in one error line and replaced as if nothing had been chosen: a random level, piece
// (0, 0). A controller without a HUD (scenes built in code for the drawing tests) runs no round: it only
// carries the level, the piece, the events and EndGame.
#include <functional>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Image;
class Toggle;
} // namespace engine
class AllLevelsData;
class CheckImage;
class DrawableImage;
class HUDController;
class LevelData;
class PieceData;

class GameController : public engine::ComponentT<GameController> {
  public:
    static constexpr int c_MenuScene = 0;
    static constexpr int c_GameScene = 1;
    static constexpr float c_CalculationEndedDelay = 0.8f;

    // Events of the round, raised synchronously in the order the callbacks were added.
    engine::Event<> OnGamePreStarted;   // the memorising countdown has run out
    engine::Event<> OnGameStarted;      // the drawing phase begins
    engine::Event<> OnGameEnded;        // the round has ended and its check has started
    engine::Event<> OnCalculationEnded; // 0.8 s after the result has been recorded

    // Scene data.
    engine::Ref<DrawableImage> m_DrawBehaviour;        // the canvas
    engine::Ref<engine::Image> m_ControlImage;         // shows the piece's picture
    engine::Ref<CheckImage> m_ImageChecker;            // computes the match
    engine::Ref<HUDController> m_HUD;                  // owns the countdowns
    engine::Ref<engine::Toggle> m_OnboardingBrushSize; // switched on in onboarding rounds
    AllLevelsData* m_AllLevelsData = nullptr;          // the catalogue (empty: AllLevelsData::Instance())

    // The live controller of the loaded game scene; empty in the menu scene and once its scene is gone.
    static GameController* Instance();

    // The round's level, resolved from the selection once and kept; empty only with an empty catalogue.
    ::LevelData* LevelData() const;
    // The piece of the round's level at PlayerData::SelectedLevelPiece, looked up on every read.
    ::PieceData* PieceData() const;
    // A scene built in code can give the round its level and piece directly.
    void SetLevelData(::LevelData* level) { m_CurrentLevel = level; }
    void SetPieceData(::PieceData* piece) { m_CurrentPiece = piece; }

    // The round's match fraction (0 to 1) once the check has reported it; 0 before.
    float MatchValue() const { return m_MatchValue; }
    // This round finished the onboarding.
    bool IsLastOnboardingLevel() const { return m_IsLastOnboardingLevel; }
    void SetIsLastOnboardingLevel(bool last) { m_IsLastOnboardingLevel = last; }
    // A match was already stored for the piece when the round began.
    bool HasCompletedLevelBefore() const { return m_HasCompletedLevelBefore; }
    // The onboarding was already finished when the round began.
    bool HasCompletedOnboardingBefore() const { return m_HasCompletedOnboardingBefore; }
    // EndGame has run.
    bool HasEnded() const { return m_HasEnded; }

    // Ends the drawing phase (the completion buttons, the ink limit); a second call does nothing.
    void EndGame();
    // The HUD's home button: abandons the round (reported as failed, counted as an attempt) for the menu.
    void HomeButtonClicked();
    // The end screen's buttons.
    void BackToMenu();
    void TryAgain();
    void NextLevel();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void PreStartGame();
    void StartGame();
    void OnFinishCalculation(float percent);
    engine::Routine WaitAndDo(float waitTime, std::function<void()> callback);
    // The selection as a catalogue level whose piece exists; replaces a stale one (see the top of the file).
    ::LevelData* ResolveLevel() const;
    // The first navigation of the round wins: a double tap, or a second button, must not act again.
    bool BeginLeaving();
    void CountFinishedPlay() const;

    static engine::Ref<GameController> s_Instance;

    mutable ::LevelData* m_CurrentLevel = nullptr;
    ::PieceData* m_CurrentPiece = nullptr;
    float m_MatchValue = 0;
    bool m_HasCompletedOnboardingBefore = false;
    bool m_IsLastOnboardingLevel = false;
    bool m_HasCompletedLevelBefore = false;
    bool m_RunsRound = false;
    bool m_HasEnded = false;
    bool m_HasRecordedResult = false;
    bool m_IsLeaving = false;
};
