#pragma once
// The ad service's test ad unit ids (settings asset "AdmobDefaultAds"), used by the placements when test
// ads are on. Loaded on first use and kept; a missing asset gives empty ids and is looked for again.
#include <memory>

#include "AdmobDefaultAdsPlatform.h"

class AdmobDefaultAds {
  public:
    static constexpr const char* c_AssetName = "AdmobDefaultAds";

    AdmobDefaultAdsPlatform m_AndroidAds;
    AdmobDefaultAdsPlatform m_iOSAds;

    // Never null.
    static const AdmobDefaultAds* Instance();
    // The Android test ids.
    static const std::string& Banner() { return Instance()->m_AndroidAds.m_Banner; }
    static const std::string& Interstitial() { return Instance()->m_AndroidAds.m_Interstitial; }
    static const std::string& RewardedVideo() { return Instance()->m_AndroidAds.m_RewardedVideo; }

    static std::unique_ptr<AdmobDefaultAds> FromJson(const nlohmann::json& json);
    // Forgets the loaded asset (tests).
    static void Reset();

  private:
    static std::unique_ptr<AdmobDefaultAds> _instance;
};
