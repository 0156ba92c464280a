#pragma once
// Ad settings (settings asset "AdmobConfig"): test ads and devices, the request configuration, and the
// interstitial cooldown. Loaded on first use and kept; a missing asset gives the defaults and is looked for
// again on the next call.
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "services/ads/AdTypes.h"

enum class MaxAdContentRatingTypes { G = 0, MA = 1, PG = 2, T = 3, Unspecified = 4 };

class AdmobConfig {
  public:
    static constexpr const char* c_AssetName = "AdmobConfig";

    bool m_UseTestAds = false;
    bool m_UseTestDevices = false;
    ads::TagForChildDirectedTreatment m_TagForChildren = ads::TagForChildDirectedTreatment::Unspecified;
    // Stored as a number; values outside the enumeration mean unspecified.
    MaxAdContentRatingTypes m_MaxAdContentRating = MaxAdContentRatingTypes::Unspecified;
    int m_InterstitialInterval = 20;
    bool m_ShareCooldownWithRewardedVideo = false;
    // A new player's first rounds stay free of interstitials (the shipped settings turn this on).
    bool m_NoInterstitialDuringOnboarding = false;

    // Never null.
    static const AdmobConfig* Instance();

    // Test ads are on when the asset says so or in a development build.
    bool UseTestAds() const;
    bool UseTestDevices() const { return m_UseTestDevices; }
    ads::TagForChildDirectedTreatment TagForChildren() const { return m_TagForChildren; }
    MaxAdContentRatingTypes MaxAdContentRating() const { return m_MaxAdContentRating; }
    int InterstitialInterval() const { return m_InterstitialInterval; }
    bool ShareCooldownWithRewardedVideo() const { return m_ShareCooldownWithRewardedVideo; }
    bool NoInterstitialDuringOnboarding() const { return m_NoInterstitialDuringOnboarding; }

    static std::unique_ptr<AdmobConfig> FromJson(const nlohmann::json& json);
    // Forgets the loaded asset (tests).
    static void Reset();

  private:
    static std::unique_ptr<AdmobConfig> s_Config;
};
