/*
 * Checks the onboarding setting first, then shows the registry's interstitial; without a
 * GameConfig the onboarding check does not hold the ad back.
 */
#include "AdsHelper.h"

#include "AdmobConfig.h"
#include "AdmobController.h"
#include "data/GameConfig.h"

void AdsHelper::ShowInterstitial() {
    if (AdmobConfig::Instance()->NoInterstitialDuringOnboarding()) {
        const GameConfig* config = GameConfig::Instance();
        if (config && !config->HasFinishedOnboarding()) return;
    }
    AdmobController* registry = AdmobController::Instance();
    if (!registry) return;
    if (AdmobInterstitial* interstitial = registry->GetInterstitial()) interstitial->Show();
}
