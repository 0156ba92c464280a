#include "services/ads/RewardedAd.h"

#include "services/ads/MobileAds.h"

namespace ads {

RewardedAd::~RewardedAd() = default;

std::shared_ptr<RewardedAd> RewardedAd::Create(const std::string& adUnitId) {
    std::shared_ptr<RewardedAd> ad(new RewardedAd(adUnitId));
    std::weak_ptr<RewardedAd> weak = ad;
    ad->m_Impl = MobileAds::Sdk().CreateRewarded(adUnitId, [weak](const AdCallback& cb) {
        MobileAds::RunOnMainThread([weak, cb] {
            if (auto self = weak.lock()) self->Handle(cb); // kept alive while its handlers run
        });
    });
    return ad;
}

void RewardedAd::LoadAd(const AdRequest& request) {
    if (m_Impl) m_Impl->Load(request);
}

void RewardedAd::Show() {
    if (!m_Impl || !m_Loaded) return;
    m_Loaded = false; // one show per load
    m_Impl->Show();
}

void RewardedAd::Destroy() {
    m_Destroyed = true;
    m_Loaded = false;
    m_Impl.reset();
}

void RewardedAd::Handle(const AdCallback& cb) {
    if (m_Destroyed) return;
    switch (cb.kind) {
    case AdCallback::Kind::Loaded:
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
        OnUserEarnedReward.Invoke(cb.reward);
        break;
    }
}

} // namespace ads
