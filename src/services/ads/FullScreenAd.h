#pragma once
// What the full-screen ads have in common: one SDK ad, loaded and shown through it, whose callbacks reach the
// game's handlers on the main thread. It reports itself loaded once its loaded callback has run, and not
// before; showing it uses the load up. Nothing is reported after Destroy.
#include <memory>
#include <string>

#include "engine/Event.h"
#include "services/ads/AdsSdk.h"

namespace ads {

class FullScreenAd {
  public:
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;
    virtual ~FullScreenAd();

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return m_Loaded; }
    void Show();
    void Destroy();
    bool IsDestroyed() const { return m_Destroyed; }
    const std::string& AdUnitId() const { return m_AdUnitId; }

    engine::Event<> OnAdLoaded;
    engine::Event<const AdFailedToLoadEventArgs*> OnAdFailedToLoad;
    engine::Event<> OnAdOpening;
    engine::Event<> OnAdClosed;

  protected:
    using SdkFactory = std::unique_ptr<AdsSdkAd> (AdsSdk::*)(const std::string& adUnitId,
                                                             AdCallbackSink sink);

    explicit FullScreenAd(std::string adUnitId) : m_AdUnitId(std::move(adUnitId)) {}
    // Makes the SDK's ad for a freshly created one. The sink holds it weakly, so an ad the game has let go
    // of hears nothing more.
    static void Attach(const std::shared_ptr<FullScreenAd>& ad, SdkFactory create);

  private:
    void Handle(const AdCallback& callback);
    // Only rewarded ads pay out; the others ignore the callback.
    virtual void HandleEarnedReward(const Reward&) {}

    std::string m_AdUnitId;
    std::unique_ptr<AdsSdkAd> m_Impl;
    bool m_Loaded = false;
    bool m_Destroyed = false;
};

} // namespace ads
