/*
 * Keeps the installed analytics SDK in one function-local static slot, which Instance() fills with
 * a LocalAnalyticsSdk whenever it finds it empty.
 */
#include "services/analytics/AnalyticsSdk.h"

#include "services/analytics/LocalAnalyticsSdk.h"

namespace services {

namespace {
std::unique_ptr<AnalyticsSdk>& Installed() {
    static std::unique_ptr<AnalyticsSdk> sdk;
    return sdk;
}
} // namespace

AnalyticsSdk& AnalyticsSdk::Instance() {
    auto& sdk = Installed();
    if (!sdk) sdk = std::make_unique<LocalAnalyticsSdk>();
    return *sdk;
}

void AnalyticsSdk::SetInstance(std::unique_ptr<AnalyticsSdk> sdk) {
    // The previous SDK is destroyed here, so references taken from Instance() earlier must not be
    // used afterwards.
    Installed() = std::move(sdk);
}

} // namespace services
