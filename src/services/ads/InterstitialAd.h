#pragma once
// A full-screen interstitial ad. It reports itself loaded once its loaded callback has run (on the main
// thread), and not before; showing it uses it up. Callbacks run on the main thread.
#include <memory>
#include <string>

#include "engine/Event.h"
#include "services/ads/AdsSdk.h"

namespace ads {

class InterstitialAd {
  public:
    static std::shared_ptr<InterstitialAd> Create(const std::string& adUnitId);
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;
    ~InterstitialAd();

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

  private:
    explicit InterstitialAd(std::string adUnitId) : m_AdUnitId(std::move(adUnitId)) {}
    void Handle(const AdCallback& callback);

    std::string m_AdUnitId;
    std::unique_ptr<AdsSdkAd> m_Impl;
    bool m_Loaded = false;
    bool m_Destroyed = false;
};

} // namespace ads
