/*
 * Forwards configuration and initialisation to the SDK in use and brings the completion back
 * through RunOnMainThread, which the ad classes use for their callbacks too.
 */
#include "services/ads/MobileAds.h"

#include <mutex>

#include "engine/World.h"
#include "services/ads/StandInAds.h"

namespace ads {

namespace {
// A function-local static is built at first use, so the order in which source files initialise
// their globals does not matter.
std::shared_ptr<AdsSdk>& Current() {
    static std::shared_ptr<AdsSdk> sdk;
    return sdk;
}
} // namespace

void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
    Sdk().SetRequestConfiguration(configuration);
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    // Shared so that copying the lambdas below copies a pointer and not the caller's function with
    // its captures.
    auto done = std::make_shared<std::function<void(const InitializationStatus&)>>(std::move(onComplete));
    Sdk().Initialize([done](const InitializationStatus& status) {
        RunOnMainThread([done, status] {
            // An empty onComplete is allowed; calling an empty std::function would throw.
            if (*done) (*done)(status);
        });
    });
}

AdsSdk& MobileAds::Sdk() {
    if (!Current()) return StandInAds::Instance();
    return *Current();
}

void MobileAds::SetSdk(std::shared_ptr<AdsSdk> sdk) {
    Current() = std::move(sdk);
}

void MobileAds::RunOnMainThread(std::function<void()> fn) {
    engine::MainThreadQueue::Post(std::move(fn));
}

} // namespace ads
