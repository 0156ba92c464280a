/*
 * Builds a rewarded ad under shared ownership and attaches it to AdsSdk::CreateRewarded.
 */
#include "services/ads/RewardedAd.h"

namespace ads {

std::shared_ptr<RewardedAd> RewardedAd::Create(const std::string& adUnitId) {
    std::shared_ptr<RewardedAd> ad(new RewardedAd(adUnitId));
    Attach(ad, &AdsSdk::CreateRewarded);
    return ad;
}

} // namespace ads
