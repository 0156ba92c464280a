#include "AdsStartup.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "AdmobConfig.h"
#include "AdmobController.h"
#include "AdmobDefaultAds.h"
#include "AdmobInitializer.h"
#include "AdmobTestDevices.h"
#include "AdsJson.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "services/ads/MobileAds.h"
#include "services/ads/StandInAds.h"

namespace {

const char* c_PlacementsAsset = "AdmobController";

// The result is a reference into json or to the static empty array, so json must outlive the loop
// that walks it.
const nlohmann::json& ArrayOf(const nlohmann::json& json, const char* key) {
    static const nlohmann::json empty = nlohmann::json::array();
    if (!json.is_object() || !json.contains(key)) return empty;
    if (!json[key].is_array()) {
        adsjson::Report(c_PlacementsAsset, key, "must be an array");
        return empty;
    }
    return json[key];
}

AdmobPlatform AdUnitOf(const nlohmann::json& entry) {
    static const nlohmann::json none = nlohmann::json::object();
    const nlohmann::json& ids =
        entry.is_object() && entry.contains("m_AdUnitId") ? entry["m_AdUnitId"] : none;
    return AdmobPlatform::FromJson(ids, c_PlacementsAsset);
}

void BuildRegistry(engine::GameObject& root) {
    auto* registry = root.AddComponent<AdmobController>();
    root.AddComponent<AdmobInitializer>(); // starts the SDK once, early
    auto settings = engine::Resources::LoadSettings(c_PlacementsAsset);
    // A missing asset reads as an empty object, which gives a registry without placements. The
    // reference keeps the chosen value alive to the end of the function, as the loops below need.
    const nlohmann::json& json = settings ? *settings : nlohmann::json::object();
    const std::string asset = c_PlacementsAsset;

    for (const auto& e : ArrayOf(json, "m_Banners")) {
        auto* b = engine::GameObject::Create("Banner", &root)->AddComponent<AdmobBanner>();
        b->m_Alias = adsjson::String(e, "m_Alias", "", asset);
        b->gameObject()->SetName("Banner " + b->m_Alias);
        b->m_AdUnitId = AdUnitOf(e);
        b->m_BannerPosition = AdPosition(adsjson::Enum(e, "m_BannerPosition", int(AdPosition::Bottom),
                                                       {{"Top", 0},
                                                        {"Bottom", 1},
                                                        {"TopLeft", 2},
                                                        {"TopRight", 3},
                                                        {"BottomLeft", 4},
                                                        {"BottomRight", 5},
                                                        {"Center", 6}},
                                                       asset));
        // Any value other than 1 ends as Visible, so an unnamed number such as 7 does too.
        b->m_InitialState = adsjson::Enum(e, "m_InitialState", 0, {{"Visible", 0}, {"Hidden", 1}}, asset) == 1
                                ? AdmobBanner::State::Hidden
                                : AdmobBanner::State::Visible;
        b->m_TimeToTryAgain = adsjson::Float(e, "m_TimeToTryAgain", 5, asset);
        registry->m_Banners.emplace_back(b);
    }
    for (const auto& e : ArrayOf(json, "m_Interstitials")) {
        auto* i = engine::GameObject::Create("Interstitial", &root)->AddComponent<AdmobInterstitial>();
        i->m_Alias = adsjson::String(e, "m_Alias", "", asset);
        i->gameObject()->SetName("Interstitial " + i->m_Alias);
        i->m_AdUnitId = AdUnitOf(e);
        i->m_TimeToTryAgain = adsjson::Float(e, "m_TimeToTryAgain", 5, asset);
        i->m_SimulateAdsFailedToLoad = adsjson::Bool(e, "m_SimulateAdsFailedToLoad", false, asset);
        registry->m_Interstitials.emplace_back(i);
    }
    for (const auto& e : ArrayOf(json, "m_RewardedVideos")) {
        auto* r = engine::GameObject::Create("RewardedVideo", &root)->AddComponent<AdmobRewardedVideo>();
        r->m_Alias = adsjson::String(e, "m_Alias", "", asset);
        r->gameObject()->SetName("RewardedVideo " + r->m_Alias);
        r->m_AdUnitId = AdUnitOf(e);
        r->m_TimeToTryAgain = adsjson::Float(e, "m_TimeToTryAgain", 5, asset);
        r->m_SimulateAdsFailedToLoad = adsjson::Bool(e, "m_SimulateAdsFailedToLoad", false, asset);
        registry->m_RewardedVideos.emplace_back(r);
    }
}

// rfind with position 0 tests only the start of the name; one leading "--" is removed, so
// "--ads-fill" becomes "ads-fill".
std::string Strip(const std::string& name) {
    return name.rfind("--", 0) == 0 ? name.substr(2) : name;
}

bool ToDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod reports a range error through errno and does not clear it on success, so an old error
    // has to go first.
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    // The whole text has to be used up, so "0.5x" fails; "inf" and "nan" parse but fail the finite
    // test.
    return end && *end == 0 && errno == 0 && std::isfinite(out);
}

} // namespace

void RegisterAdmobControllerTemplate() {
    engine::Resources::RegisterTemplate(AdmobController::c_TemplateName, BuildRegistry);
}

void RegisterAdsStartup() {
    RegisterAdmobControllerTemplate();
    engine::SceneManager::RegisterStartupOperation([] {
        // The check runs when the operation does, not at registration, because the template may
        // have been dropped in between.
        if (!engine::Resources::LoadTemplate(AdmobController::c_TemplateName))
            RegisterAdmobControllerTemplate();
        AdmobController::Create();
    });
}

// Lets the caller tell an unknown name from a bad value, for both of which ParseAdsOption returns
// false; a name added there belongs here too.
bool IsAdsOption(const std::string& name) {
    const std::string n = Strip(name);
    return n == "ads-fill" || n == "ads-latency" || n == "ads-fail-message" || n == "ads-reward-delay" ||
           n == "ads-seed";
}

bool ParseAdsOption(const std::string& name, const std::string& value) {
    const std::string n = Strip(name);
    ads::StandInAds& standIn = ads::StandInAds::Instance();
    double v = 0;
    // The message is free text and may be empty, so it is handled before the value is parsed as a
    // number.
    if (n == "ads-fail-message") {
        standIn.SetFailMessage(value);
        return true;
    }
    if (!ToDouble(value, v)) return false;
    if (n == "ads-fill") {
        if (v < 0 || v > 1) return false;
        standIn.SetFillRate(v);
    } else if (n == "ads-latency") {
        if (v < 0 || v > 3600) return false;
        standIn.SetLatency(float(v));
    } else if (n == "ads-reward-delay") {
        if (v < -3600 || v > 3600) return false; // beyond a float otherwise
        standIn.SetRewardDelay(float(v));
    } else if (n == "ads-seed") {
        // Only whole numbers that fit uint32_t pass, so 1.5 is refused; a double holds each of
        // them exactly, and the cast loses nothing.
        if (v < 0 || v > 4294967295.0 || v != std::floor(v)) return false;
        standIn.SetSeed(uint32_t(v));
    } else {
        return false;
    }
    return true;
}

const char* AdsOptionsHelp() {
    return "  --ads-fill P           ads stand-in: share of ad loads that succeed, 0 to 1\n"
           "  --ads-latency SECONDS  ads stand-in: time from an ad load to its result\n"
           "  --ads-fail-message TEXT  ads stand-in: error message of failed loads\n"
           "  --ads-reward-delay SECONDS  ads stand-in: reward 0 before the close, > 0 after it, < 0 never\n"
           "  --ads-seed N           ads stand-in: seed of the fill decisions\n";
}

void ResetAdsForTests() {
    AdmobConfig::Reset();
    AdmobDefaultAds::Reset();
    AdmobTestDevices::Reset();
    AdmobInitializer::Reset();
    AdmobInterstitial::ResetStatics();
    AdmobRewardedVideo::ResetStatics();
    AdmobController::ResetStatics();
    ads::MobileAds::SetSdk(nullptr);
    ads::StandInAds::Instance().Reset();
}
