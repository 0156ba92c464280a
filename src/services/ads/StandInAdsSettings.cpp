/*
 * Turns the JSON settings into StandInAdsSettings, starting from the struct's defaults. Read
 * copies a value over its default if the key exists with a fitting type; FromJson then limits
 * ranges and collects the adapters. Values of the wrong type are passed over without an error.
 */
#include "services/ads/StandInAdsSettings.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <type_traits>

namespace ads {

namespace {
template <class T> void Read(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) out = it->get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) out = it->get<std::string>();
    } else {
        if (!it->is_number()) return;
        // Numbers go through double, so 3.7 for an integer field becomes 3.
        double v = it->get<double>();
        if (!std::isfinite(v)) return;
        if constexpr (std::is_integral_v<T>) {
            // Converting a double outside the int range would be undefined behaviour, so such
            // values keep the default.
            if (v < -2147483648.0 || v > 2147483647.0) return;
        }
        out = T(v);
    }
}
} // namespace

StandInAdsSettings StandInAdsSettings::FromJson(const nlohmann::json& json) {
    StandInAdsSettings s;
    if (!json.is_object()) return s;
    Read(json, "fillRate", s.fillRate);
    Read(json, "latency", s.latency);
    Read(json, "initLatency", s.initLatency);
    Read(json, "failMessage", s.failMessage);
    Read(json, "failCode", s.failCode);
    Read(json, "failDomain", s.failDomain);
    Read(json, "rewardDelay", s.rewardDelay);
    Read(json, "rewardedDuration", s.rewardedDuration);
    Read(json, "rewardType", s.rewardType);
    Read(json, "rewardAmount", s.rewardAmount);
    // Handled apart because Read refuses integers above 2147483647. The cast keeps the low 32
    // bits: 4294967297 gives 1; a negative or fractional seed keeps the default.
    if (auto it = json.find("seed"); it != json.end() && it->is_number_unsigned())
        s.seed = uint32_t(it->get<uint64_t>());
    Read(json, "deliverOnWorkerThread", s.deliverOnWorkerThread);
    Read(json, "bannerScale", s.bannerScale);
    s.fillRate = std::clamp(s.fillRate, 0.0, 1.0);
    s.latency = std::max(s.latency, 0.f);
    s.initLatency = std::max(s.initLatency, 0.f);
    s.rewardedDuration = std::max(s.rewardedDuration, 0.f);
    if (s.bannerScale <= 0) s.bannerScale = 3;
    if (auto it = json.find("adapters"); it != json.end() && it->is_array()) {
        for (const auto& a : *it) {
            if (!a.is_object()) continue;
            AdapterStatus status;
            Read(a, "className", status.className);
            Read(a, "latency", status.latency);
            Read(a, "description", status.description);
            // A missing state counts as ready; a string other than exactly Ready does not.
            std::string state = "Ready";
            Read(a, "state", state);
            status.state = state == "Ready" ? AdapterState::Ready : AdapterState::NotReady;
            s.adapters.push_back(std::move(status));
        }
    }
    return s;
}

} // namespace ads
