#pragma once
// An interstitial placement: keeps one full-screen ad loaded, retries failed loads without limit, and is
// ready only when the ad is loaded and InterstitialInterval seconds have passed, on the device's local
// clock, since the last interstitial closed (or a placement started) and, when the settings share the
// cooldown, since the last rewarded video closed.
#include <functional>
#include <memory>
#include <string>

#include "AdmobPlatform.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "services/ads/InterstitialAd.h"

class AdmobInterstitial : public engine::ComponentT<AdmobInterstitial> {
  public:
    std::string m_Alias;
    AdmobPlatform m_AdUnitId;
    float m_TimeToTryAgain = 5;
    bool m_SimulateAdsFailedToLoad = false; // kept for the settings; nothing reads it

    const std::string& Alias() const { return m_Alias; }
    bool HasFinishedLoading() const { return m_HasFinishedLoading; }
    bool HasFailedToLoad() const { return m_HasFailedToLoad; }
    // Shared by every interstitial placement.
    static const engine::LocalDateTime& LastTimeShow() { return s_LastTimeShow; }
    // Called when the shown ad closes, then emptied; called when it opens.
    engine::Event<>& OnAdClosed() { return _onAdClosed; }
    engine::Event<>& OnAdOpening() { return _onAdOpening; }
    // The current ad (tests).
    const std::shared_ptr<ads::InterstitialAd>& Interstitial() const { return _interstitial; }

    // Loaded and off cooldown; logs why when it answers false.
    bool IsReady() const;
    void Request();
    void Show();
    void Show(std::function<void()> onClose);

    void Start() override;
    void OnDestroy() override;

    // Forgets the shared close time (tests).
    static void ResetStatics();

  private:
    engine::Routine StartUp();
    engine::Routine HandleAdFinishedLoading();
    engine::Routine WaitAndTryRequestAgain();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const ads::AdFailedToLoadEventArgs* args);
    void HandleOnAdOpening();
    void HandleOnAdClosed();

    std::shared_ptr<ads::InterstitialAd> _interstitial;
    engine::Event<> _onAdClosed;
    engine::Event<> _onAdOpening;
    bool m_HasFinishedLoading = false;
    bool m_HasFailedToLoad = false;
    static engine::LocalDateTime s_LastTimeShow;
};
