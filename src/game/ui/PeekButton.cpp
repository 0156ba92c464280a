/*
 * Trades a rewarded video for one look under the covers. Update shows the button whenever CanPeek
 * holds; Peek turns the canvas off and shows the video, whose events come back as Closed and
 * Rewarded, in either order. Closed gives the canvas back, while Rewarded takes it again and runs
 * Uncover, which returns it after the fades. m_Showing, m_Peeked and m_Peeking record the stage
 * reached and decide which of these steps may act.
 */
#include "ui/PeekButton.h"

#include "ads/AdmobController.h"
#include "ads/AdmobRewardedVideo.h"
#include "core/DrawableImage.h"
#include "core/GameController.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"

namespace {

AdmobRewardedVideo* ReadyVideo() {
    AdmobController* registry = AdmobController::Instance();
    return registry ? registry->GetRewardedVideo() : nullptr;
}

} // namespace

bool PeekButton::CanPeek() const {
    const GameController* controller = m_Controller.Get();
    return controller && controller->HasCompletedOnboardingBefore() && !controller->HasEnded() && !m_Peeked &&
           !m_Showing && CoversDown() && ReadyVideo();
}

// Not while the covers are still falling: their own fade would fight the peek's.
bool PeekButton::CoversDown() const {
    for (const auto& ref : m_Covers)
        if (const engine::Image* cover = ref.Get(); cover && cover->gameObject()->ActiveInHierarchy())
            if (cover->color().a < 1) return false;
    // Missing or inactive covers don't count, so with none active the answer is true.
    return true;
}

void PeekButton::Update() {
    if (engine::GameObject* button = m_Button.Get()) {
        const bool show = CanPeek();
        if (button->ActiveSelf() != show) button->SetActive(show);
    }
}

double PeekButton::NextWake() const {
    const engine::GameObject* button = m_Button.Get();
    // 0 asks to be woken at once, so that Update can correct the button; with no button or nothing
    // to correct, no wake is requested.
    return button && button->ActiveSelf() != CanPeek() ? 0.0 : c_NoWake;
}

void PeekButton::Peek() {
    if (!CanPeek()) return;
    AdmobRewardedVideo* video = ReadyVideo();
    // The listeners stay on after a close without a reward, so a second try with the same video
    // must not add them twice.
    if (video != m_Video.Get()) {
        StopListening();
        m_Video = video;
        video->OnAdRewarded.Add(this, &PeekButton::Rewarded);
        video->OnAdClosed.Add(this, &PeekButton::Closed);
    }
    // Set before Show, because Closed does nothing without it, even when called below for a
    // refused show.
    m_Showing = true;
    if (DrawableImage* canvas = m_DrawableImage.Get()) canvas->SetCanvasEnabled(false);
    if (engine::GameObject* button = m_Button.Get()) button->SetActive(false);
    engine::Log::Info("[Peek] video");
    video->Show();
    // A show the placement refused closes nothing: the round goes on as before.
    if (!video->IsPlaying()) Closed();
}

void PeekButton::Closed() {
    if (!m_Showing) return;
    m_Showing = false;
    // The reward, if any, may come up to half a second after the close; the player draws on meanwhile.
    if (!m_Peeking) CanvasOnIfDrawing();
}

void PeekButton::Rewarded() {
    StopListening(); // one peek a round
    m_Showing = false;
    m_Peeked = true;
    const GameController* controller = m_Controller.Get();
    if (!controller || controller->HasEnded()) return; // too late: the round has ended since the close
    m_Peeking = true;
    // If the close came first, Closed has already switched the canvas on again, so it goes off
    // once more for the peek.
    if (DrawableImage* canvas = m_DrawableImage.Get()) canvas->SetCanvasEnabled(false);
    engine::Log::Info("[Peek] rewarded");
    StartRoutine(Uncover());
}

engine::Routine PeekButton::Uncover() {
    for (float t = 0; t < c_FadeTime; t += engine::Time::deltaTime()) {
        // Linear: 0.15 s into the 0.3 s fade the alpha is 0.5. The loop can end short of 0, hence
        // the exact SetCoversAlpha(0) after it.
        SetCoversAlpha(1 - t / c_FadeTime);
        co_await engine::WaitForFrame();
    }
    SetCoversAlpha(0);
    co_await engine::WaitForSeconds(c_PeekTime);
    for (float t = 0; t < c_FadeTime; t += engine::Time::deltaTime()) {
        SetCoversAlpha(t / c_FadeTime);
        co_await engine::WaitForFrame();
    }
    SetCoversAlpha(1);
    m_Peeking = false;
    CanvasOnIfDrawing();
}

void PeekButton::SetCoversAlpha(float alpha) {
    for (auto& ref : m_Covers)
        if (engine::Image* cover = ref.Get(); cover && cover->gameObject()->ActiveInHierarchy()) {
            engine::Color c = cover->color();
            c.a = alpha;
            cover->SetColor(c);
        }
}

void PeekButton::CanvasOnIfDrawing() {
    const GameController* controller = m_Controller.Get();
    if (controller && controller->HasEnded()) return; // the round's end switched it off for good
    if (DrawableImage* canvas = m_DrawableImage.Get()) canvas->SetCanvasEnabled(true);
}

void PeekButton::StopListening() {
    if (AdmobRewardedVideo* video = m_Video.Get()) {
        video->OnAdRewarded.Remove(this, &PeekButton::Rewarded);
        video->OnAdClosed.Remove(this, &PeekButton::Closed);
    }
    m_Video = {};
}

void PeekButton::OnDestroy() {
    StopListening();
}
