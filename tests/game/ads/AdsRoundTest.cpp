// The advertising in the game as it runs: the shipped ad settings, the ads start-up of the runner, whole
// rounds in the game scene (the round fixture's catalogue in memory), and the ads SDK stand-in filling every
// load after a short latency. The interstitial at the end screen is closed by a tap on its close button.
// Last, the headless runner plays scripts/ads-demo.jsonl.
#include <algorithm>
#include <cstdio>

#include "../round/RoundFixture.h"
#include "MenuSceneBuilder.h"
#include "RunCommand.h"
#include "ads/AdmobConfig.h"
#include "ads/AdmobController.h"
#include "ads/AdsStartup.h"
#include "services/ads/StandInAds.h"
#include "services/ads/StandInAdsOverlay.h"
#include "ui/PeekButton.h"

using namespace roundtest;

namespace {

constexpr const char* c_Close = ads::StandInAdsOverlay::c_CloseButtonName;

class AdsRound : public RoundFixture {
  protected:
    void SetUp() override {
        RoundFixture::SetUp();
        // The shipped ad settings, in an assets folder of their own (the round's content is in memory).
        m_Assets = std::filesystem::temp_directory_path() /
                   ("memodraw-ads-round-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Assets);
        std::filesystem::create_directories(m_Assets / "settings");
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(MEMODRAW_SOURCE_DIR) /
                                                                 "assets/settings"))
            std::filesystem::copy_file(f.path(), m_Assets / "settings" / f.path().filename());
        engine::Resources::SetAssetsRoot(m_Assets);
        engine::Log::SetDevelopmentBuild(false);
        ResetAdsForTests();
        ads::StandInAds& standIn = ads::StandInAds::Instance();
        standIn.SetFillRate(1);
        standIn.SetLatency(0.25f);
        standIn.SetInitLatency(0.25f);
        engine::Time::SetLocalClock({2026, 1, 1, 12, 0, 0, 0});
        Catalogue({{"fish", 3, 2, 1}});
    }

    void TearDown() override {
        ResetAdsForTests();
        RoundFixture::TearDown();
        std::filesystem::remove_all(m_Assets);
    }

    // The runner's launch into a round of level 3: the ads start-up, then the scenes.
    void BootRound() {
        RegisterAdsStartup();
        Boot(3);
        ASSERT_NE(AdmobController::Instance(), nullptr);
        ASSERT_EQ(AdmobController::Instance()->m_Interstitials.size(), 1u);
        ASSERT_EQ(AdmobController::Instance()->m_Banners.size(), 1u);
    }
    // A round played once an interstitial has loaded; pastTheInterval: the player took so long that the
    // interval since the start-up has passed by the end screen.
    void PlayRound(bool pastTheInterval) {
        ASSERT_NO_FATAL_FAILURE(BootRound());
        ASSERT_NO_FATAL_FAILURE(ToDrawing());
        ASSERT_TRUE(RunUntil(InterstitialLoaded));
        PaintShape();
        if (pastTheInterval) {
            const double interval = AdmobConfig::Instance()->InterstitialInterval();
            engine::Time::SetLocalClock(
                engine::LocalDateTime::FromSeconds(engine::Time::LocalNowSeconds() + interval));
        }
        ASSERT_NO_FATAL_FAILURE(ToResult());
    }
    static AdmobInterstitial* Interstitial() { return AdmobController::Instance()->m_Interstitials[0].Get(); }
    static AdmobBanner* Banner() { return AdmobController::Instance()->m_Banners[0].Get(); }
    static bool InterstitialLoaded() {
        AdmobInterstitial* i = Interstitial();
        return i && i->Interstitial() && i->Interstitial()->IsLoaded();
    }
    // The banner placeholder is on screen.
    static bool BannerOnScreen() {
        auto banners = ads::StandInAds::Instance().BannerObjects();
        return banners.size() == 1 && banners[0]->ActiveInHierarchy();
    }
    std::vector<std::string> InterstitialLines() const {
        std::vector<std::string> lines;
        for (const std::string& l : m_Log.Infos())
            if (l.rfind("[AdmobInterstitial] ", 0) == 0) lines.push_back(l);
        return lines;
    }

    engine::LogCapture m_Log;
    std::filesystem::path m_Assets;
};

TEST_F(AdsRound, AnInterstitialShowsAtTheEndScreenAndATapOnItsCloseButtonClosesIt) {
    ASSERT_NO_FATAL_FAILURE(PlayRound(true));

    ASSERT_TRUE(RunUntil([] { return Shown(c_Close); }, 2));
    EXPECT_TRUE(ads::StandInAds::Instance().IsShowingFullScreen());
    EXPECT_EQ(InterstitialLines(),
              (std::vector<std::string>{
                  "[AdmobInterstitial] Is Admob Initialized? False", "[AdmobInterstitial] Request()",
                  "[AdmobInterstitial] Ad successfully loaded", "[AdmobInterstitial] Show()"}));

    m_Log.Clear();
    const int loads = ads::StandInAds::Instance().LoadCount();
    const double tappedAt = engine::Time::LocalNowSeconds();
    Tap(c_Close);
    EXPECT_FALSE(Shown(c_Close));
    EXPECT_FALSE(ads::StandInAds::Instance().IsShowingFullScreen());
    // The close loads the next ad and starts the interval again.
    EXPECT_EQ(ads::StandInAds::Instance().LoadCount(), loads + 1);
    EXPECT_FALSE(Interstitial()->HasFinishedLoading());
    EXPECT_GE(AdmobInterstitial::LastTimeShow().ToSeconds(), tappedAt);
    ASSERT_TRUE(RunUntil(InterstitialLoaded, 2));
    EXPECT_EQ(InterstitialLines(), (std::vector<std::string>{"[AdmobInterstitial] Request()",
                                                             "[AdmobInterstitial] Ad successfully loaded"}));
    EXPECT_TRUE(m_Log.Errors().empty());
    EXPECT_FALSE(Interstitial()->IsReady()); // on cooldown again

    // The end screen under it goes on as before.
    ASSERT_TRUE(Result()->IsShowingResult());
    Tap(GameSceneBuilder::c_MenuButton);
    Frames(2);
    EXPECT_EQ(engine::SceneManager::ActiveSceneIndex(), MenuSceneBuilder::c_BuildIndex);
}

TEST_F(AdsRound, NoInterstitialUntilTheRoundThatFinishesTheOnboarding) {
    // The fish is the onboarding here; its other piece is either still to play or already played.
    struct Case {
        bool otherPiecePlayed;
        bool shown;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.otherPiecePlayed);
        TearDown();
        SetUp();
        Catalogue({{"fish", 3, 2, 1}}, {.onboarding = {"fish"}});
        if (c.otherPiecePlayed) Played(3, 0, 1, 1.0f);
        ASSERT_NO_FATAL_FAILURE(PlayRound(true));
        RunFor(2);
        EXPECT_EQ(Shown(c_Close), c.shown);
        const auto lines = InterstitialLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[AdmobInterstitial] Show()"), c.shown ? 1 : 0)
            << ::testing::PrintToString(lines);
    }
}

TEST_F(AdsRound, ARoundThatEndsWithinTheIntervalShowsNoInterstitial) {
    ASSERT_NO_FATAL_FAILURE(PlayRound(false));
    RunFor(1);
    EXPECT_FALSE(Shown(c_Close));
    const auto lines = InterstitialLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("[AdmobInterstitial] Interstitial is on cooldown (", 0) == 0;
    })) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[AdmobInterstitial] Show()"), 0);
}

TEST_F(AdsRound, TheMenuShowsTheBannerAndTheGameSceneHidesIt) {
    ASSERT_NO_FATAL_FAILURE(BootRound());
    // The round's scene started before the banner had loaded, so the banner keeps its own initial state.
    ASSERT_TRUE(RunUntil([] { return Banner()->IsLoaded(); }, 3));
    EXPECT_EQ(Banner()->IsShowing(), Banner()->m_InitialState == AdmobBanner::State::Visible);

    const struct {
        int scene;
        bool visible;
    } steps[] = {{MenuSceneBuilder::c_BuildIndex, true},
                 {GameSceneBuilder::c_BuildIndex, false},
                 {MenuSceneBuilder::c_BuildIndex, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.scene);
        m_Log.Clear();
        engine::SceneManager::LoadScene(step.scene);
        Frames(2);
        ASSERT_EQ(engine::SceneManager::ActiveSceneIndex(), step.scene);
        EXPECT_EQ(Banner()->IsShowing(), step.visible);
        EXPECT_EQ(BannerOnScreen(), step.visible);
        EXPECT_TRUE(m_Log.Contains(std::string("[AdmobBanner] Change State: ") +
                                   (step.visible ? "Visible" : "Hidden")));
        EXPECT_TRUE(m_Log.Errors().empty()) << ::testing::PrintToString(m_Log.Errors());
    }
}

// ---------------------------------------------------------------------------------------------- the peek

class AdsPeek : public AdsRound {
  protected:
    void SetUp() override {
        AdsRound::SetUp();
        PlayerData::SetGamesPlayed(3); // not the first round ever, whose drawing waits for the first stroke
    }
    static AdmobRewardedVideo* Video() { return AdmobController::Instance()->m_RewardedVideos[0].Get(); }
    static PeekButton* Peek() { return engine::FindObjectOfType<PeekButton>(); }
    static bool ButtonShown() { return Shown(GameSceneBuilder::c_PeekButton); }
    static bool CanvasOn() { return engine::FindObjectOfType<DrawableImage>()->IsCanvasEnabled(); }
    // The alpha of the cover on top (the one the memorising faded in).
    static float CoverAlpha() {
        return engine::GameObject::Find(GameSceneBuilder::c_CoverPrefix + std::string("0"))
            ->FindChild("Pattern")
            ->GetComponent<engine::Image>()
            ->color()
            .a;
    }
    // A round of a regular piece in its drawing phase with a rewarded video ready; the video takes `watch`
    // seconds to earn its reward.
    void ToPeekableDrawing(float watch = 1) {
        ASSERT_NO_FATAL_FAILURE(BootRound());
        ads::StandInAds::Instance().SetRewardedDuration(watch);
        ASSERT_NO_FATAL_FAILURE(ToDrawing());
        ASSERT_TRUE(RunUntil([] { return Video()->IsReady(); }, 3));
        Frame();
        ASSERT_TRUE(RunUntil(ButtonShown, 2)); // once the covers are down
        ASSERT_FLOAT_EQ(CoverAlpha(), 1);
    }
};

TEST_F(AdsPeek, TheButtonShowsOnlyWhileDrawingARegularRoundWithAVideoReady) {
    struct Case {
        const char* name;
        bool onboarding;  // the round is in the onboarding
        double fill;      // share of the ad loads that succeed
        bool shownBefore; // during the memorising
        bool shownDrawing;
    };
    const Case cases[] = {{"regular round, video ready", false, 1, false, true},
                          {"onboarding round", true, 1, false, false},
                          {"no video ready", false, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.onboarding) Catalogue({{"fish", 3, 2, 1}}, {.onboarding = {"fish"}});
        ASSERT_NO_FATAL_FAILURE(BootRound());
        ads::StandInAds::Instance().SetFillRate(c.fill);
        RunFor(1);
        EXPECT_EQ(ButtonShown(), c.shownBefore);
        ASSERT_NO_FATAL_FAILURE(ToDrawing());
        EXPECT_FALSE(ButtonShown()); // the covers are still falling
        RunFor(2);
        EXPECT_EQ(ButtonShown(), c.shownDrawing);
        Controller()->EndGame();
        Frame();
        EXPECT_FALSE(ButtonShown()); // never once the round has ended
    }
}

TEST_F(AdsPeek, AGrantedRewardLiftsTheCoversForAWhileWithTheCanvasOffAndOnlyOnce) {
    ASSERT_NO_FATAL_FAILURE(ToPeekableDrawing());
    Tap(GameSceneBuilder::c_PeekButton);
    EXPECT_TRUE(ads::StandInAds::Instance().IsShowingFullScreen());
    EXPECT_FALSE(CanvasOn());
    EXPECT_FALSE(ButtonShown());
    RunFor(1.25f); // watched to the end
    Tap(c_Close);
    ASSERT_TRUE(RunUntil([] { return Peek()->IsPeeking(); }, 1));
    EXPECT_FALSE(CanvasOn()); // no strokes while the picture shows
    RunFor(PeekButton::c_FadeTime + 0.1f);
    EXPECT_FLOAT_EQ(CoverAlpha(), 0);
    EXPECT_FALSE(CanvasOn());
    RunFor(PeekButton::c_PeekTime);
    EXPECT_LT(CoverAlpha(), 1);
    ASSERT_TRUE(RunUntil([] { return !Peek()->IsPeeking(); }, 1));
    EXPECT_FLOAT_EQ(CoverAlpha(), 1);
    EXPECT_TRUE(CanvasOn());
    // One peek a round, also once the next video is ready.
    ASSERT_TRUE(RunUntil([] { return Video()->IsReady(); }, 3));
    Frame();
    EXPECT_FALSE(ButtonShown());
    EXPECT_TRUE(Peek()->HasPeeked());
    EXPECT_EQ(Video()->OnAdRewarded.Count(), 0); // nothing left listening
}

TEST_F(AdsPeek, AVideoClosedBeforeItsEndTurnsTheCanvasBackOnAtTheCloseAndTheButtonStays) {
    ASSERT_NO_FATAL_FAILURE(ToPeekableDrawing(5));
    Tap(GameSceneBuilder::c_PeekButton);
    ASSERT_FALSE(CanvasOn());
    RunFor(1);
    Tap(c_Close);
    EXPECT_TRUE(CanvasOn());
    RunFor(1);
    EXPECT_FALSE(Peek()->IsPeeking());
    EXPECT_FLOAT_EQ(CoverAlpha(), 1);
    EXPECT_FALSE(Peek()->HasPeeked());
    ASSERT_TRUE(RunUntil([] { return Video()->IsReady(); }, 3));
    Frame();
    EXPECT_TRUE(ButtonShown());
}

TEST_F(AdsPeek, TheRewardListenerGoesWithTheGameScene) {
    ASSERT_NO_FATAL_FAILURE(ToPeekableDrawing(5));
    const int before = Video()->OnAdRewarded.Count();
    Tap(GameSceneBuilder::c_PeekButton);
    EXPECT_EQ(Video()->OnAdRewarded.Count(), before + 1);
    Tap(c_Close); // closed early: the button stays and keeps its listener
    EXPECT_EQ(Video()->OnAdRewarded.Count(), before + 1);
    engine::SceneManager::LoadScene(MenuSceneBuilder::c_BuildIndex);
    Frames(2);
    ASSERT_EQ(engine::SceneManager::ActiveSceneIndex(), MenuSceneBuilder::c_BuildIndex);
    EXPECT_EQ(Video()->OnAdRewarded.Count(), before);
    EXPECT_EQ(Video()->OnAdClosed.Count(), 0);
    // A reward granted after the scene has gone reaches nothing.
    Video()->GiveReward();
}

TEST(AdsDemo, TheScriptEndsARoundWithAnInterstitialAndClosesIt) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("memodraw-ads-demo-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // No interstitial during the onboarding: the full play finishes it first, on the same data folder. Its
    // clock is fixed so that the ads' cooldown follows game time, not the speed of the machine (a sanitizer
    // build takes longer than the cooldown).
    const std::string data = (dir / "data").string();
    const std::string onboarding = "cd '" + dir.string() + "' && '" + MEMODRAW_RUNNER +
                                   "' --headless --clock 2026-01-01T10:00:00 --script '" +
                                   MEMODRAW_SOURCE_DIR + "/scripts/full-play.jsonl' --data-dir '" + data +
                                   "' 2>&1";
    int onboardingStatus = -1;
    const std::string onboardingOut = RunCommand(onboarding, onboardingStatus);
    ASSERT_EQ(onboardingStatus, 0) << onboardingOut;
    const size_t onboardingEnd = onboardingOut.find("[Analytics] Complete: Level003"); // its third round
    ASSERT_NE(onboardingEnd, std::string::npos) << onboardingOut;
    EXPECT_EQ(onboardingOut.rfind("[AdmobInterstitial] Show()", onboardingEnd), std::string::npos)
        << onboardingOut;
    const std::string command = "cd '" + dir.string() + "' && '" + MEMODRAW_RUNNER +
                                "' --headless --scene 1 --level 3 --clock 2026-01-01T12:00:00 --script '" +
                                MEMODRAW_SOURCE_DIR + "/scripts/ads-demo.jsonl' --data-dir '" + data +
                                "' 2>&1";
    int status = -1;
    const std::string out = RunCommand(command, status);
    EXPECT_EQ(status, 0) << out; // the script's tap on the close button fails the run when nothing shows
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    const size_t show = out.find("[AdmobInterstitial] Show()");
    ASSERT_NE(show, std::string::npos) << out;
    EXPECT_NE(out.find("[AdmobInterstitial] Request()", show), std::string::npos) << out; // after the close
    for (const char* shot : {"ads-1-memorising.png", "ads-2-drawing.png", "ads-3-drawn.png",
                             "ads-4-interstitial.png", "ads-5-closed.png", "ads-6-next-scene.png"})
        EXPECT_GT(std::filesystem::file_size(dir / shot), 10000u) << shot;
    std::filesystem::remove_all(dir);
}

} // namespace
