/*
 * Loads and shows rewarded videos and pays the reward once the video has closed. Unlike the
 * interstitial, it keeps one ad object, made in StartUp, and loads into it again after each close
 * or failure. The close and earned-reward callbacks may come in either order, so they set
 * m_IsPlaying and m_CanGiveReward, and the TryToGiveReward routine started by Show brings the two
 * together. The close time in s_LastTimeShow also feeds the interstitial cooldown when the
 * settings share it.
 */
#include "AdmobRewardedVideo.h"

#include "AdmobConfig.h"
#include "AdmobDefaultAds.h"
#include "AdmobInitializer.h"
#include "engine/Log.h"

namespace {
const char* c_NotInitialized = "Admob is not initialized. Please add AdmobInitializer to scene before "
                               "calling AdmobInterstitial.Request()";
// Longest wait, in game seconds after the close, for the earned-reward callback.
constexpr double c_RewardGraceSeconds = 0.5;

engine::LocalDateTime LongAgo() {
    return engine::LocalDateTime{1, 1, 1, 0, 0, 0, 0};
}
} // namespace

engine::LocalDateTime AdmobRewardedVideo::s_LastTimeShow = LongAgo();

void AdmobRewardedVideo::ResetStatics() {
    s_LastTimeShow = LongAgo();
}

void AdmobRewardedVideo::Start() {
    StartRoutine(StartUp());
}

engine::Routine AdmobRewardedVideo::StartUp() {
    s_LastTimeShow = engine::Time::LocalNow();
    // The choice between test id and own id is made once here and holds for every later load,
    // since Request does not create a new object.
    _rewardBasedVideo = ads::RewardedAd::Create(
        AdmobConfig::Instance()->UseTestAds() ? AdmobDefaultAds::RewardedVideo() : AdUnitID());
    while (!AdmobInitializer::IsInitialized())
        co_await engine::WaitForFrame();
    Request();
}

void AdmobRewardedVideo::Request() {
    // Only logs and returns; StartUp calls Request itself once the SDK is ready.
    if (!AdmobInitializer::IsInitialized()) {
        engine::Log::Error(c_NotInitialized);
        return;
    }
    // There is nothing to load into until StartUp has created the ad object.
    if (!_rewardBasedVideo) return;
    ads::AdRequest request;
    _rewardBasedVideo->LoadAd(request);
    _rewardBasedVideo->OnAdLoaded.Add(this, &AdmobRewardedVideo::HandleRewardBasedVideoLoaded);
    _rewardBasedVideo->OnAdFailedToLoad.Add(this, &AdmobRewardedVideo::HandleRewardBasedVideoFailedToLoad);
}

void AdmobRewardedVideo::HandleRewardBasedVideoLoaded() {
    engine::Log::Info("Rewarded Video Ad Loaded");
    // The ad object is reused, so handlers left attached would pile up with every Request and run
    // several times per load.
    _rewardBasedVideo->OnAdLoaded.Remove(this, &AdmobRewardedVideo::HandleRewardBasedVideoLoaded);
    _rewardBasedVideo->OnAdFailedToLoad.Remove(this, &AdmobRewardedVideo::HandleRewardBasedVideoFailedToLoad);
}

void AdmobRewardedVideo::HandleRewardBasedVideoFailedToLoad(const ads::AdFailedToLoadEventArgs* args) {
    // Missing arguments or a missing error give an empty text, so the log line is written either
    // way.
    std::string text = args && args->loadAdError ? args->loadAdError->ToString() : std::string();
    engine::Log::Info("Rewarded Video Failed To Load " + text);
    _rewardBasedVideo->OnAdLoaded.Remove(this, &AdmobRewardedVideo::HandleRewardBasedVideoLoaded);
    _rewardBasedVideo->OnAdFailedToLoad.Remove(this, &AdmobRewardedVideo::HandleRewardBasedVideoFailedToLoad);
    // The retry is scheduled straight from the callback, with no polling of flags as in the
    // interstitial. Each further failure comes back here, so retries go on without limit.
    StartRoutine(WaitAndTryRequestAgain());
}

engine::Routine AdmobRewardedVideo::WaitAndTryRequestAgain() {
    co_await engine::WaitForSeconds(m_TimeToTryAgain);
    Request();
}

void AdmobRewardedVideo::Show() {
    if (!AdmobInitializer::IsInitialized()) {
        engine::Log::Error(c_NotInitialized);
        return;
    }
    if (!IsReady()) {
        engine::Log::Error(
            "Ad not ready yet. Please call AdmobRewardedVideo.IsLoaded before calling Show() method.");
        return;
    }
    // Both flags are set before the ad is shown. TryToGiveReward would otherwise take the video as
    // already closed, and an earlier reward flag could pay for this show.
    m_IsPlaying = true;
    m_CanGiveReward = false;
    // A reward that never came for an earlier show leaves its handler behind: never add one twice.
    _rewardBasedVideo->OnUserEarnedReward.Remove(this, &AdmobRewardedVideo::HandleUserEarnedReward);
    _rewardBasedVideo->OnAdClosed.Add(this, &AdmobRewardedVideo::HandleOnAdClosed);
    _rewardBasedVideo->OnAdOpening.Add(this, &AdmobRewardedVideo::HandleOnAdOpening);
    _rewardBasedVideo->OnUserEarnedReward.Add(this, &AdmobRewardedVideo::HandleUserEarnedReward);
    _rewardBasedVideo->Show();
    StartRoutine(TryToGiveReward());
}

void AdmobRewardedVideo::HandleOnAdOpening() {
    engine::Log::Info("HandleOnAdOpening");
    OnAdOpening.Invoke();
    _rewardBasedVideo->OnAdOpening.Remove(this, &AdmobRewardedVideo::HandleOnAdOpening);
}

void AdmobRewardedVideo::HandleUserEarnedReward(const ads::Reward&) {
    // Only noted here; the payment waits for the close, so game code does not react while the
    // video still covers the screen. The SDK's reward type and amount are ignored.
    m_CanGiveReward = true;
    _rewardBasedVideo->OnUserEarnedReward.Remove(this, &AdmobRewardedVideo::HandleUserEarnedReward);
}

void AdmobRewardedVideo::HandleOnAdClosed() {
    // Lets TryToGiveReward leave its first loop and start the grace period at its next check.
    m_IsPlaying = false;
    OnAdClosed.Invoke();
    _rewardBasedVideo->OnAdClosed.Remove(this, &AdmobRewardedVideo::HandleOnAdClosed);
    // Taken at the close, so the length of the video does not use up a shared interstitial
    // cooldown.
    s_LastTimeShow = engine::Time::LocalNow();
    Request(); // the next ad, into the same ad object
}

engine::Routine AdmobRewardedVideo::TryToGiveReward() {
    while (m_IsPlaying)
        co_await engine::WaitForFrame();
    const double closedAt = engine::Time::timeAsDouble();
    for (;;) {
        // Tested before the time limit, so a reward that arrived during one long frame still
        // counts. Returning right after the payment keeps it to one per show.
        if (m_CanGiveReward) {
            GiveReward();
            co_return;
        }
        if (engine::Time::timeAsDouble() - closedAt > c_RewardGraceSeconds) co_return;
        co_await engine::WaitForFrame();
    }
}

// Runs OnAdRewarded first, then m_OnRewarded; listeners on either must not rely on the other
// order.
void AdmobRewardedVideo::GiveReward() {
    OnAdRewarded.Invoke();
    m_OnRewarded.Invoke();
}

void AdmobRewardedVideo::OnDestroy() {
    // Null if the component goes away before StartUp has made the ad object. Otherwise every
    // handler is detached, so that a late SDK event cannot call into a destroyed component.
    if (!_rewardBasedVideo) return;
    _rewardBasedVideo->OnAdLoaded.Remove(this, &AdmobRewardedVideo::HandleRewardBasedVideoLoaded);
    _rewardBasedVideo->OnAdFailedToLoad.Remove(this, &AdmobRewardedVideo::HandleRewardBasedVideoFailedToLoad);
    _rewardBasedVideo->OnAdOpening.Remove(this, &AdmobRewardedVideo::HandleOnAdOpening);
    _rewardBasedVideo->OnAdClosed.Remove(this, &AdmobRewardedVideo::HandleOnAdClosed);
    _rewardBasedVideo->OnUserEarnedReward.Remove(this, &AdmobRewardedVideo::HandleUserEarnedReward);
}
