#pragma once
// The ad registry: every placement, kept for the life of the process, found by readiness or by alias. List
// order is the search order of every lookup; aliases are compared exactly, case included.
#include <string>
#include <vector>

#include "AdmobBanner.h"
#include "AdmobInterstitial.h"
#include "AdmobRewardedVideo.h"
#include "engine/Object.h"

class AdmobController : public engine::ComponentT<AdmobController> {
  public:
    static constexpr const char* c_TemplateName = "AdmobController";

    std::vector<engine::Ref<AdmobBanner>> m_Banners;
    std::vector<engine::Ref<AdmobInterstitial>> m_Interstitials;
    std::vector<engine::Ref<AdmobRewardedVideo>> m_RewardedVideos;

    // The registry made by Create (or, failing that, the first one found); nullptr when there is none.
    static AdmobController* Instance();
    // Once per launch, after the first scene has loaded: copies the template "AdmobController" and keeps the
    // copy across scene loads.
    static void Create();

    // First ready banner (a view that has loaded).
    AdmobBanner* GetBanner() const;
    // First banner with this alias, ready or not.
    AdmobBanner* GetBanner(const std::string& alias) const;
    // For each alias in order, the first ready banner with it.
    AdmobBanner* GetBanner(const std::vector<std::string>& aliases) const;

    // First interstitial whose IsReady holds (each one rejected logs why).
    AdmobInterstitial* GetInterstitial() const;
    AdmobInterstitial* GetInterstitial(const std::string& alias) const;
    AdmobInterstitial* GetInterstitial(const std::vector<std::string>& aliases) const;

    AdmobRewardedVideo* GetRewardedVideo() const;
    AdmobRewardedVideo* GetRewardedVideo(const std::string& alias) const;
    AdmobRewardedVideo* GetRewardedVideo(const std::vector<std::string>& aliases) const;

    void RemapReferences(const engine::CloneMap& map) override;

    // Forgets the registry (tests).
    static void ResetStatics() { s_Instance.Reset(); }

  private:
    static engine::Ref<AdmobController> s_Instance;
};
