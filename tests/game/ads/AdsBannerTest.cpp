#include "AdsTestSupport.h"
#include "ads/BannerBehaviour.h"

namespace adstest {
namespace {

class AdsBannerTest : public AdsFixture {
  protected:
    AdmobBanner* MakeBanner(AdmobBanner::State initial) {
        m_Registry = MakeRegistry({"Main"}, {}, {});
        AdmobBanner* banner = m_Registry->m_Banners[0].Get();
        // Written before the test steps any frame, so the state is in place when the load ends and
        // applies it.
        banner->m_InitialState = initial;
        return banner;
    }
    // The placeholder is shown on screen.
    static bool PlaceholderShown() {
        auto views = ads::StandInAds::Instance().BannerObjects();
        // Exactly one view has to exist, so a view left over from an earlier load makes this false
        // too.
        return views.size() == 1 && views[0]->ActiveInHierarchy();
    }

    AdmobController* m_Registry = nullptr;
};

TEST_F(AdsBannerTest, InitialStateIsAppliedAtLoad) {
    for (auto initial : {AdmobBanner::State::Visible, AdmobBanner::State::Hidden}) {
        SCOPED_TRACE(AdmobBanner::ToString(initial));
        // The framework runs SetUp and TearDown only around the whole test, so each pass closes
        // the previous setup and opens its own; the last one is closed by the framework.
        TearDown();
        SetUp();
        AdmobBanner* banner = MakeBanner(initial);
        ASSERT_TRUE(StepUntil([&] { return banner->IsLoaded(); }));
        const bool visible = initial == AdmobBanner::State::Visible;
        EXPECT_EQ(banner->IsShowing(), visible);
        EXPECT_EQ(PlaceholderShown(), visible);
        // The state change is the last info line, for Hidden as well as Visible: the initial state
        // goes through the same logged change as a later one.
        EXPECT_EQ(m_Log.Infos().back(),
                  std::string("[AdmobBanner] Change State: ") + AdmobBanner::ToString(initial));
    }
}

TEST_F(AdsBannerTest, StateSetWhileLoadingIsAppliedAtLoad) {
    // The latency leaves a window in which the view exists but its load has not ended; the state
    // is changed inside it.
    ads::StandInAds::Instance().SetLatency(2);
    AdmobBanner* banner = MakeBanner(AdmobBanner::State::Visible);
    ASSERT_TRUE(StepUntil([&] { return banner->BannerAd() != nullptr; }));
    banner->ChangeState(AdmobBanner::State::Hidden);
    // The change is logged at once, although it can only take effect when the load ends.
    EXPECT_TRUE(m_Log.Contains("[AdmobBanner] Change State: Hidden"));
    EXPECT_FALSE(banner->IsLoaded());
    ASSERT_TRUE(StepUntil([&] { return banner->IsLoaded(); }));
    EXPECT_EQ(banner->VisibleState(), AdmobBanner::State::Hidden);
    EXPECT_FALSE(banner->IsShowing());
    EXPECT_FALSE(PlaceholderShown());
}

TEST_F(AdsBannerTest, RetryResetsTheStateSetWhileLoading) {
    ads::StandInAds::Instance().SetLatency(1);
    ads::StandInAds::Instance().SetFillRate(0);
    AdmobBanner* banner = MakeBanner(AdmobBanner::State::Visible);
    // The limit of 5 below has to cover the first load's latency of 1 and this wait of 2 before
    // the retry.
    banner->m_TimeToTryAgain = 2;
    ASSERT_TRUE(StepUntil([&] { return banner->BannerAd() != nullptr; }));
    // Kept to tell the retry's view from the failed one, and to see at the end that the old view
    // was destroyed and not left beside the new.
    auto firstView = banner->BannerAd();
    banner->ChangeState(AdmobBanner::State::Hidden);
    ads::StandInAds::Instance().SetFillRate(1); // the first load has already been decided: it fails
    ASSERT_TRUE(StepUntil([&] { return banner->BannerAd() != firstView; }, 5));
    // The retry starts again from m_InitialState, so the Hidden asked for during the failed load
    // is forgotten.
    EXPECT_EQ(banner->VisibleState(), AdmobBanner::State::Visible);
    ASSERT_TRUE(StepUntil([&] { return banner->IsLoaded(); }));
    EXPECT_TRUE(banner->IsShowing());
    EXPECT_TRUE(PlaceholderShown());
    EXPECT_TRUE(firstView->IsDestroyed());
}

TEST_F(AdsBannerTest, IsShowingIsFalseWhileNotLoaded) {
    ads::StandInAds::Instance().SetFillRate(0);
    AdmobBanner* banner = MakeBanner(AdmobBanner::State::Visible);
    ASSERT_TRUE(StepUntil([&] { return banner->BannerAd() != nullptr; }));
    banner->Show(); // a show call with a view, but nothing loaded
    EXPECT_FALSE(banner->IsShowing());
    EXPECT_FALSE(banner->IsReady());
    Frames(4);
    EXPECT_FALSE(banner->IsShowing());
    EXPECT_FALSE(PlaceholderShown());

    // Loaded, then a failed reload: not showing, although the last call was a show.
    ads::StandInAds::Instance().SetFillRate(1);
    // No request is made here: the placement's own retry fetches the ad once there is fill.
    ASSERT_TRUE(StepUntil([&] { return banner->IsShowing(); }));
    ads::StandInAds::Instance().SetFillRate(0);
    banner->Request();
    ASSERT_TRUE(StepUntil([&] { return !banner->IsLoaded(); }));
    EXPECT_FALSE(banner->IsShowing());
}

TEST_F(AdsBannerTest, ShowHideAndDestroy) {
    AdmobBanner* banner = MakeBanner(AdmobBanner::State::Visible);
    ASSERT_TRUE(StepUntil([&] { return banner->IsShowing(); }));
    banner->Hide();
    EXPECT_FALSE(PlaceholderShown());
    EXPECT_EQ(banner->VisibleState(), AdmobBanner::State::Visible); // left alone
    banner->Show();
    EXPECT_TRUE(PlaceholderShown());
    banner->Destroy();
    // After Destroy, IsLoaded still tells of the last load while IsReady is false, so only IsReady
    // says whether there is a view to show.
    EXPECT_EQ(banner->BannerAd(), nullptr);
    EXPECT_TRUE(banner->IsLoaded());
    EXPECT_FALSE(banner->IsReady());
    Frames(1);
    EXPECT_TRUE(ads::StandInAds::Instance().BannerObjects().empty());
    banner->Show(); // without a view: nothing
    banner->Hide();
}

TEST_F(AdsBannerTest, BannerBehaviourSetsTheSceneVisibility) {
    // Before any banner is ready it changes nothing.
    ads::StandInAds::Instance().SetLatency(3);
    AdmobBanner* banner = MakeBanner(AdmobBanner::State::Visible);
    // With a latency of 3 the banner is still loading when this behaviour runs, so it finds
    // nothing ready to change.
    GameObject::Create("Round")->AddComponent<BannerBehaviour>()->m_NewState = AdmobBanner::State::Hidden;
    Frames(2);
    EXPECT_FALSE(m_Log.Contains("[AdmobBanner] Change State: Hidden"));
    // The banner shows at load, which proves the early Hidden was neither applied nor kept for
    // later.
    ASSERT_TRUE(StepUntil([&] { return banner->IsShowing(); }));

    // Once ready, a scene's behaviour hides it, and the next scene's shows it again.
    SceneManager::RegisterScene(1, [] {
        GameObject::Create("Round")->AddComponent<BannerBehaviour>()->m_NewState = AdmobBanner::State::Hidden;
    });
    SceneManager::RegisterScene(0, [] {
        GameObject::Create("Menu")->AddComponent<BannerBehaviour>()->m_NewState = AdmobBanner::State::Visible;
    });
    // The same banner pointer is used after both scene loads, so the registry has to outlive a
    // scene change.
    SceneManager::LoadScene(1);
    Frames(2);
    EXPECT_FALSE(banner->IsShowing());
    EXPECT_FALSE(PlaceholderShown());
    SceneManager::LoadScene(0);
    Frames(2);
    EXPECT_TRUE(banner->IsShowing());
    EXPECT_TRUE(PlaceholderShown());
}

} // namespace
} // namespace adstest
