/*
 * Checks how AdmobController finds a placement: with no argument, by one alias, or by a list of
 * aliases, and how it comes into being from the settings at boot. The lookup tests build a
 * registry, step frames until all its placements have loaded, then make some of them unready and
 * compare the returned pointers. Fill rate and latency belong to the one StandInAds instance, so a
 * change to them reaches every placement. The last test boots a world of its own.
 */
#include "AdsTestSupport.h"

namespace adstest {
namespace {

class AdsRegistryTest : public AdsFixture {
  protected:
    // Makes a loaded placement lose its ad: no fill for its next request, which has ended when this returns.
    template <class T> static void Unload(T* placement) {
        ads::StandInAds::Instance().SetFillRate(0);
        placement->Request();
        Frames(2);
        // The rate goes back up only after the frames in which the request fails, so later
        // requests by other placements fill again.
        ads::StandInAds::Instance().SetFillRate(1);
    }
};

TEST_F(AdsRegistryTest, GetInterstitialSkipsOneThatHasNotLoaded) {
    AdmobController* registry = MakeRegistry({}, {"First", "Second"}, {});
    ASSERT_TRUE(StepUntil([&] { return AllLoaded(registry); }));
    // Interstitials are also held back by a cooldown on the local clock, so the clock is set
    // before a lookup that needs a ready one.
    Time::SetLocalClock(At(12, 1, 0));
    AdmobInterstitial* first = registry->m_Interstitials[0].Get();
    AdmobInterstitial* second = registry->m_Interstitials[1].Get();
    EXPECT_EQ(registry->GetInterstitial(), first);

    // The long latency keeps the new request pending: no frame runs before the lookups below, so
    // the first placement stays unloaded.
    ads::StandInAds::Instance().SetLatency(10);
    first->Request(); // loading again
    m_Log.Clear();
    EXPECT_EQ(registry->GetInterstitial(), second);
    // The log was cleared after the request, so this one line comes from the lookup passing over
    // the first placement; the second is ready and adds nothing.
    EXPECT_EQ(m_Log.Infos(), std::vector<std::string>{"[AdmobInterstitial] Interstitial is not loaded"});
    // By alias: found whether ready or not.
    EXPECT_EQ(registry->GetInterstitial("First"), first);
    EXPECT_EQ(registry->GetInterstitial(std::vector<std::string>{"First", "Second"}), second);
}

TEST_F(AdsRegistryTest, AliasLookups) {
    // Alias A is used by banners 0 and 2 with B between them, so registry order and alias order
    // give different answers.
    AdmobController* registry = MakeRegistry({"A", "B", "A"}, {}, {"A", "B"});
    ASSERT_TRUE(StepUntil([&] { return AllLoaded(registry); }));
    AdmobBanner* a1 = registry->m_Banners[0].Get();
    AdmobBanner* b = registry->m_Banners[1].Get();
    AdmobBanner* a2 = registry->m_Banners[2].Get();
    AdmobRewardedVideo* ra = registry->m_RewardedVideos[0].Get();
    AdmobRewardedVideo* rb = registry->m_RewardedVideos[1].Get();
    using Aliases = std::vector<std::string>;

    EXPECT_EQ(registry->GetBanner(Aliases{"A", "B"}), a1);
    // The order of the list decides, not that of the registry: B at index 1 wins over the first A
    // at index 0.
    EXPECT_EQ(registry->GetBanner(Aliases{"B", "A"}), b);
    EXPECT_EQ(registry->GetBanner(Aliases{}), nullptr);
    EXPECT_EQ(registry->GetBanner(Aliases{"a", "C"}), nullptr); // exact, case-sensitive
    EXPECT_EQ(registry->GetRewardedVideo(Aliases{"B", "A"}), rb);

    Unload(a1);
    ASSERT_FALSE(a1->IsReady());
    // Without an alias the first ready banner in registry order is returned, here index 1.
    EXPECT_EQ(registry->GetBanner(), b);
    EXPECT_EQ(registry->GetBanner(Aliases{"A", "B"}), a2); // the second A is ready
    EXPECT_EQ(registry->GetBanner("A"), a1);               // ready or not
    Unload(a2);
    // With both A banners unloaded the list falls through to B; a list of only A has nothing left
    // and gives null.
    EXPECT_EQ(registry->GetBanner(Aliases{"A", "B"}), b);
    EXPECT_EQ(registry->GetBanner(Aliases{"A"}), nullptr);
    EXPECT_EQ(registry->GetBanner("C"), nullptr);

    // No frame runs after this, so the video cannot be ready again during the lookups.
    ra->Show(); // used up until the next load
    EXPECT_EQ(registry->GetRewardedVideo(), rb);
    EXPECT_EQ(registry->GetRewardedVideo(Aliases{"A", "B"}), rb);
    EXPECT_EQ(registry->GetRewardedVideo("A"), ra);
}

TEST_F(AdsRegistryTest, CreateCopiesTheTemplateFromTheSettings) {
    WriteSettings(
        "AdmobController",
        {{"m_Banners",
          {{{"m_Alias", "Main"},
            {"m_AdUnitId", {{"m_Android", "own-banner"}, {"m_iOS", "own-banner-ios"}}},
            {"m_BannerPosition", "Top"},
            {"m_InitialState", "Hidden"}}}},
         {"m_Interstitials", {{{"m_Alias", "EndScreen"}, {"m_AdUnitId", {{"m_Android", "own-inter"}}}}}},
         {"m_RewardedVideos", {{{"m_Alias", "Bonus"}, {"m_AdUnitId", {{"m_Android", "own-reward"}}}}}}});
    // A world booted the way the runner does it.
    World::Shutdown();
    // The assets root, the scenes and the ads start-up must all be in place before Boot, which
    // creates the controller and opens scene 0.
    Resources::SetAssetsRoot(m_Dir);
    SceneManager::RegisterScene(0, [] { GameObject::Create("Menu"); });
    SceneManager::RegisterScene(1, [] { GameObject::Create("Game"); });
    RegisterAdsStartup();
    World::Boot(0);
    EventSystem::Install();

    AdmobController* registry = AdmobController::Instance();
    ASSERT_NE(registry, nullptr);
    EXPECT_TRUE(registry->gameObject()->SurvivesLoads());
    ASSERT_EQ(registry->m_Banners.size(), 1u);
    ASSERT_EQ(registry->m_Interstitials.size(), 1u);
    ASSERT_EQ(registry->m_RewardedVideos.size(), 1u);
    // The lists point into the copy, not the template.
    EXPECT_EQ(registry->m_Banners[0]->gameObject()->Parent(), registry->gameObject());
    EXPECT_EQ(registry->GetBanner("Main")->m_BannerPosition, AdPosition::Top);
    EXPECT_EQ(registry->GetBanner("Main")->m_InitialState, AdmobBanner::State::Hidden);

    ASSERT_TRUE(StepUntil([&] { return AllLoaded(registry); }));
    // Checked only once loaded, on the SDK's ad objects. The banner has an id for each platform,
    // and the Android one is used.
    EXPECT_EQ(registry->GetInterstitial("EndScreen")->Interstitial()->AdUnitId(), "own-inter");
    EXPECT_EQ(registry->GetRewardedVideo("Bonus")->RewardBasedVideo()->AdUnitId(), "own-reward");
    EXPECT_EQ(registry->GetBanner("Main")->BannerAd()->AdUnitId(), "own-banner");

    SceneManager::LoadScene(1);
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
    // The same pointer with its interstitial still loaded shows that the scene change neither
    // rebuilt the registry nor dropped its ads.
    EXPECT_EQ(AdmobController::Instance(), registry);
    EXPECT_TRUE(registry->GetInterstitial("EndScreen")->Interstitial()->IsLoaded());
    // The stand-in's placeholders are drawn above the new scene.
    EXPECT_EQ(World::RootObjects().back()->Name(), "AdsStandIn");
}

} // namespace
} // namespace adstest
