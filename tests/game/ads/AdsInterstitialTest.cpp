#include "AdsTestSupport.h"
#include "ads/AdsHelper.h"
#include "ads/InterstitialButton.h"

namespace adstest {
namespace {

class AdsInterstitialTest : public AdsFixture {
  protected:
    // One interstitial (and, when asked, one rewarded video), loaded.
    AdmobInterstitial* LoadedInterstitial(bool withRewarded = false) {
        m_Registry = MakeRegistry(
            {}, {"End"}, withRewarded ? std::vector<std::string>{"Coins"} : std::vector<std::string>{});
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(StepUntil([&] { return AllLoaded(m_Registry); }));
        return m_Registry->m_Interstitials[0].Get();
    }
    // Shows it and closes it with the clock reading `closedAt` when the close is handled.
    void ShowAndClose(AdmobInterstitial* ad, const LocalDateTime& closedAt) {
        ad->Show();
        ASSERT_TRUE(StepUntil([] { return ads::StandInAds::Instance().IsShowingFullScreen(); }));
        // A frame moves the clock itself, so the close time is arranged for that frame; a time set
        // now would have moved on before the close is handled.
        ClockDuringNextFrame(closedAt);
        ads::StandInAds::Instance().CloseFullScreen();
        Frames(1); // the close is handled in this frame
    }

    AdmobController* m_Registry = nullptr;
};

TEST_F(AdsInterstitialTest, NotReadyDuringTheFirstIntervalAfterStartUp) {
    AdmobInterstitial* ad = LoadedInterstitial();
    // It started in the first frame, at 12:00:00.25.
    EXPECT_EQ(AdmobInterstitial::LastTimeShow().ToSeconds(), At(12, 0, 0, 0.25).ToSeconds());
    // False, because the placement first asks while the SDK is still starting; it loads once the
    // SDK is up.
    EXPECT_TRUE(m_Log.Contains("[AdmobInterstitial] Is Admob Initialized? False"));
    EXPECT_TRUE(m_Log.Contains("[AdmobInterstitial] Ad successfully loaded"));

    // Ten seconds after the start at 12:00:00.25, which the log line gives as elapsed time over
    // interval, 10/20.
    Time::SetLocalClock(At(12, 0, 10, 0.25));
    m_Log.Clear();
    EXPECT_FALSE(ad->IsReady());
    EXPECT_EQ(m_Log.Infos(),
              std::vector<std::string>{"[AdmobInterstitial] Interstitial is on cooldown (10/20)"});

    // Only 19.75 seconds have passed, so the ad is still held back.
    Time::SetLocalClock(At(12, 0, 20));
    EXPECT_FALSE(ad->IsReady());
    Time::SetLocalClock(At(12, 0, 20, 0.25)); // equal to the interval counts as passed
    m_Log.Clear();
    EXPECT_TRUE(ad->IsReady());
    EXPECT_TRUE(m_Log.Lines().empty());
}

TEST_F(AdsInterstitialTest, IntervalRunsFromTheClose) {
    // Starting a minute early lets the start-up cooldown run out well before 12:00:10, so only the
    // close can hold the ad back later.
    Time::SetLocalClock(At(11, 59, 0));
    AdmobInterstitial* ad = LoadedInterstitial();
    Time::SetLocalClock(At(12, 0, 10));
    ASSERT_TRUE(ad->IsReady());
    ShowAndClose(ad, At(12, 0, 15)); // shown at 12:00:10, closed at 12:00:15
    EXPECT_EQ(AdmobInterstitial::LastTimeShow().ToString(), "2024-05-01T12:00:15");
    // The next ad has to be loaded first, or IsReady would be false for want of an ad and not
    // because of the cooldown.
    ASSERT_TRUE(StepUntil([&] { return ad->Interstitial() && ad->Interstitial()->IsLoaded(); }));

    // 19.75 seconds after the close but 24.75 after the show: an interval counted from the show
    // would already be over.
    Time::SetLocalClock(At(12, 0, 34, 0.75));
    m_Log.Clear();
    EXPECT_FALSE(ad->IsReady());
    EXPECT_TRUE(m_Log.Contains("[AdmobInterstitial] Interstitial is on cooldown (19.75/20)"));
    Time::SetLocalClock(At(12, 0, 35));
    EXPECT_TRUE(ad->IsReady());
}

TEST_F(AdsInterstitialTest, MovingTheClockBackKeepsTheCooldown) {
    AdmobInterstitial* ad = LoadedInterstitial();
    Time::SetLocalClock(At(12, 0, 30));
    ASSERT_TRUE(ad->IsReady());
    ShowAndClose(ad, At(12, 0, 30));
    ASSERT_TRUE(StepUntil([&] { return ad->Interstitial() && ad->Interstitial()->IsLoaded(); }));

    // The difference keeps its sign: 11:00:00 less 12:00:30 is -3630 seconds, which is below 20
    // and so counts as on cooldown.
    Time::SetLocalClock(At(11, 0, 0)); // an hour back: far below the close time
    m_Log.Clear();
    EXPECT_FALSE(ad->IsReady());
    EXPECT_TRUE(m_Log.Contains("[AdmobInterstitial] Interstitial is on cooldown (-3630/20)"));
    // The stored close time did not move with the clock, so the wait still ends at 12:00:50.
    Time::SetLocalClock(At(12, 0, 49, 0.75));
    EXPECT_FALSE(ad->IsReady());
    Time::SetLocalClock(At(12, 0, 50));
    EXPECT_TRUE(ad->IsReady());
}

TEST_F(AdsInterstitialTest, SharedCooldownWithRewardedVideos) {
    struct Case {
        bool share;
        LocalDateTime checkAt;
        bool ready;
        std::vector<std::string> lines;
    };
    // The rewarded video closes at 12:01:00; the interstitial's own cooldown ran out at 12:00:20.25.
    const std::vector<Case> cases = {
        {true,
         At(12, 1, 10),
         false,
         {"[AdmobInterstitial] Interstitial is on cooldown with Rewarded Video (10/20)"}},
        {true, At(12, 1, 20), true, {}},
        {false, At(12, 1, 10), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "share " << c.share << " at " << c.checkAt.ToString());
        TearDown();
        SetUp();
        UseConfig(ConfigJson(20, c.share));
        AdmobInterstitial* ad = LoadedInterstitial(true);
        AdmobRewardedVideo* video = m_Registry->m_RewardedVideos[0].Get();
        // Just before the minute, so that the video opens ahead of the close time arranged below.
        Time::SetLocalClock(At(12, 0, 59, 0.75));
        video->Show();
        ASSERT_TRUE(StepUntil([] { return ads::StandInAds::Instance().IsShowingFullScreen(); }));
        ClockDuringNextFrame(At(12, 1, 0));
        ads::StandInAds::Instance().CloseFullScreen();
        Frames(1);
        // The cases count from this moment: 12:01:10 is 10 seconds later and 12:01:20 is 20, which
        // is enough. If the close had been stored at another time, their results would mean
        // nothing.
        ASSERT_EQ(AdmobRewardedVideo::LastTimeShow().ToString(), "2024-05-01T12:01:00");

        Time::SetLocalClock(c.checkAt);
        m_Log.Clear();
        EXPECT_EQ(ad->IsReady(), c.ready);
        // The whole log is compared, so the interstitial's own cooldown must not be reported as
        // well; by then it is long over.
        EXPECT_EQ(m_Log.Infos(), c.lines);
    }
}

TEST_F(AdsInterstitialTest, BothCooldownLinesWhenBothApply) {
    UseConfig(ConfigJson(20, true));
    AdmobInterstitial* ad = LoadedInterstitial(true);
    // Both placements started at 12:00:00.25.
    Time::SetLocalClock(At(12, 0, 10, 0.25));
    m_Log.Clear();
    // Neither ad has been shown: starting a placement begins its cooldown, for the rewarded video
    // too. The first cooldown found does not end the check, so both are logged, the interstitial's
    // own first.
    EXPECT_FALSE(ad->IsReady());
    EXPECT_EQ(m_Log.Infos(),
              (std::vector<std::string>{
                  "[AdmobInterstitial] Interstitial is on cooldown (10/20)",
                  "[AdmobInterstitial] Interstitial is on cooldown with Rewarded Video (10/20)"}));
}

TEST_F(AdsInterstitialTest, FailedLoadsAreRetriedWithoutLimit) {
    ads::StandInAds::Instance().SetFillRate(0);
    ads::StandInAds::Instance().SetFailMessage("Nothing to show");
    m_Registry = MakeRegistry({}, {"End"}, {});
    AdmobInterstitial* ad = m_Registry->m_Interstitials[0].Get();
    // Turns two minutes into a number of frames of c_Dt seconds.
    Frames(int(120 / c_Dt)); // two minutes without fill
    // About one attempt per m_TimeToTryAgain plus up to a second of polling.
    const int failures = Count(m_Log, "[AdmobInterstitial] Ad failed to load: Nothing to show");
    // Eighteen failures in 120 seconds allow each attempt about 6.6 seconds.
    EXPECT_GE(failures, 18);
    const int requests = Count(m_Log, "[AdmobInterstitial] Request()");
    // Every request ends in a failure, except that the last one may still be loading when the two
    // minutes are up.
    EXPECT_TRUE(requests == failures || requests == failures + 1) << requests << " requests";

    ads::StandInAds::Instance().SetFillRate(1);
    ASSERT_TRUE(StepUntil([&] { return ad->Interstitial() && ad->Interstitial()->IsLoaded(); }, 10));
    EXPECT_TRUE(ad->HasFinishedLoading());
    // A success clears the failure left by the earlier attempts.
    EXPECT_FALSE(ad->HasFailedToLoad());
    EXPECT_TRUE(m_Log.Contains("[AdmobInterstitial] Ad successfully loaded"));
}

TEST_F(AdsInterstitialTest, RequestBeforeInitialisationRetriesLater) {
    m_Registry = MakeRegistry({}, {"End"}, {});
    AdmobInterstitial* ad = m_Registry->m_Interstitials[0].Get();
    ad->Request(); // before the SDK has started
    EXPECT_EQ(m_Log.Errors(),
              std::vector<std::string>{"Admob is not initialized. Please add AdmobInitializer to "
                                       "scene before calling AdmobInterstitial.Request()"});
    // The refused request leaves no ad object behind. The wait below makes no further call, so the
    // placement has to ask again by itself once the SDK is up.
    EXPECT_EQ(ad->Interstitial(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return ad->Interstitial() && ad->Interstitial()->IsLoaded(); }));
}

TEST_F(AdsInterstitialTest, NotReadyLinesAndShowingWithoutAReadyAd) {
    m_Registry = MakeRegistry({}, {"End"}, {});
    AdmobInterstitial* ad = m_Registry->m_Interstitials[0].Get();
    // No frame has run yet, so nothing has been requested.
    EXPECT_FALSE(ad->IsReady());
    EXPECT_TRUE(m_Log.Contains("[AdmobInterstitial] Interstitial is null"));

    // Gives a stretch in which the ad object exists but is not loaded.
    ads::StandInAds::Instance().SetLatency(2);
    ASSERT_TRUE(StepUntil([&] { return ad->Interstitial() != nullptr; }));
    // Far past the cooldown, so that the missing load is the only reason left to log.
    Time::SetLocalClock(At(12, 5, 0));
    m_Log.Clear();
    // Show asks for readiness itself: the info line comes from that check, and the error follows
    // because the ad is not shown.
    ad->Show();
    EXPECT_EQ(m_Log.Infos(), std::vector<std::string>{"[AdmobInterstitial] Interstitial is not loaded"});
    EXPECT_EQ(m_Log.Errors(),
              std::vector<std::string>{
                  "Ad not ready yet. Please call AdmobInterstitial.IsReady before calling Show() method."});
    // Gives a wrongly started show a frame in which to appear.
    Frames(1);
    EXPECT_FALSE(ads::StandInAds::Instance().IsShowingFullScreen());
}

TEST_F(AdsInterstitialTest, ShowWithOnCloseAndOpeningNotifications) {
    AdmobInterstitial* ad = LoadedInterstitial();
    Time::SetLocalClock(At(12, 1, 0));
    std::vector<std::string> calls;
    // Opening is listened to separately, while the callback given to Show is for the close alone.
    ad->OnAdOpening().Add([&] { calls.push_back("opening"); });
    ad->Show([&] { calls.push_back("closed"); });
    EXPECT_TRUE(m_Log.Contains("[AdmobInterstitial] Show()"));
    Frames(1);
    // The ad is open after one frame, and the close callback must not have run yet.
    EXPECT_EQ(calls, std::vector<std::string>{"opening"});
    ads::StandInAds::Instance().CloseFullScreen();
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"opening", "closed"}));
    // Emptied after the close; the placement loads its next ad at once.
    EXPECT_EQ(ad->OnAdClosed().Count(), 0);
    EXPECT_NE(ad->Interstitial(), nullptr);
}

TEST_F(AdsInterstitialTest, AdsHelperShowsOnlyAReadyInterstitial) {
    AdsHelper::ShowInterstitial(); // no registry yet: nothing, no error
    EXPECT_TRUE(m_Log.Errors().empty());

    AdmobInterstitial* ad = LoadedInterstitial();
    // The helper asks for readiness first, so a cooldown passes without the error that a direct
    // Show would log.
    AdsHelper::ShowInterstitial(); // on cooldown
    Frames(1);
    EXPECT_FALSE(ads::StandInAds::Instance().IsShowingFullScreen());
    EXPECT_TRUE(m_Log.Errors().empty());

    // Nearly a minute after start-up, well past the interval of 20 seconds.
    Time::SetLocalClock(At(12, 1, 0));
    AdsHelper::ShowInterstitial();
    Frames(1);
    ASSERT_TRUE(ads::StandInAds::Instance().IsShowingFullScreen());
    ASSERT_TRUE(Tap("AdCloseButton"));
    EXPECT_FALSE(ads::StandInAds::Instance().IsShowingFullScreen());
    // The close was handled in the frame of the release.
    EXPECT_EQ(AdmobInterstitial::LastTimeShow().ToSeconds(), Time::LocalNowSeconds());
    EXPECT_NE(ad->Interstitial(), nullptr); // the next one is loading
}

TEST_F(AdsInterstitialTest, InterstitialButtonCallsOnClose) {
    auto* go = GameObject::Create("Continue");
    auto* button = go->AddComponent<InterstitialButton>();
    int closes = 0;
    button->OnClose.Add([&] { ++closes; });
    // With no ad to wait for, OnClose runs inside the call, so whatever follows the button is not
    // held up.
    button->Show(); // nothing ready: at once
    EXPECT_EQ(closes, 1);

    // Only the registry with its loaded ad is needed; the button finds the interstitial without
    // being given it.
    LoadedInterstitial();
    Time::SetLocalClock(At(12, 1, 0));
    button->Show();
    Frames(1);
    // Still 1 while the ad is open: this time OnClose has to wait for the close, which then adds
    // exactly one call.
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(ads::StandInAds::Instance().IsShowingFullScreen());
    ads::StandInAds::Instance().CloseFullScreen();
    Frames(1);
    EXPECT_EQ(closes, 2);
}

} // namespace
} // namespace adstest
