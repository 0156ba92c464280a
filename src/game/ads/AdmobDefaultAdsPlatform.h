#pragma once
// The ad service's test ad unit ids of one platform.
#include <nlohmann/json_fwd.hpp>
#include <string>

class AdmobDefaultAdsPlatform {
  public:
    std::string m_Banner;
    std::string m_Interstitial;
    std::string m_InterstitialVideo;
    std::string m_RewardedVideo;
    std::string m_NativeAdvanced;
    std::string m_NativeAdvancedVideo;

    static AdmobDefaultAdsPlatform FromJson(const nlohmann::json& json, const std::string& asset);
};
