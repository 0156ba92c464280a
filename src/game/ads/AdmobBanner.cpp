/*
 * Runs one banner ad from request to teardown. Start waits for the ads SDK, then Request creates a
 * view and loads it; a failed load waits and requests again, while a successful one applies the
 * wanted visibility. That state is kept apart from the loaded flag, so it can be set before there
 * is a banner to show.
 */
#include "AdmobBanner.h"

#include "AdmobConfig.h"
#include "AdmobDefaultAds.h"
#include "AdmobInitializer.h"
#include "engine/Format.h"
#include "engine/Log.h"

void AdmobBanner::Start() {
    StartRoutine(StartUp());
}

engine::Routine AdmobBanner::StartUp() {
    // Checks once a frame, so nothing is requested before the SDK is initialised.
    while (!AdmobInitializer::IsInitialized())
        co_await engine::WaitForFrame();
    Request();
}

void AdmobBanner::Request() {
    const std::string id =
        AdmobConfig::Instance()->UseTestAds() ? AdmobDefaultAds::Banner() : m_AdUnitId.Android();
    // A retry still holds the failed view, which must go before its pointer is replaced; on the
    // first request this does nothing.
    Destroy();
    m_BannerAd = ads::BannerView::Create(id, ads::AdSize::Banner(), ToSdkPosition(m_BannerPosition));
    m_VisibleState = m_InitialState;
    ads::AdRequest request;
    m_BannerAd->LoadAd(request);
    m_BannerAd->OnAdLoaded.Add(this, &AdmobBanner::HandleOnAdLoaded);
    m_BannerAd->OnAdFailedToLoad.Add(this, &AdmobBanner::HandleOnAdFailedToLoad);
}

void AdmobBanner::HandleOnAdLoaded() {
    m_IsLoaded = true;
    // Both handlers come off after the first result, so each request is answered once.
    m_BannerAd->OnAdLoaded.Remove(this, &AdmobBanner::HandleOnAdLoaded);
    m_BannerAd->OnAdFailedToLoad.Remove(this, &AdmobBanner::HandleOnAdFailedToLoad);
    ChangeState(m_VisibleState);
}

void AdmobBanner::HandleOnAdFailedToLoad(const ads::AdFailedToLoadEventArgs*) {
    m_IsLoaded = false;
    m_BannerAd->OnAdLoaded.Remove(this, &AdmobBanner::HandleOnAdLoaded);
    m_BannerAd->OnAdFailedToLoad.Remove(this, &AdmobBanner::HandleOnAdFailedToLoad);
    // Each failure leads to another request after the delay, with no limit on attempts.
    StartRoutine(WaitAndTryRequestAgain());
}

engine::Routine AdmobBanner::WaitAndTryRequestAgain() {
    co_await engine::WaitForSeconds(m_TimeToTryAgain);
    Request();
}

void AdmobBanner::ChangeState(State state) {
    // Stored before the loaded check, because HandleOnAdLoaded passes this value back in to apply
    // it.
    m_VisibleState = state;
    engine::Log::Info(engine::Format("[AdmobBanner] Change State: {0}", ToString(state)));
    if (!m_IsLoaded) return; // applied when the banner loads
    if (state == State::Visible)
        Show();
    else
        Hide();
}

void AdmobBanner::Show() {
    if (!m_BannerAd) return;
    m_BannerAd->Show();
    m_IsShowing = true;
}

void AdmobBanner::Hide() {
    if (!m_BannerAd) return;
    m_BannerAd->Hide();
    m_IsShowing = false;
}

void AdmobBanner::Destroy() {
    if (!m_BannerAd) return;
    m_BannerAd->OnAdLoaded.Remove(this, &AdmobBanner::HandleOnAdLoaded);
    m_BannerAd->OnAdFailedToLoad.Remove(this, &AdmobBanner::HandleOnAdFailedToLoad);
    m_BannerAd->Destroy();
    // Null makes later Show, Hide and Destroy calls return early.
    m_BannerAd = nullptr;
}

void AdmobBanner::OnDestroy() {
    Destroy();
}
