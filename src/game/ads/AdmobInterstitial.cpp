/*
 * Runs the life of a full-screen ad: request, load, show, close, then request again. Each Request
 * makes a new ad object, and the SDK callbacks record the outcome in two flags that the
 * HandleAdFinishedLoading routine polls to schedule retries. IsReady combines the load state with
 * the cooldown, and Show refuses to go on without it. All placements share s_LastTimeShow, so
 * closing one interstitial puts the others on cooldown too.
 */
#include "AdmobInterstitial.h"

#include <utility>

#include "AdmobConfig.h"
#include "AdmobDefaultAds.h"
#include "AdmobInitializer.h"
#include "AdmobRewardedVideo.h"
#include "engine/Format.h"
#include "engine/Log.h"

namespace {
const char* c_NotInitialized = "Admob is not initialized. Please add AdmobInitializer to scene before "
                               "calling AdmobInterstitial.Request()";

// Long before any clock reading: no cooldown until a placement starts.
engine::LocalDateTime LongAgo() {
    return engine::LocalDateTime{1, 1, 1, 0, 0, 0, 0};
}
} // namespace

engine::LocalDateTime AdmobInterstitial::s_LastTimeShow = LongAgo();

void AdmobInterstitial::ResetStatics() {
    s_LastTimeShow = LongAgo();
}

void AdmobInterstitial::Start() {
    StartRoutine(StartUp());
}

engine::Routine AdmobInterstitial::StartUp() {
    // Starts the cooldown at launch: with an interval of 20, an ad loaded after 3 seconds is still
    // not ready until 20 seconds have passed. A placement that starts later restarts the wait for
    // all.
    s_LastTimeShow = engine::Time::LocalNow();
    engine::Log::Info(engine::Format("[AdmobInterstitial] Is Admob Initialized? {0}",
                                     AdmobInitializer::IsInitialized() ? "True" : "False"));
    while (!AdmobInitializer::IsInitialized())
        co_await engine::WaitForFrame();
    Request();
}

void AdmobInterstitial::Request() {
    _interstitial = nullptr; // a previous ad is dropped, not destroyed through the SDK
    engine::Log::Info("[AdmobInterstitial] Request()");
    // Too early is treated like a failed load: the routine calls Request again after
    // m_TimeToTryAgain seconds.
    if (!AdmobInitializer::IsInitialized()) {
        engine::Log::Error(c_NotInitialized);
        StartRoutine(WaitAndTryRequestAgain());
        return;
    }
    std::string id = m_AdUnitId.Android();
    if (AdmobConfig::Instance()->UseTestAds()) {
        engine::Log::Info("[AdmobInterstitial] Using Test Ads");
        id = AdmobDefaultAds::Interstitial();
    }
    _interstitial = ads::InterstitialAd::Create(id);
    ads::AdRequest request;
    // Cleared so that HandleAdFinishedLoading waits for this load and not the last one.
    // m_HasFailedToLoad keeps its old value until a callback sets it, so it means something only
    // once loading has finished.
    m_HasFinishedLoading = false;
    _interstitial->LoadAd(request);
    _interstitial->OnAdLoaded.Add(this, &AdmobInterstitial::HandleOnAdLoaded);
    _interstitial->OnAdFailedToLoad.Add(this, &AdmobInterstitial::HandleOnAdFailedToLoad);
    StartRoutine(HandleAdFinishedLoading());
}

// Looks at the flag about once a second. A load that fails after 2.4 seconds is noticed at about
// 3, and with the default delay of 5 the next request goes out at about 8.
engine::Routine AdmobInterstitial::HandleAdFinishedLoading() {
    while (!m_HasFinishedLoading)
        co_await engine::WaitForSeconds(1);
    if (m_HasFailedToLoad) StartRoutine(WaitAndTryRequestAgain());
}

engine::Routine AdmobInterstitial::WaitAndTryRequestAgain() {
    co_await engine::WaitForSeconds(m_TimeToTryAgain);
    Request();
}

void AdmobInterstitial::HandleOnAdLoaded() {
    // Both handlers go whichever result arrives, as a request has a single outcome and the next
    // one subscribes on a new ad object.
    _interstitial->OnAdLoaded.Remove(this, &AdmobInterstitial::HandleOnAdLoaded);
    _interstitial->OnAdFailedToLoad.Remove(this, &AdmobInterstitial::HandleOnAdFailedToLoad);
    m_HasFinishedLoading = true;
    m_HasFailedToLoad = false;
    engine::Log::Info("[AdmobInterstitial] Ad successfully loaded");
}

void AdmobInterstitial::HandleOnAdFailedToLoad(const ads::AdFailedToLoadEventArgs* args) {
    _interstitial->OnAdLoaded.Remove(this, &AdmobInterstitial::HandleOnAdLoaded);
    _interstitial->OnAdFailedToLoad.Remove(this, &AdmobInterstitial::HandleOnAdFailedToLoad);
    m_HasFinishedLoading = true;
    m_HasFailedToLoad = true;
    // Both the arguments and the error inside them may be null, so each is tested before the
    // message is read.
    std::string why = !args                ? "args in null"
                      : !args->loadAdError ? "LoadAdError is null"
                                           : args->loadAdError->GetMessage();
    engine::Log::Info("[AdmobInterstitial] Ad failed to load: " + why);
}

// Ready needs a loaded ad and both cooldowns over. With an interval of 20, a close 12 seconds ago
// gives 12 < 20 and the answer false; at exactly 20 the ad is ready. The rewarded video's time
// counts only when the settings share the cooldown.
bool AdmobInterstitial::IsReady() const {
    const AdmobConfig* config = AdmobConfig::Instance();
    const bool loaded = _interstitial && _interstitial->IsLoaded();
    const double now = engine::Time::LocalNowSeconds();
    const double elapsed = now - s_LastTimeShow.ToSeconds();
    const int interval = config->InterstitialInterval();
    const double sinceRewarded = now - AdmobRewardedVideo::LastTimeShow().ToSeconds();
    const bool shared = config->ShareCooldownWithRewardedVideo() && sinceRewarded < interval;
    if (!_interstitial) {
        engine::Log::Info("[AdmobInterstitial] Interstitial is null");
    } else if (!loaded) {
        engine::Log::Info("[AdmobInterstitial] Interstitial is not loaded");
    } else {
        // Both cooldown lines can appear in one call, since either cooldown alone is enough to
        // block the ad.
        if (elapsed < interval)
            engine::Log::Info(engine::Format("[AdmobInterstitial] Interstitial is on cooldown ({0}/{1})",
                                             elapsed, interval));
        if (shared)
            engine::Log::Info(engine::Format(
                "[AdmobInterstitial] Interstitial is on cooldown with Rewarded Video ({0}/{1})",
                sinceRewarded, interval));
    }
    return loaded && !(elapsed < interval) && !shared;
}

void AdmobInterstitial::Show() {
    // Before initialisation a new request is scheduled as well; an ad that is merely not ready is
    // just logged, because its load or cooldown is already under way.
    if (!AdmobInitializer::IsInitialized()) {
        engine::Log::Error(c_NotInitialized);
        StartRoutine(WaitAndTryRequestAgain());
        return;
    }
    if (!IsReady()) {
        engine::Log::Error(
            "Ad not ready yet. Please call AdmobInterstitial.IsReady before calling Show() method.");
        return;
    }
    engine::Log::Info("[AdmobInterstitial] Show()");
    // Subscribed only after the checks, so a refused call leaves no handlers behind, and before
    // Show, so no event is missed.
    _interstitial->OnAdClosed.Add(this, &AdmobInterstitial::HandleOnAdClosed);
    _interstitial->OnAdOpening.Add(this, &AdmobInterstitial::HandleOnAdOpening);
    _interstitial->Show();
}

void AdmobInterstitial::Show(std::function<void()> onClose) {
    // An empty function is skipped because invoking one would throw. The callback is stored before
    // the ad is shown, so it is in place when the ad closes.
    if (onClose) _onAdClosed.Add(std::move(onClose));
    Show();
}

void AdmobInterstitial::HandleOnAdOpening() {
    // Unlike the close notifications, these subscribers are kept and run again for later ads.
    _onAdOpening.Invoke();
    if (_interstitial) _interstitial->OnAdOpening.Remove(this, &AdmobInterstitial::HandleOnAdOpening);
}

void AdmobInterstitial::HandleOnAdClosed() {
    // Taken out before the calls, so a notification added while they run waits for the next close.
    engine::Event<> closed = std::exchange(_onAdClosed, engine::Event<>{});
    closed.Invoke();
    // Checked after the callbacks, because one of them may have called Request, which can leave no
    // current ad.
    if (_interstitial) {
        _interstitial->OnAdClosed.Remove(this, &AdmobInterstitial::HandleOnAdClosed);
        _interstitial->Destroy();
        _interstitial = nullptr;
    }
    // The closed ad is used up and has been destroyed, so the next one starts loading at once,
    // during the cooldown.
    Request();
    // The cooldown counts from the close, so time spent watching the ad does not shorten it.
    s_LastTimeShow = engine::Time::LocalNow();
}

void AdmobInterstitial::OnDestroy() {
    if (!_interstitial) return;
    // The handlers are bound to this component, which is going away while the ad may have other
    // owners. All four are removed because which of them are attached depends on how far the ad
    // had got.
    _interstitial->OnAdLoaded.Remove(this, &AdmobInterstitial::HandleOnAdLoaded);
    _interstitial->OnAdFailedToLoad.Remove(this, &AdmobInterstitial::HandleOnAdFailedToLoad);
    _interstitial->OnAdOpening.Remove(this, &AdmobInterstitial::HandleOnAdOpening);
    _interstitial->OnAdClosed.Remove(this, &AdmobInterstitial::HandleOnAdClosed);
    _interstitial->Destroy();
    _interstitial = nullptr;
}
