/*
 * Attach creates the SDK ad through a pointer to an AdsSdk member function, so one routine can
 * serve several kinds of ad, and the sink brings callbacks to Handle on the main thread. Handle
 * sets m_Loaded and Show clears it, so the working order is load, Loaded callback, show, then load
 * again.
 */
#include "services/ads/FullScreenAd.h"

#include "services/ads/MobileAds.h"

namespace ads {

FullScreenAd::~FullScreenAd() = default;

void FullScreenAd::Attach(const std::shared_ptr<FullScreenAd>& ad, SdkFactory create) {
    std::weak_ptr<FullScreenAd> weak = ad;
    ad->m_Impl = (MobileAds::Sdk().*create)(ad->m_AdUnitId, [weak](const AdCallback& cb) {
        MobileAds::RunOnMainThread([weak, cb] {
            if (auto self = weak.lock()) self->Handle(cb); // kept alive while its handlers run
        });
    });
}

void FullScreenAd::LoadAd(const AdRequest& request) {
    if (m_Impl) m_Impl->Load(request);
}

void FullScreenAd::Show() {
    // A Show that comes too early is dropped, not kept for when the load completes.
    if (!m_Impl || !m_Loaded) return;
    m_Loaded = false; // one show per load
    m_Impl->Show();
}

void FullScreenAd::Destroy() {
    m_Destroyed = true;
    m_Loaded = false;
    m_Impl.reset();
}

void FullScreenAd::Handle(const AdCallback& cb) {
    // Without this test a Loaded callback still queued when Destroy ran would mark the destroyed
    // ad as loaded.
    if (m_Destroyed) return;
    switch (cb.kind) {
    case AdCallback::Kind::Loaded:
        // Set before the event, so a handler of OnAdLoaded can call Show at once.
        m_Loaded = true;
        OnAdLoaded.Invoke();
        break;
    case AdCallback::Kind::FailedToLoad:
        OnAdFailedToLoad.Invoke(cb.hasArgs ? &cb.failure : nullptr);
        break;
    case AdCallback::Kind::Opening:
        OnAdOpening.Invoke();
        break;
    case AdCallback::Kind::Closed:
        OnAdClosed.Invoke();
        break;
    case AdCallback::Kind::EarnedReward:
        HandleEarnedReward(cb.reward);
        break;
    }
}

} // namespace ads
