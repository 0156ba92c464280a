#include "AdsTestSupport.h"

namespace adstest {
namespace {

constexpr float c_FrameDt = 1.0f / 64; // about a device's frame, exact in binary

class AdsRewardedTest : public AdsFixture {
  protected:
    // Returns a value, so it has to use EXPECT: a gtest ASSERT compiles only in functions
    // returning void. A failed load is therefore reported but does not stop the caller.
    AdmobRewardedVideo* LoadedVideo() {
        m_Registry = MakeRegistry({}, {}, {"Coins"});
        EXPECT_TRUE(StepUntil([&] { return AllLoaded(m_Registry); }, 30, c_FrameDt));
        AdmobRewardedVideo* video = m_Registry->m_RewardedVideos[0].Get();
        m_Rewards.clear();
        video->OnAdRewarded.Add([this] { m_Rewards.push_back("OnAdRewarded"); });
        video->m_OnRewarded.Add([this] { m_Rewards.push_back("m_OnRewarded"); });
        return video;
    }

    AdmobController* m_Registry = nullptr;
    std::vector<std::string> m_Rewards;
};

// A reward is held until the ad closes and still counts if it is reported up to half a second
// later. At 64 frames a second that is 32 frames: a delay of 0.4 s ends in the 26th frame and is
// granted, one of 0.6 s ends in the 39th and is too late.
TEST_F(AdsRewardedTest, RewardOnlyWhenEarnedWithinHalfASecondOfTheClose) {
    struct Case {
        const char* name;
        float rewardedDuration; // the countdown; the reward is earned at its end
        float rewardDelay;      // stand-in: 0 as the countdown ends, > 0 after the close, < 0 never
        bool rewarded;
    };
    const std::vector<Case> cases = {
        {"earned before the close", 0, 0, true},
        {"0.4 s after the close", 0, 0.4f, true},
        {"0.6 s after the close", 0, 0.6f, false},
        {"never reported", 0, -1, false},
        {"closed before the countdown ended", 30, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fixture. gtest's own SetUp and TearDown around the test body keep
        // the pairs balanced.
        TearDown();
        SetUp();
        ads::StandInAds::Instance().SetRewardedDuration(c.rewardedDuration);
        ads::StandInAds::Instance().SetRewardDelay(c.rewardDelay);
        AdmobRewardedVideo* video = LoadedVideo();
        m_Log.Clear();
        video->Show();
        EXPECT_TRUE(video->IsPlaying());
        // With a countdown of 0 and no delay the reward is already earned during these frames, yet
        // the listeners must hear nothing before the close.
        Frames(3, c_FrameDt);
        EXPECT_EQ(m_Log.Infos(), std::vector<std::string>{"HandleOnAdOpening"});
        EXPECT_TRUE(m_Rewards.empty()) << "no reward while the ad plays";
        ASSERT_TRUE(Tap("AdCloseButton", c_FrameDt));
        EXPECT_FALSE(video->IsPlaying());
        // Long enough for the half-second window to run out and for the 0.6 s report to arrive, so
        // a late reward would be seen.
        Frames(64, c_FrameDt); // a second
        // Both events fire once per reward, OnAdRewarded first.
        const std::vector<std::string> expected =
            c.rewarded ? std::vector<std::string>{"OnAdRewarded", "m_OnRewarded"}
                       : std::vector<std::string>{};
        EXPECT_EQ(m_Rewards, expected);
        // The next ad is loaded into the same ad object right after the close.
        EXPECT_TRUE(video->IsReady());
        EXPECT_TRUE(m_Log.Contains("Rewarded Video Ad Loaded"));
    }
}

TEST_F(AdsRewardedTest, ShowNeedsALoadedAd) {
    ads::StandInAds::Instance().SetFillRate(0);
    ads::StandInAds::Instance().SetFailMessage("No fill.");
    m_Registry = MakeRegistry({}, {}, {"Coins"});
    AdmobRewardedVideo* video = m_Registry->m_RewardedVideos[0].Get();
    video->Show(); // before the SDK has started
    EXPECT_EQ(m_Log.Errors(),
              std::vector<std::string>{"Admob is not initialized. Please add AdmobInitializer to "
                                       "scene before calling AdmobInterstitial.Request()"});
    // Twenty seconds' worth of frames, time for the start-up and at least three failed loads.
    Frames(int(20 / c_Dt));
    // Failures are logged with the error's text form and retried.
    EXPECT_GE(
        Count(m_Log,
              "Rewarded Video Failed To Load Code: 3, Domain: com.google.android.gms.ads, Message: No fill."),
        3);
    // Drops the earlier error, so the next check sees only what the second Show logs.
    m_Log.Clear();
    video->Show();
    EXPECT_EQ(m_Log.Errors(),
              std::vector<std::string>{
                  "Ad not ready yet. Please call AdmobRewardedVideo.IsLoaded before calling Show() method."});
    EXPECT_FALSE(video->IsPlaying());
    // A frame later there is still no ad on screen: the refused Show was not merely put off.
    Frames(1);
    EXPECT_FALSE(ads::StandInAds::Instance().IsShowingFullScreen());
}

TEST_F(AdsRewardedTest, TestAdsUseTheTestRewardedId) {
    // Must come before the load, when the ad object gets its id. The test id replaces only what
    // the SDK object uses; the placement still reports its configured id.
    Log::SetDevelopmentBuild(true);
    AdmobRewardedVideo* video = LoadedVideo();
    EXPECT_EQ(video->RewardBasedVideo()->AdUnitId(), "test-rewarded-android");
    EXPECT_EQ(video->AdUnitID(), "rewarded-Coins");
}

} // namespace
} // namespace adstest
