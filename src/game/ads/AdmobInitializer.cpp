/*
 * Configures the ads SDK from AdmobConfig and starts it. Start hands over the request
 * configuration and returns, and OnInitialize later sets s_IsInitialized. The StartUp routines of
 * the placements poll that flag before their first request.
 */
#include "AdmobInitializer.h"

#include "AdmobTestDevices.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "services/ads/MobileAds.h"

bool AdmobInitializer::s_IsInitialized = false;

// Translates the number stored in the settings into the SDK's own type. The default case also
// catches numbers without a name, such as 9, so a bad setting cannot reach the SDK as an invalid
// rating.
ads::MaxAdContentRating AdmobInitializer::GetMaxAdContentRating(MaxAdContentRatingTypes type) {
    switch (type) {
    case MaxAdContentRatingTypes::G:
        return ads::MaxAdContentRating::G;
    case MaxAdContentRatingTypes::MA:
        return ads::MaxAdContentRating::MA;
    case MaxAdContentRatingTypes::PG:
        return ads::MaxAdContentRating::PG;
    case MaxAdContentRatingTypes::T:
        return ads::MaxAdContentRating::T;
    default:
        return ads::MaxAdContentRating::Unspecified;
    }
}

void AdmobInitializer::Start() {
    // A later scene may hold another initializer; once the SDK has reported completion, its Start
    // does nothing.
    if (s_IsInitialized) return;
    const AdmobConfig* config = AdmobConfig::Instance();
    ads::RequestConfiguration request;
    request.tagForChildDirectedTreatment = config->TagForChildren();
    if (config->UseTestDevices()) {
        engine::Log::Info("AdmobInitializer.Start(): Using test devices...");
        request.testDeviceIds = AdmobTestDevices::TestDevices();
    }
    request.maxAdContentRating = GetMaxAdContentRating(config->MaxAdContentRating());
    // The configuration goes in before Initialize, so child treatment, rating and test devices are
    // set before a placement can request an ad.
    ads::MobileAds::SetRequestConfiguration(request);
    ads::MobileAds::Initialize(&AdmobInitializer::OnInitialize);
}

void AdmobInitializer::OnInitialize(const ads::InitializationStatus& status) {
    engine::Log::Info("Admob Init Callback");
    for (const auto& adapter : status.adapters)
        engine::Log::Info(engine::Format("{0} - {1} - {2}", adapter.className, ads::ToString(adapter.state),
                                         adapter.latency));
    // Set here and not in Start, because Initialize returning does not mean that the SDK is ready.
    s_IsInitialized = true;
}
