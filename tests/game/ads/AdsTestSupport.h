#pragma once
// A booted world with two empty scenes, the UI event system, a fixed local clock, the ad settings written to
// a temporary assets folder, and the ads SDK stand-in answering at once (no latency, every load filled,
// rewards as the countdown ends, which takes no time).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "ads/AdmobConfig.h"
#include "ads/AdmobController.h"
#include "ads/AdmobInitializer.h"
#include "ads/AdsStartup.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "game/GameTestSupport.h"
#include "services/ads/StandInAds.h"

namespace adstest {

using namespace engine;

// Exact in binary, so local clock readings in the logs are exact too.
constexpr float c_Dt = 0.25f;

inline LocalDateTime At(int h, int m, int s, double fraction = 0) {
    return {2024, 5, 1, h, m, s, fraction};
}

inline nlohmann::json DefaultAdsJson() {
    auto platform = [](const std::string& p) {
        return nlohmann::json{{"m_Banner", "test-banner-" + p},
                              {"m_Interstitial", "test-interstitial-" + p},
                              {"m_InterstitialVideo", "test-interstitial-video-" + p},
                              {"m_RewardedVideo", "test-rewarded-" + p},
                              {"m_NativeAdvanced", "test-native-" + p},
                              {"m_NativeAdvancedVideo", "test-native-video-" + p}};
    };
    return {{"m_AndroidAds", platform("android")}, {"m_iOSAds", platform("ios")}};
}

inline nlohmann::json ConfigJson(int interval = 20, bool shareCooldown = false) {
    return {{"m_UseTestAds", false},
            {"m_UseTestDevices", false},
            {"m_TagForChildren", "Unspecified"},
            {"m_MaxAdContentRating", 4},
            {"m_InterstitialInterval", interval},
            {"m_ShareCooldownWithRewardedVideo", shareCooldown}};
}

class AdsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        gametest::ResetGameState();
        m_PreviousRoot = Resources::AssetsRoot();
        m_Dir = std::filesystem::temp_directory_path() / ("memodraw-ads-tests-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir / "settings");
        WriteSettings("AdmobDefaultAds", DefaultAdsJson());
        WriteSettings("AdmobTestDevices", {{"m_TestDevices",
                                            {{{"m_Alias", "Studio phone"}, {"m_DeviceID", "DEVICE-1"}},
                                             {{"m_Alias", "Tablet"}, {"m_DeviceID", "DEVICE-2"}}}}});
        WriteSettings("AdmobConfig", ConfigJson());
        Resources::SetAssetsRoot(m_Dir);
        Log::SetDevelopmentBuild(false);
        ResetAdsForTests();
        ads::StandInAds& standIn = ads::StandInAds::Instance();
        standIn.SetLatency(0);
        standIn.SetInitLatency(0);
        standIn.SetFillRate(1);
        standIn.SetRewardedDuration(0);
        standIn.SetRewardDelay(0);
        Time::SetLocalClock(At(12, 0, 0));
        SceneManager::RegisterScene(0, [] {});
        SceneManager::RegisterScene(1, [] {});
        World::Boot(0);
        EventSystem::Install();
    }

    void TearDown() override {
        ResetAdsForTests();
        gametest::ResetGameState();
        Log::SetDevelopmentBuild(false);
        Resources::SetAssetsRoot(m_PreviousRoot);
        std::filesystem::remove_all(m_Dir);
    }

    void WriteSettings(const std::string& name, const nlohmann::json& json) {
        std::ofstream(m_Dir / "settings" / (name + ".json")) << json.dump(2);
    }
    // New settings for the rest of the test (before anything has started).
    void UseConfig(const nlohmann::json& json) {
        WriteSettings("AdmobConfig", json);
        Resources::SetAssetsRoot(m_Dir); // forgets the cached settings
        AdmobConfig::Reset();
    }

    static void Frames(int n, float dt = c_Dt) {
        for (int i = 0; i < n; ++i)
            World::Frame(dt, {});
    }
    // Frames until pred holds, at most maxSeconds of game time.
    static bool StepUntil(const std::function<bool()>& pred, double maxSeconds = 30, float dt = c_Dt) {
        for (double t = 0; t <= maxSeconds; t += dt) {
            if (pred()) return true;
            World::Frame(dt, {});
        }
        return pred();
    }
    // Sets the local clock so that it reads `t` during the next frame of dt seconds.
    static void ClockDuringNextFrame(const LocalDateTime& t, float dt = c_Dt) {
        Time::SetLocalClock(LocalDateTime::FromSeconds(t.ToSeconds() - dt));
    }
    // A tap on the centre of the first active object with this name (down one frame, up the next).
    static bool Tap(const std::string& name, float dt = c_Dt) {
        GameObject* o = GameObject::Find(name);
        if (!o) return false;
        Vec2 p = o->WorldRect().center();
        World::Frame(dt, {true, p});
        World::Frame(dt, {false, p});
        return true;
    }

    // A registry shaped like the template, made in code, with placements of these aliases. Each placement's
    // own ad unit id is "<kind>-<alias>".
    static AdmobController* MakeRegistry(const std::vector<std::string>& banners,
                                         const std::vector<std::string>& interstitials,
                                         const std::vector<std::string>& rewarded) {
        auto* root = GameObject::Create("AdmobController");
        auto* registry = root->AddComponent<AdmobController>();
        root->AddComponent<AdmobInitializer>();
        for (const auto& a : banners) {
            auto* b = GameObject::Create("Banner " + a, root)->AddComponent<AdmobBanner>();
            b->m_Alias = a;
            b->m_AdUnitId = {"banner-" + a, "ios-banner-" + a};
            registry->m_Banners.emplace_back(b);
        }
        for (const auto& a : interstitials) {
            auto* i = GameObject::Create("Interstitial " + a, root)->AddComponent<AdmobInterstitial>();
            i->m_Alias = a;
            i->m_AdUnitId = {"interstitial-" + a, "ios-interstitial-" + a};
            registry->m_Interstitials.emplace_back(i);
        }
        for (const auto& a : rewarded) {
            auto* r = GameObject::Create("Rewarded " + a, root)->AddComponent<AdmobRewardedVideo>();
            r->m_Alias = a;
            r->m_AdUnitId = {"rewarded-" + a, "ios-rewarded-" + a};
            registry->m_RewardedVideos.emplace_back(r);
        }
        root->DontDestroyOnLoad();
        return registry;
    }

    // Every placement of the registry has finished its first load.
    static bool AllLoaded(const AdmobController* registry) {
        for (auto& b : registry->m_Banners)
            if (!b->IsLoaded()) return false;
        for (auto& i : registry->m_Interstitials)
            if (!i->Interstitial() || !i->Interstitial()->IsLoaded()) return false;
        for (auto& r : registry->m_RewardedVideos)
            if (!r->IsReady()) return false;
        return true;
    }

    static int Count(const LogCapture& log, const std::string& line) {
        int n = 0;
        for (const auto& l : log.Lines())
            n += l.text == line;
        return n;
    }

    LogCapture m_Log;
    std::filesystem::path m_Dir, m_PreviousRoot;
};

} // namespace adstest
