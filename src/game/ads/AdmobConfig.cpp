/*
 * Builds the ad settings from a JSON asset and keeps one shared copy in s_Config. Instance parses
 * the asset through FromJson while that copy is absent, and the getters then read plain fields.
 * Reset drops the copy, so a pointer taken from Instance before it must not be used afterwards.
 */
#include "AdmobConfig.h"

#include <nlohmann/json.hpp>

#include "AdsJson.h"
#include "engine/Log.h"
#include "engine/Resources.h"

std::unique_ptr<AdmobConfig> AdmobConfig::s_Config;

const AdmobConfig* AdmobConfig::Instance() {
    if (!s_Config)
        if (auto json = engine::Resources::LoadSettings(c_AssetName)) s_Config = FromJson(*json);
    if (s_Config) return s_Config.get();
    // The defaults are not stored in s_Config, so a pointer to them stays valid but does not pick
    // up an asset that loads later.
    static const AdmobConfig defaults;
    return &defaults;
}

bool AdmobConfig::UseTestAds() const {
    return m_UseTestAds || engine::Log::IsDevelopmentBuild();
}

std::unique_ptr<AdmobConfig> AdmobConfig::FromJson(const nlohmann::json& json) {
    auto c = std::make_unique<AdmobConfig>();
    const std::string asset = c_AssetName;
    c->m_UseTestAds = adsjson::Bool(json, "m_UseTestAds", false, asset);
    c->m_UseTestDevices = adsjson::Bool(json, "m_UseTestDevices", false, asset);
    c->m_TagForChildren = ads::TagForChildDirectedTreatment(
        adsjson::Enum(json, "m_TagForChildren", -1, {{"Unspecified", -1}, {"False", 0}, {"True", 1}}, asset));
    // The cast accepts integers without a named value, so the range is checked here: 1 stays True,
    // while 5 becomes Unspecified.
    if (int(c->m_TagForChildren) < -1 || int(c->m_TagForChildren) > 1)
        c->m_TagForChildren = ads::TagForChildDirectedTreatment::Unspecified;
    // No range check is needed: AdmobInitializer::GetMaxAdContentRating sends a value such as 9 to
    // its default case.
    c->m_MaxAdContentRating = MaxAdContentRatingTypes(
        adsjson::Enum(json, "m_MaxAdContentRating", 4,
                      {{"G", 0}, {"MA", 1}, {"PG", 2}, {"T", 3}, {"Unspecified", 4}}, asset));
    // Seconds, as AdmobInterstitial::IsReady compares them with differences between clock
    // readings.
    c->m_InterstitialInterval = adsjson::Int(json, "m_InterstitialInterval", 20, asset);
    c->m_ShareCooldownWithRewardedVideo =
        adsjson::Bool(json, "m_ShareCooldownWithRewardedVideo", false, asset);
    c->m_NoInterstitialDuringOnboarding = adsjson::Bool(json, "m_NoInterstitialDuringOnboarding", false, asset);
    return c;
}

void AdmobConfig::Reset() {
    s_Config.reset();
}
