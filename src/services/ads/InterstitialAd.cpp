/*
 * Builds the ad first and attaches the SDK's ad second, because Attach needs a shared_ptr from
 * which to take its weak one.
 */
#include "services/ads/InterstitialAd.h"

namespace ads {

std::shared_ptr<InterstitialAd> InterstitialAd::Create(const std::string& adUnitId) {
    std::shared_ptr<InterstitialAd> ad(new InterstitialAd(adUnitId));
    Attach(ad, &AdsSdk::CreateInterstitial);
    return ad;
}

} // namespace ads
