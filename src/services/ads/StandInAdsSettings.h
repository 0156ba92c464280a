#pragma once
// How the ads SDK stand-in behaves: the share of loads that succeed, how long loads and the start-up take,
// the error it reports, and when a rewarded ad reports the reward. Read from the settings asset "AdsStandIn";
// the runner's --ads-* options override single values.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "services/ads/AdTypes.h"

namespace ads {

struct StandInAdsSettings {
    static constexpr const char* c_AssetName = "AdsStandIn";

    double fillRate = 1.0;     // share of loads that succeed, 0 to 1
    float latency = 0.5f;      // seconds of game time from a load to its result
    float initLatency = 0.25f; // seconds of game time from Initialize to its callback
    std::string failMessage = "No fill.";
    int failCode = 3;
    std::string failDomain = "com.google.android.gms.ads";
    // When a rewarded ad that was watched to the end reports the reward: 0 as the countdown ends (before the
    // close), a positive number that many seconds after the close, a negative number never.
    float rewardDelay = 0;
    float rewardedDuration = 5; // countdown of the rewarded placeholder, seconds
    std::string rewardType = "Reward";
    double rewardAmount = 1;
    uint32_t seed = 1; // the fill decisions are a fixed sequence for one seed
    // Deliver every callback from a worker thread, as some SDKs do (native builds only).
    bool deliverOnWorkerThread = false;
    // Canvas units per banner point: the 320 x 50 banner keeps the share of the screen it has on a phone.
    float bannerScale = 3;
    std::vector<AdapterStatus> adapters;

    // Missing or mistyped values keep their defaults.
    static StandInAdsSettings FromJson(const nlohmann::json& json);
};

} // namespace ads
