/*
 * Passes the wanted state to the registry's banner; without either it does nothing.
 */
#include "BannerBehaviour.h"

#include "AdmobController.h"

void BannerBehaviour::ChangeState(AdmobBanner::State state) {
    AdmobController* registry = AdmobController::Instance();
    if (!registry) return;
    if (AdmobBanner* banner = registry->GetBanner()) banner->ChangeState(state);
}
