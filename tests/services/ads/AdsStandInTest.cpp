// The ads SDK stand-in as the placements rely on it: results after the call, once, after the latency; fill
// and errors; the banner placeholder; the full-screen placeholders; callbacks handed to the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ads/BannerView.h"
#include "services/ads/InterstitialAd.h"
#include "services/ads/MobileAds.h"
#include "services/ads/RewardedAd.h"
#include "services/ads/StandInAds.h"

namespace {

using namespace engine;
using ads::StandInAds;

// An eighth of a second is exact in binary, so adding up frames brings no rounding: 0.5 s is 4
// frames and 1.25 s is 10.
constexpr float c_Dt = 0.125f;

class AdsStandInTest : public ::testing::Test {
  protected:
    void SetUp() override {
        World::Shutdown();
        Time::Reset();
        Input::Reset();
        Screen::SetSize(1080, 1920);
        m_PreviousRoot = Resources::AssetsRoot();
        // Points at a folder meant to hold no assets, so the placeholders have to work without any
        // asset files.
        Resources::SetAssetsRoot(std::filesystem::temp_directory_path() / "memodraw-ads-standin-no-assets");
        ads::MobileAds::SetSdk(nullptr);
        StandInAds::Instance().Reset();
        SceneManager::RegisterScene(0, [] { GameObject::Create("Scene0"); });
        SceneManager::RegisterScene(1, [] { GameObject::Create("Scene1"); });
        World::Boot(0);
        EventSystem::Install();
    }
    void TearDown() override {
        StandInAds::Instance().Reset();
        World::Shutdown();
        EventSystem::Reset();
        Input::Reset();
        Resources::SetAssetsRoot(m_PreviousRoot);
        Time::Reset();
    }
    // Advances the game without any touch; tests that tap call World::Frame themselves.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            World::Frame(c_Dt, {});
    }

    std::filesystem::path m_PreviousRoot;
};

// Loads n interstitials and counts the outcomes each of them reports.
struct LoadRun {
    // Holds the ads for the whole run. Their handlers capture this LoadRun by pointer, so it must
    // neither move nor go away while outcomes are pending.
    std::vector<std::shared_ptr<ads::InterstitialAd>> ads;
    std::vector<int> loaded, failed;
    std::vector<double> at; // game time of the first outcome
    std::vector<std::string> messages;

    void Start(int n) {
        loaded.assign(size_t(n), 0);
        failed.assign(size_t(n), 0);
        // -1 means no outcome yet, since game time does not go below zero.
        at.assign(size_t(n), -1);
        for (int i = 0; i < n; ++i) {
            auto ad = ads::InterstitialAd::Create("unit");
            // Keeps the time of the first outcome only; a second one would show in the counters
            // instead.
            auto mark = [this, i] {
                if (at[size_t(i)] < 0) at[size_t(i)] = Time::timeAsDouble();
            };
            ad->OnAdLoaded.Add([this, i, mark] {
                mark();
                ++loaded[size_t(i)];
            });
            ad->OnAdFailedToLoad.Add([this, i, mark](const ads::AdFailedToLoadEventArgs* args) {
                mark();
                ++failed[size_t(i)];
                // A missing error becomes "(none)", which then fails the message comparison
                // instead of crashing here.
                messages.push_back(args && args->loadAdError ? args->loadAdError->GetMessage() : "(none)");
            });
            ad->LoadAd({});
            ads.push_back(ad);
        }
    }
    // One letter for each ad in load order: L loaded, F failed, - still waiting. An ad that
    // reported both would show as L, so the tests also check that the two counts add up to one.
    std::string Pattern() const {
        std::string s;
        for (size_t i = 0; i < loaded.size(); ++i)
            s += loaded[i] ? 'L' : failed[i] ? 'F' : '-';
        return s;
    }
};

TEST_F(AdsStandInTest, EveryLoadEndsOnceAfterTheLatency) {
    struct Case {
        double fill;
        float latency;
        int loaded; // of 40; -1: some of each
    };
    // A fill of 1 loads all 40 and a fill of 0 none. At one half the number depends on the random
    // draws, so only a range is checked.
    for (const Case& c : {Case{1, 0, 40}, Case{0, 0.5f, 0}, Case{0.5, 1.25f, -1}}) {
        SCOPED_TRACE(testing::Message() << "fill " << c.fill << " latency " << c.latency);
        StandInAds::Instance().Reset();
        StandInAds::Instance().SetFillRate(c.fill);
        StandInAds::Instance().SetLatency(c.latency);
        StandInAds::Instance().SetFailMessage("Nothing to show");
        Frames(1);
        const double loadedAt = Time::timeAsDouble();
        LoadRun run;
        run.Start(40);
        EXPECT_EQ(run.Pattern(), std::string(40, '-')) << "nothing inside the load call";
        Frames(1);
        // One frame is 0.125 s, short of both non-zero latencies. With no latency the outcomes may
        // already be in.
        if (c.latency > 0) {
            EXPECT_EQ(run.Pattern(), std::string(40, '-'));
        }
        // Enough frames for the latency plus four to spare: 4, 8 and 14 for the three cases.
        Frames(int(c.latency / c_Dt) + 4);
        int loaded = 0;
        for (size_t i = 0; i < 40; ++i) {
            EXPECT_EQ(run.loaded[i] + run.failed[i], 1) << "ad " << i;
            // With no latency the earliest outcome is one frame later, hence the larger of the two
            // values. The tiny allowance absorbs rounding.
            EXPECT_GE(run.at[i], loadedAt + std::max<double>(c.latency, c_Dt) - 1e-9) << "ad " << i;
            loaded += run.loaded[i];
        }
        if (c.loaded >= 0) {
            EXPECT_EQ(loaded, c.loaded);
        } else {
            // About 20 are expected; 6 to 34 is wide enough not to depend on the seed's exact
            // sequence.
            EXPECT_TRUE(loaded > 5 && loaded < 35) << loaded;
        }
        for (const auto& m : run.messages)
            EXPECT_EQ(m, "Nothing to show");
        // Another 2.5 s of game time, to catch an outcome reported a second time.
        Frames(20);
        EXPECT_EQ(run.Pattern().find('-'), std::string::npos);
        for (size_t i = 0; i < 40; ++i)
            EXPECT_EQ(run.loaded[i] + run.failed[i], 1) << "once only, ad " << i;
    }
}

TEST_F(AdsStandInTest, OneSeedGivesOneSequenceOfFills) {
    auto runWith = [&](uint32_t seed) {
        StandInAds::Instance().Reset();
        StandInAds::Instance().SetFillRate(0.5);
        StandInAds::Instance().SetLatency(0);
        StandInAds::Instance().SetSeed(seed);
        LoadRun run;
        // With 32 draws at one half, two different seeds are very unlikely to give the same
        // pattern by chance.
        run.Start(32);
        Frames(2);
        return run.Pattern();
    };
    const std::string first = runWith(7);
    EXPECT_EQ(runWith(7), first);
    EXPECT_NE(runWith(8), first);
}

TEST_F(AdsStandInTest, BannerPlaceholderSitsAtItsPosition) {
    struct Case {
        ads::AdPosition position;
        // Measured from the bottom left corner. Centred is (1080 - 960) / 2 = 60 across and (1920
        // - 150) / 2 = 885 up; the right edge gives 1080 - 960 = 120 and the top 1920 - 150 =
        // 1770.
        Rect expected; // screen pixels: 960 x 150 on a 1080 x 1920 screen
    };
    const std::vector<Case> cases = {
        {ads::AdPosition::Bottom, {60, 0, 960, 150}},    {ads::AdPosition::Top, {60, 1770, 960, 150}},
        {ads::AdPosition::TopLeft, {0, 1770, 960, 150}}, {ads::AdPosition::BottomRight, {120, 0, 960, 150}},
        {ads::AdPosition::Center, {60, 885, 960, 150}},
    };
    StandInAds::Instance().SetLatency(0.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(ads::ToString(c.position));
        auto view = ads::BannerView::Create("banner-unit", ads::AdSize::Banner(), c.position);
        int loaded = 0;
        view->OnAdLoaded.Add([&] { ++loaded; });
        view->LoadAd({});
        // The placeholder exists as soon as the load is asked for. Exactly one is expected because
        // each pass destroys its own banner at the end.
        auto objects = StandInAds::Instance().BannerObjects();
        ASSERT_EQ(objects.size(), 1u);
        GameObject* placeholder = objects[0];
        // Two frames make 0.25 s, under the 0.5 s latency; the four after the check bring it to
        // 0.75 s, past it.
        Frames(2);
        EXPECT_FALSE(placeholder->ActiveInHierarchy()) << "hidden until loaded";
        Frames(4);
        EXPECT_EQ(loaded, 1);
        EXPECT_TRUE(placeholder->ActiveInHierarchy()) << "shows itself once loaded";
        EXPECT_EQ(placeholder->WorldRect(), c.expected);
        view->Hide();
        EXPECT_FALSE(placeholder->ActiveInHierarchy());
        view->Show();
        EXPECT_TRUE(placeholder->ActiveInHierarchy());
        view->Destroy();
        Frames(1);
        EXPECT_TRUE(StandInAds::Instance().BannerObjects().empty());
        EXPECT_EQ(GameObject::Find("AdBanner"), nullptr);
    }
}

TEST_F(AdsStandInTest, OverlaySurvivesSceneLoadsAndStaysOnTop) {
    auto view = ads::BannerView::Create("banner-unit", ads::AdSize::Banner(), ads::AdPosition::Bottom);
    view->LoadAd({});
    Frames(6);
    // The last root counts as the topmost one, so the overlay has to be last again after the new
    // scene has added its own root.
    ASSERT_EQ(World::RootObjects().back()->Name(), "AdsStandIn");
    SceneManager::LoadScene(1);
    Frames(1);
    auto roots = World::RootObjects();
    EXPECT_EQ(roots.back()->Name(), "AdsStandIn");
    EXPECT_NE(GameObject::Find("Scene1"), nullptr);
    EXPECT_EQ(GameObject::Find("Scene0"), nullptr);
    // The banner is still showing without a new load.
    EXPECT_TRUE(StandInAds::Instance().BannerObjects().at(0)->ActiveInHierarchy());
}

TEST_F(AdsStandInTest, FullScreenAdTakesTouchesUntilClosed) {
    // A game button under the ad.
    auto* gameButton = GameObject::Create("GameButton");
    // As large as the screen, so the tap in the middle would hit it if the ad let touches through.
    gameButton->Rect().sizeDelta = {1080, 1920};
    gameButton->AddComponent<Image>();
    int gameClicks = 0;
    gameButton->AddComponent<Button>()->onClick.Add([&] { ++gameClicks; });

    StandInAds::Instance().SetLatency(0);
    auto ad = ads::InterstitialAd::Create("inter-unit");
    std::vector<std::string> events;
    ad->OnAdOpening.Add([&] { events.push_back("opening"); });
    ad->OnAdClosed.Add([&] { events.push_back("closed"); });
    ad->LoadAd({});
    ad->Show(); // not loaded yet: nothing
    Frames(2);
    ASSERT_TRUE(ad->IsLoaded());
    EXPECT_FALSE(StandInAds::Instance().IsShowingFullScreen());
    ad->Show();
    // The ad is spent within Show() itself, while the opening event waits for the next frame. A
    // second Show() needs a new load first.
    EXPECT_FALSE(ad->IsLoaded()) << "used up by the show";
    EXPECT_TRUE(events.empty());
    Frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"opening"});
    GameObject* screen = StandInAds::Instance().FullScreenObject();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Name(), "AdInterstitial");
    EXPECT_EQ(World::RootObjects().back()->Name(), "AdsStandIn");

    const Vec2 middle{540, 960};
    // A click takes two frames, one with the touch down and one with it lifted at the same point.
    World::Frame(c_Dt, {true, middle});
    World::Frame(c_Dt, {false, middle});
    EXPECT_EQ(gameClicks, 0);
    EXPECT_EQ(events.size(), 1u);

    GameObject* close = GameObject::Find("AdCloseButton");
    ASSERT_NE(close, nullptr);
    // WorldRect uses the same screen pixels as touches, so its centre can be tapped directly.
    Vec2 p = close->WorldRect().center();
    World::Frame(c_Dt, {true, p});
    World::Frame(c_Dt, {false, p});
    // The closed event has arrived by the end of the frame in which the touch is lifted. The ad's
    // objects are given two more frames to disappear.
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
    EXPECT_FALSE(StandInAds::Instance().IsShowingFullScreen());
    Frames(2);
    EXPECT_EQ(GameObject::Find("AdInterstitial"), nullptr);
    // The same tap that the ad swallowed now reaches the game button, and no further ad event
    // follows.
    World::Frame(c_Dt, {true, middle});
    World::Frame(c_Dt, {false, middle});
    EXPECT_EQ(gameClicks, 1);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(AdsStandInTest, RewardedCountdownAndRewardTiming) {
    struct Case {
        // Seconds by which the reward is held back; a negative value means it never comes, even
        // when the ad is watched to the end.
        float delay;
        bool watched; // until the countdown has ended
        int rewardsBeforeClose;
        int rewardsAfterClose;
    };
    // With delay 0 the reward is there before the close. With delay 1 it is still missing half a
    // second after the countdown and arrives by two seconds after the close. Closing before the
    // countdown ends earns nothing, whatever the delay.
    const std::vector<Case> cases = {
        {0, true, 1, 1}, {1, true, 0, 1}, {-1, true, 0, 0}, {0, false, 0, 0}, {1, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " watched " << c.watched);
        StandInAds::Instance().Reset();
        StandInAds::Instance().SetLatency(0);
        StandInAds::Instance().SetRewardedDuration(3);
        StandInAds::Instance().SetRewardDelay(c.delay);
        auto ad = ads::RewardedAd::Create("reward-unit");
        std::vector<std::string> events;
        ad->OnAdClosed.Add([&] { events.push_back("closed"); });
        ad->OnUserEarnedReward.Add([&](const ads::Reward&) { events.push_back("reward"); });
        ad->LoadAd({});
        Frames(2);
        ad->Show();
        GameObject* countdown = GameObject::Find("AdCountdown");
        ASSERT_NE(countdown, nullptr);
        EXPECT_EQ(countdown->GetComponent<Text>()->text(), "Reward in 3");
        // 28 frames (3.5 s) run past the 3 s countdown; 8 frames (1 s) leave 2 s of it, hence
        // "Reward in 2".
        Frames(int((c.watched ? 3.5f : 1.f) / c_Dt));
        EXPECT_EQ(countdown->GetComponent<Text>()->text(), c.watched ? "Reward earned" : "Reward in 2");
        EXPECT_EQ(int(std::count(events.begin(), events.end(), "reward")), c.rewardsBeforeClose);
        // Closes the ad directly, which works before the countdown has ended as well.
        StandInAds::Instance().CloseFullScreen();
        // 16 frames are 2 s, longer than the largest delay, so a reward still missing now is not
        // merely late.
        Frames(int(2 / c_Dt));
        EXPECT_EQ(int(std::count(events.begin(), events.end(), "reward")), c.rewardsAfterClose);
        EXPECT_EQ(int(std::count(events.begin(), events.end(), "closed")), 1);
        // It loads again on the same ad after the show.
        ad->LoadAd({});
        Frames(2);
        EXPECT_TRUE(ad->IsLoaded());
    }
}

#ifndef __EMSCRIPTEN__
TEST_F(AdsStandInTest, CallbacksFromAWorkerThreadRunOnTheMainThreadInOrder) {
    StandInAds::Instance().SetLatency(0);
    StandInAds::Instance().SetInitLatency(0);
    // Mixes loads and failures. Both handlers note the same name, so the order can be checked
    // whatever each outcome is.
    StandInAds::Instance().SetFillRate(0.5);
    StandInAds::Instance().SetDeliverOnWorkerThread(true);
    const std::thread::id mainThread = std::this_thread::get_id();
    struct Seen {
        std::string what;
        std::thread::id thread;
        World::Phase phase;
    };
    std::vector<Seen> seen; // touched by the main thread only, if the hand-over works
    auto note = [&](std::string what) {
        // Thread and phase are read inside the callback, so they describe where it really ran.
        seen.push_back({std::move(what), std::this_thread::get_id(), World::CurrentPhase()});
    };

    ads::MobileAds::Initialize([&](const ads::InitializationStatus&) { note("init"); });
    std::vector<std::shared_ptr<ads::InterstitialAd>> list;
    for (int i = 0; i < 12; ++i) {
        auto ad = ads::InterstitialAd::Create("unit");
        ad->OnAdLoaded.Add([&, i] { note("ad" + std::to_string(i)); });
        ad->OnAdFailedToLoad.Add(
            [&, i](const ads::AdFailedToLoadEventArgs*) { note("ad" + std::to_string(i)); });
        ad->LoadAd({});
        list.push_back(ad);
    }
    // The worker runs in real time, not game time, so each frame also sleeps a little. The loop
    // stops at 13 notes, one init and 12 ads, and gives up after 400 frames so that a lost
    // callback fails the test instead of hanging it.
    for (int frame = 0; frame < 400 && seen.size() < 13; ++frame) {
        World::Frame(c_Dt, {});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(seen.size(), 13u);
    // A default id stands for no thread, so this rules out that no worker was ever started.
    EXPECT_NE(StandInAds::Instance().WorkerThreadId(), std::thread::id());
    EXPECT_NE(StandInAds::Instance().WorkerThreadId(), mainThread);
    EXPECT_EQ(seen[0].what, "init");
    for (size_t i = 0; i < seen.size(); ++i) {
        if (i > 0) {
            // Init takes index 0, so ad k is expected at index k + 1, in the order the loads were
            // asked for.
            EXPECT_EQ(seen[i].what, "ad" + std::to_string(i - 1));
        }
        EXPECT_EQ(seen[i].thread, mainThread);
        // Results reach game code at one fixed point of the frame, not in the middle of other
        // updates.
        EXPECT_EQ(seen[i].phase, World::Phase::Callbacks);
    }
}
#endif

} // namespace
