#pragma once
// A banner placement: requests a standard 320 x 50 banner at a fixed position once the ads SDK is ready,
// retries failed loads without limit, and keeps a wanted visibility that it applies whenever it is loaded.
// Every request resets the wanted visibility to m_InitialState.
#include <memory>
#include <string>

#include "AdPosition.h"
#include "AdmobPlatform.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "services/ads/BannerView.h"

class AdmobBanner : public engine::ComponentT<AdmobBanner> {
  public:
    enum class State { Visible = 0, Hidden = 1 };
    static const char* ToString(State state) { return state == State::Hidden ? "Hidden" : "Visible"; }

    std::string m_Alias;
    AdmobPlatform m_AdUnitId;
    AdPosition m_BannerPosition = AdPosition::Bottom;
    State m_InitialState = State::Visible;
    float m_TimeToTryAgain = 5;

    State VisibleState() const { return m_VisibleState; }
    void SetVisibleState(State state) { m_VisibleState = state; }
    const std::string& Alias() const { return m_Alias; }
    bool IsLoaded() const { return m_IsLoaded; }
    void SetIsLoaded(bool loaded) { m_IsLoaded = loaded; }
    // The last show or hide was a show, and the banner is loaded.
    bool IsShowing() const { return m_IsShowing && m_IsLoaded; }
    // A banner view exists and has loaded.
    bool IsReady() const { return m_BannerAd != nullptr && m_IsLoaded; }
    // The current view (tests).
    const std::shared_ptr<ads::BannerView>& BannerAd() const { return m_BannerAd; }

    // Replaces the view by a new one and loads it.
    void Request();
    // Sets the wanted visibility and applies it when loaded.
    void ChangeState(State state);
    // Show or hide the current view at once, leaving VisibleState alone.
    void Show();
    void Hide();
    // Detaches and destroys the current view; IsLoaded keeps its value.
    void Destroy();

    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine StartUp();
    engine::Routine WaitAndTryRequestAgain();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const ads::AdFailedToLoadEventArgs* args);

    State m_VisibleState = State::Visible;
    std::shared_ptr<ads::BannerView> m_BannerAd;
    bool m_IsShowing = false;
    bool m_IsLoaded = false;
};
