/*
 * Creates the ad registry from a template and answers lookups over its three placement lists. The
 * public getters forward to three shared templates, so banners, interstitials and rewarded videos
 * follow the same search rules. Each search skips references that resolve to null and returns
 * nullptr when nothing matches, so callers must check the result.
 */
#include "AdmobController.h"

#include "engine/Resources.h"
#include "engine/World.h"

engine::Ref<AdmobController> AdmobController::s_Instance;

namespace {
// Stops at the first ready placement, so IsReady does not run on those after it.
template <class T> T* FirstReady(const std::vector<engine::Ref<T>>& list) {
    for (const auto& ref : list)
        if (T* p = ref.Get(); p && p->IsReady()) return p;
    return nullptr;
}

// Readiness is not tested here. When two placements share an alias, the later one is hidden as
// long as the earlier one exists.
template <class T> T* FirstWithAlias(const std::vector<engine::Ref<T>>& list, const std::string& alias) {
    for (const auto& ref : list)
        if (T* p = ref.Get(); p && p->Alias() == alias) return p;
    return nullptr;
}

template <class T>
T* FirstReadyWithAliases(const std::vector<engine::Ref<T>>& list, const std::vector<std::string>& aliases) {
    // Alias order outranks list order: with aliases {"b", "a"} and both placements ready, "b" wins
    // even if "a" is listed first. The alias is compared before IsReady, so interstitials with
    // other aliases do not log a reason.
    for (const auto& alias : aliases)
        for (const auto& ref : list)
            if (T* p = ref.Get(); p && p->Alias() == alias && p->IsReady()) return p;
    return nullptr;
}
} // namespace

AdmobController* AdmobController::Instance() {
    // Searches only while the stored reference is empty, then keeps what it found for later calls.
    if (!s_Instance) s_Instance = engine::FindObjectOfType<AdmobController>(true);
    return s_Instance.Get();
}

void AdmobController::Create() {
    engine::GameObject* source = engine::Resources::LoadTemplate(c_TemplateName);
    // Without a template or a copy, s_Instance is left as it was and Instance can still search.
    if (!source) return;
    engine::GameObject* copy = engine::Instantiate(source);
    if (!copy) return;
    s_Instance = copy->GetComponent<AdmobController>();
    copy->DontDestroyOnLoad();
}

AdmobBanner* AdmobController::GetBanner() const {
    return FirstReady(m_Banners);
}
AdmobBanner* AdmobController::GetBanner(const std::string& alias) const {
    return FirstWithAlias(m_Banners, alias);
}
AdmobBanner* AdmobController::GetBanner(const std::vector<std::string>& aliases) const {
    return FirstReadyWithAliases(m_Banners, aliases);
}

AdmobInterstitial* AdmobController::GetInterstitial() const {
    return FirstReady(m_Interstitials);
}
AdmobInterstitial* AdmobController::GetInterstitial(const std::string& alias) const {
    return FirstWithAlias(m_Interstitials, alias);
}
AdmobInterstitial* AdmobController::GetInterstitial(const std::vector<std::string>& aliases) const {
    return FirstReadyWithAliases(m_Interstitials, aliases);
}

AdmobRewardedVideo* AdmobController::GetRewardedVideo() const {
    return FirstReady(m_RewardedVideos);
}
AdmobRewardedVideo* AdmobController::GetRewardedVideo(const std::string& alias) const {
    return FirstWithAlias(m_RewardedVideos, alias);
}
AdmobRewardedVideo* AdmobController::GetRewardedVideo(const std::vector<std::string>& aliases) const {
    return FirstReadyWithAliases(m_RewardedVideos, aliases);
}

void AdmobController::RemapReferences(const engine::CloneMap& map) {
    for (auto& r : m_Banners)
        r.Remap(map);
    for (auto& r : m_Interstitials)
        r.Remap(map);
    for (auto& r : m_RewardedVideos)
        r.Remap(map);
}
