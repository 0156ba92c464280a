/*
 * Runs the screen of a round through handlers on the round controller and the canvas. Start
 * dresses the screen for the level and subscribes; the pre-start event then fades the covers in,
 * the start event shows the drawing controls and the end event hides them. A scratch on the canvas
 * goes through CheckCompletion to ApplyMatch, which picks the finish button. In an onboarding
 * round a timer takes the same path once, with m_ShowFinishButtonTime set.
 */
#include "ui/HUDController.h"

#include "core/CheckImage.h"
#include "core/DrawableImage.h"
#include "core/GameController.h"
#include "data/GameConfig.h"
#include "data/LevelData.h"
#include "data/ZoningData.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "feedback/GameSounds.h"
#include "ui/CountdownUI.h"

namespace {

constexpr const char* c_MainTexProperty = "_MainTex";

engine::CanvasGroup* GroupOf(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* o = object.Get();
    return o ? o->GetComponent<engine::CanvasGroup>() : nullptr;
}

// The blue button is either hidden (transparent, takes no touches) or revealed.
void SetRevealed(engine::CanvasGroup& group, bool revealed) {
    group.SetInteractable(revealed);
    group.blocksRaycasts = revealed;
    group.SetAlpha(revealed ? 1.0f : 0.0f);
}

} // namespace

void HUDController::Start() {
    GameConfig* config = GameConfig::Instance();
    const bool onboardingFinished = config->HasFinishedOnboarding();
    GameController* controller = GameController::Instance();
    if (controller) {
        controller->OnGamePreStarted.Add(this, &HUDController::GamePreStarted);
        controller->OnGameStarted.Add(this, &HUDController::GameStarted);
        controller->OnGameEnded.Add(this, &HUDController::GameEnded);
        // Kept so that OnDestroy unsubscribes from this very controller, not from whatever
        // Instance() returns by then.
        m_Controller = controller;
    }
    SetActive(m_HomeButton, onboardingFinished);

    const LevelData* level = controller ? controller->LevelData() : nullptr;
    const ZoningData* zoning = level ? level->Zoning() : nullptr;
    const int patterns = zoning ? int(zoning->Patterns().size()) : 0;
    // Stops at the shorter list: with 4 covers and 3 patterns, cover 3 gets no sprite and its
    // parent is not activated, so ShowHideScreen later skips it.
    for (int i = 0; i < int(m_HideScreens.size()) && i < patterns; ++i) {
        engine::Image* cover = m_HideScreens[size_t(i)].Get();
        if (!cover) continue;
        // White with alpha 0: the picture stays visible, and ShowHideScreen fades from this colour
        // to opaque.
        cover->SetColor({1, 1, 1, 0});
        cover->SetSprite(zoning->GetPattern(i).Sprite());
        if (engine::GameObject* parent = cover->gameObject()->Parent()) parent->SetActive(true);
    }
    if (engine::Image* background = m_Background.Get(); background && level)
        background->material()->SetTexture(c_MainTexProperty, level->Background());

    if (engine::CanvasGroup* blue = GroupOf(m_CompletionButtonBlue)) SetRevealed(*blue, false);
    SetActive(m_BrushContent, onboardingFinished);
    SetActive(m_Drawing, false);
    if (DrawableImage* canvas = m_DrawableImage.Get())
        canvas->OnScratch.Add(this, &HUDController::CheckCompletion);
}

void HUDController::OnDestroy() {
    if (GameController* controller = m_Controller.Get()) {
        controller->OnGamePreStarted.Remove(this, &HUDController::GamePreStarted);
        controller->OnGameStarted.Remove(this, &HUDController::GameStarted);
        controller->OnGameEnded.Remove(this, &HUDController::GameEnded);
    }
    if (DrawableImage* canvas = m_DrawableImage.Get())
        canvas->OnScratch.Remove(this, &HUDController::CheckCompletion);
}

void HUDController::StartGameCountdown(int seconds, std::function<void()> onFinishCallback) {
    if (CountdownUI* countdown = m_StartGameCountdown.Get())
        countdown->StartCountdown(seconds, std::move(onFinishCallback));
    else if (onFinishCallback)
        onFinishCallback(); // nothing to count on: the time is over at once
}

void HUDController::GameCountdown(int seconds, std::function<void()> onFinishCallback) {
    if (CountdownUI* countdown = m_GameCountdown.Get())
        countdown->StartCountdown(seconds, std::move(onFinishCallback));
    else if (onFinishCallback)
        onFinishCallback();
}

void HUDController::StopGameCountdown() {
    if (CountdownUI* countdown = m_GameCountdown.Get()) countdown->ForceStop();
}

void HUDController::GamePreStarted() {
    if (!m_HideScreens.empty()) engine::Audio::Play(GameSounds::c_Covers);
    StartRoutine(ShowHideScreen());
}

engine::Routine HUDController::ShowHideScreen() {
    if (m_HideScreens.empty()) co_return;
    // Every cover gets its share of one second, used or not.
    const float duration = 1.0f / float(m_HideScreens.size());
    // Last cover first, one after another. A skipped cover costs no time: with 4 covers each fade
    // lasts 0.25 s, so 3 used ones take about 0.75 s.
    for (int i = int(m_HideScreens.size()) - 1; i >= 0; --i) {
        engine::Image* cover = m_HideScreens[size_t(i)].Get();
        engine::GameObject* parent = cover ? cover->gameObject()->Parent() : nullptr;
        if (!cover || (parent && !parent->ActiveSelf())) continue;
        const engine::Color from = cover->color();
        const engine::Color to{1, 1, 1, 1};
        float counter = 0;
        while (counter < duration) {
            counter += engine::Time::deltaTime();
            // The cover may go with its scene between frames.
            if (!m_HideScreens[size_t(i)]) co_return;
            // The last step can overshoot: at 0.1 s a frame and a duration of 0.25, counter runs
            // 0.1, 0.2, 0.3, and the clamp turns 1.2 into 1.
            cover->SetColor(engine::Color::Lerp(from, to, engine::Clamp01(counter / duration)));
            co_await engine::WaitForFrame();
        }
        // Looked up again because the cover may have gone during the last wait.
        if (engine::Image* still = m_HideScreens[size_t(i)].Get()) still->SetColor(to);
    }
}

void HUDController::GameStarted() {
    SetActive(m_Drawing, true);
    if (!GameConfig::Instance()->HasFinishedOnboarding()) StartRoutine(ShowButtonByTime());
}

engine::Routine HUDController::ShowButtonByTime() {
    co_await engine::WaitForSeconds(float(c_TimeToShowFinishButton));
    // Set before the check, since ApplyMatch reads it; the check then runs without waiting for
    // another stroke.
    m_ShowFinishButtonTime = true;
    CheckCompletion();
}

void HUDController::GameEnded() {
    SetActive(m_Drawing, false);
}

void HUDController::CheckCompletion() {
    CheckImage* check = m_CheckImage.Get();
    if (!check) return;
    check->Validate([this](float match) { ApplyMatch(match); }, false);
}

void HUDController::ApplyMatch(float match) {
    const GameConfig* config = GameConfig::Instance();
    const bool threeStars = match >= config->Threshold3Stars();
    // The two objects are switched oppositely, so a match never leaves both active. Whether the
    // blue one can be seen and touched is decided separately, by its CanvasGroup.
    SetActive(m_CompletionButtonBlue, !threeStars);
    SetActive(m_CompletionButtonGreen, threeStars);
    engine::CanvasGroup* blue = GroupOf(m_CompletionButtonBlue);
    // The alpha doubles as the record of whether blue is revealed: SetRevealed writes exactly 0 or
    // 1, so an exact comparison works, and a revealed button is left alone even if a later match
    // is lower.
    if (!blue || blue->alpha() != 0.0f) return;
    const float reveal =
        config->HasFinishedOnboarding() ? config->Threshold1Star() : config->Threshold2Stars();
    // With a reveal threshold of 0.5, say, a match of 0.4 keeps it hidden unless the onboarding
    // timer has run out.
    if (match >= reveal || m_ShowFinishButtonTime) SetRevealed(*blue, true);
}
