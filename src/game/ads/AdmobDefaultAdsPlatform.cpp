/*
 * Copies the test ad unit ids of one platform out of a JSON object, one string per ad format.
 */
#include "AdmobDefaultAdsPlatform.h"

#include "AdsJson.h"

// Each read passes an empty string as its fallback and the asset name for error lines. The result
// is returned by value and keeps no link to the JSON.
AdmobDefaultAdsPlatform AdmobDefaultAdsPlatform::FromJson(const nlohmann::json& json,
                                                          const std::string& asset) {
    AdmobDefaultAdsPlatform p;
    p.m_Banner = adsjson::String(json, "m_Banner", "", asset);
    p.m_Interstitial = adsjson::String(json, "m_Interstitial", "", asset);
    p.m_InterstitialVideo = adsjson::String(json, "m_InterstitialVideo", "", asset);
    p.m_RewardedVideo = adsjson::String(json, "m_RewardedVideo", "", asset);
    p.m_NativeAdvanced = adsjson::String(json, "m_NativeAdvanced", "", asset);
    p.m_NativeAdvancedVideo = adsjson::String(json, "m_NativeAdvancedVideo", "", asset);
    return p;
}
