/*
 * Runs the result phase of a round, driven by two events of the round controller. GameEnded stamps
 * the time and shows the waiting view; CalculationEnded starts a routine that waits out the rest
 * of the minimum time and then fills in text, buttons, stars and puzzle. Start must run before the
 * result is recorded, because it captures the progress share and the unlocked-level count from
 * before the round. Stars and puzzle then animate side by side.
 */
#include "ui/EndScreen.h"

#include <string>

#include "ads/AdsHelper.h"
#include "core/GameController.h"
#include "data/AllLevelsData.h"
#include "data/GameConfig.h"
#include "data/LevelData.h"
#include "data/PieceData.h"
#include "data/PlayerData.h"
#include "engine/Format.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "feedback/GameSounds.h"
#include "ui/EndScreenPuzzle.h"

namespace {
int UnlockedLevels() {
    int unlocked = 0;
    // A null entry in the catalogue counts as locked.
    for (const LevelData* level : AllLevelsData::Instance()->AllLevels())
        unlocked += level && level->IsUnlocked() ? 1 : 0;
    return unlocked;
}

} // namespace

void EndScreen::Start() {
    GameController* controller = GameController::Instance();
    if (!controller) return;
    controller->OnGameEnded.Add(this, &EndScreen::GameEnded);
    controller->OnCalculationEnded.Add(this, &EndScreen::CalculationEnded);
    // Kept so that OnDestroy unsubscribes from this same controller; if Start returned early it
    // stays empty and there is nothing to remove.
    m_Controller = controller;
    m_UnlockedLevelsBefore = UnlockedLevels();
    // The level's progress before the round; the puzzle animates it from here.
    const LevelData* level = controller->LevelData();
    // The casts keep the fraction: 3 of 12 pieces gives 0.25, where integer division would give 0.
    // A level without pieces leaves the bar as it is.
    if (engine::Image* fill = m_ProgressionFill.Get(); fill && level && level->TotalPieces() > 0)
        fill->SetFillAmount(float(level->PiecesCompleted()) / float(level->TotalPieces()));
}

void EndScreen::OnDestroy() {
    if (GameController* controller = m_Controller.Get()) {
        controller->OnGameEnded.Remove(this, &EndScreen::GameEnded);
        controller->OnCalculationEnded.Remove(this, &EndScreen::CalculationEnded);
    }
}

void EndScreen::GameEnded() {
    for (auto& mask : m_InvertedMasks)
        if (engine::Mask* m = mask.Get()) m->gameObject()->SetActive(false);
    SetActive(m_CheckImage, true);
    SetActive(m_Calculating, true);
    engine::Audio::Play(GameSounds::c_Reveal);
    m_StartCalculationTime = engine::Time::time();
}

void EndScreen::CalculationEnded() {
    StartRoutine(WaitMinimumTimeAndShowEndScreen());
}

engine::Routine EndScreen::WaitMinimumTimeAndShowEndScreen() {
    // Only the remainder is waited for: a calculation that ends 0.5 s after the round waits 1.5 s
    // more, one that took 3 s gives -1 and goes straight on.
    const float wait = m_StartCalculationTime + c_MinimumCalculationTime - engine::Time::time();
    if (wait > 0) co_await engine::WaitForSeconds(wait);

    const GameController* controller = m_Controller.Get();
    const GameConfig* config = GameConfig::Instance();
    const float match = controller ? controller->MatchValue() : 0.0f;
    // This round's stars, not the stored best.
    const int stars = config->GetStars(match);

    SetActive(m_Calculating, false);
    SetActive(m_ButtonsRoot, true);
    SetButtons();
    if (engine::Text* label = m_MatchPercentLabel.Get()) {
        label->gameObject()->SetActive(true);
        label->SetText(engine::Format(c_PercentFormat, match * 100.0f));
    }
    if (engine::Text* praise = m_CongratulationsLabel.Get()) {
        if (match >= config->Threshold3Stars()) {
            praise->SetText(c_PerfectText);
            engine::Audio::Play(GameSounds::c_Perfect);
        } else if (match >= config->Threshold2Stars() || match >= config->Threshold1Star()) {
            // Reaching either lower threshold gives the same word and sound.
            praise->SetText(c_NiceText);
            engine::Audio::Play(GameSounds::c_Nice);
        } else {
            praise->SetText(c_TryAgainText);
            engine::Audio::Play(GameSounds::c_TryAgain);
        }
    }
    m_IsShowingResult = true;
    StartRoutine(ShowStars(stars));
    if (EndScreenPuzzle* puzzle = m_Puzzle.Get()) puzzle->Show();
    AdsHelper::ShowInterstitial();
}

void EndScreen::SetButtons() {
    const GameController* controller = m_Controller.Get();
    // Tested first, so the last onboarding round gets only the menu even if HasFinishedOnboarding
    // already returns true.
    if (controller && controller->IsLastOnboardingLevel()) {
        SetActive(m_MenuButton, true);
        SetActive(m_TryAgainButton, false);
        SetActive(m_NextLevelButton, false);
    } else if (GameConfig::Instance()->HasFinishedOnboarding()) {
        const LevelData* level = controller ? controller->LevelData() : nullptr;
        const PieceData* piece = level ? level->GetPiece(PlayerData::SelectedLevelPiece()) : nullptr;
        SetActive(m_MenuButton, true);
        SetActive(m_TryAgainButton, true);
        // piece is non-null only when level is, so testing it first also guards the level call.
        SetActive(m_NextLevelButton,
                  piece && piece->Stars() > 0 && level->HasMoreUnlockedAndUnplayedPieces());
    } else {
        SetActive(m_MenuButton, false);
        SetActive(m_TryAgainButton, false);
        SetActive(m_NextLevelButton, true);
    }
}

engine::Routine EndScreen::ShowStars(int currentLevelStars) {
    co_await engine::WaitForSeconds(c_FirstStarDelay);
    for (int i = 0; i < currentLevelStars; ++i) {
        if (i < int(m_Stars.size())) SetActive(m_Stars[size_t(i)], true);
        // The index stops at 2, the third star's sound. Three stars appear 0.8, 1.3 and 1.8 s
        // after the start and the unlock check below follows at 2.3 s; with no stars it comes at
        // 0.8 s.
        engine::Audio::Play(GameSounds::c_ResultStar[std::min(i, 2)]);
        co_await engine::WaitForSeconds(c_StarInterval);
    }
    // The stars of this round opened a new level.
    if (UnlockedLevels() > m_UnlockedLevelsBefore) engine::Audio::Play(GameSounds::c_LevelUnlock);
}
