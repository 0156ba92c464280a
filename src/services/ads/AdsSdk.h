#pragma once
// What an ads SDK implementation provides (the stand-in, or a binding to a real SDK). The game never talks
// to it directly: it uses MobileAds, BannerView, InterstitialAd and RewardedAd, which hand every callback
// over to the main thread before the game's handlers see it.
//
// An implementation may call a sink or an initialisation callback on any thread, at any time after the call
// that caused it has returned. Every load must end in exactly one of Loaded or FailedToLoad.
#include <functional>
#include <memory>
#include <string>

#include "services/ads/AdTypes.h"

namespace ads {

// One callback of an ad, as the SDK reports it.
struct AdCallback {
    enum class Kind { Loaded, FailedToLoad, Opening, Closed, EarnedReward };
    Kind kind = Kind::Loaded;
    // FailedToLoad: false when the SDK passed no arguments at all; the error itself may still be absent.
    bool hasArgs = true;
    AdFailedToLoadEventArgs failure;
    Reward reward; // EarnedReward
};
using AdCallbackSink = std::function<void(const AdCallback&)>;

// One ad inside the SDK. Destroying the object destroys the ad: it reports nothing afterwards.
class AdsSdkAd {
  public:
    virtual ~AdsSdkAd() = default;
    virtual void Load(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() {} // banners only
};

class AdsSdk {
  public:
    virtual ~AdsSdk() = default;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    virtual std::unique_ptr<AdsSdkAd> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                       AdPosition position, AdCallbackSink sink) = 0;
    virtual std::unique_ptr<AdsSdkAd> CreateInterstitial(const std::string& adUnitId,
                                                         AdCallbackSink sink) = 0;
    virtual std::unique_ptr<AdsSdkAd> CreateRewarded(const std::string& adUnitId, AdCallbackSink sink) = 0;
};

} // namespace ads
