#pragma once
// The ads SDK stand-in: behaves as the game expects of the real SDK, with placeholders instead of ads.
//
// - Every load ends in exactly one of loaded or failed, delivered on a later frame, `latency` seconds of game
//   time after the load call; a share `fillRate` of the loads succeeds (a fixed sequence for one seed), the
//   others fail with the configured error.
// - A banner view shows itself at its position once loaded: a 320 x 50 placeholder scaled to the canvas. Show
//   and Hide change its visibility, destroying the view removes it.
// - Interstitial and rewarded ads show a full-screen placeholder with a close button named "AdCloseButton";
//   the rewarded one counts down and reports the reward before the close, a delay after it, or never.
// - Initialize reports the configured adapters after `initLatency` seconds.
// The placeholders live in the top-level object "AdsStandIn", which survives scene loads and is kept last
// among the top-level objects so that it is drawn above the game and takes the touches first.
// Everything runs on the main thread; with deliverOnWorkerThread the callbacks alone leave it through a
// worker thread (native builds).
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/ads/AdsSdk.h"
#include "services/ads/StandInAdsSettings.h"

namespace engine {
class GameObject;
}

namespace ads {

class StandInAds final : public AdsSdk {
  public:
    static StandInAds& Instance();
    ~StandInAds() override;

    // The asset "AdsStandIn" on first use, then every value set below (those survive a reload).
    const StandInAdsSettings& Settings();
    void SetFillRate(double share); // clamped to [0, 1]
    void SetLatency(float seconds); // negative: 0
    void SetFailMessage(const std::string& message);
    void SetRewardDelay(float seconds); // 0: before the close, > 0: after it, < 0: never
    void SetRewardedDuration(float seconds);
    void SetInitLatency(float seconds);
    void SetSeed(uint32_t seed);
    void SetDeliverOnWorkerThread(bool on); // ignored where there are no threads

    // What the game asked for (tests, diagnostics).
    const RequestConfiguration& AppliedConfiguration() const;
    int InitializeCount() const;
    int LoadCount() const;

    // The placeholders.
    bool IsShowingFullScreen() const;
    engine::GameObject* FullScreenObject() const;
    // Closes the full-screen ad as its close button does.
    void CloseFullScreen();
    // Placeholders of the banner views that exist, in creation order (shown or not).
    std::vector<engine::GameObject*> BannerObjects() const;

    // Once a frame from the overlay: results that are due, the rewarded countdown.
    void Tick();
    // Seconds of game time until Tick next has something to do (engine::Component::NextWake's terms).
    double NextWake() const;
    // Forgets every ad, pending result and setting; stops the worker thread (tests).
    void Reset();
    // The thread that delivers callbacks in the worker mode (a default id when there is none).
    std::thread::id WorkerThreadId() const;

    // AdsSdk
    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    void Initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    std::unique_ptr<AdsSdkAd> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position,
                                               AdCallbackSink sink) override;
    std::unique_ptr<AdsSdkAd> CreateInterstitial(const std::string& adUnitId, AdCallbackSink sink) override;
    std::unique_ptr<AdsSdkAd> CreateRewarded(const std::string& adUnitId, AdCallbackSink sink) override;

    // Used by the ads it hands out.
    struct AdRecord;
    void Load(const std::shared_ptr<AdRecord>& ad);
    void Show(const std::shared_ptr<AdRecord>& ad);
    void Hide(const std::shared_ptr<AdRecord>& ad);
    void Destroy(const std::shared_ptr<AdRecord>& ad);

  private:
    StandInAds();
    struct State;
    std::unique_ptr<State> m;
};

} // namespace ads
