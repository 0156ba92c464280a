/*
 * Keeps the installed social SDK in one static slot, which Instance() fills with a LocalSocialSdk
 * when empty; a replacement starts with its own initialisation state.
 */
#include "services/social/SocialSdk.h"

#include "services/social/LocalSocialSdk.h"

namespace services {

namespace {
std::unique_ptr<SocialSdk>& Installed() {
    static std::unique_ptr<SocialSdk> sdk;
    return sdk;
}
} // namespace

SocialSdk& SocialSdk::Instance() {
    auto& sdk = Installed();
    if (!sdk) sdk = std::make_unique<LocalSocialSdk>();
    return *sdk;
}

void SocialSdk::SetInstance(std::unique_ptr<SocialSdk> sdk) {
    Installed() = std::move(sdk);
}

} // namespace services
