#include "AdsHelper.h"

#include "AdmobController.h"

void AdsHelper::ShowInterstitial() {
    AdmobController* registry = AdmobController::Instance();
    if (!registry) return;
    if (AdmobInterstitial* interstitial = registry->GetInterstitial()) interstitial->Show();
}
