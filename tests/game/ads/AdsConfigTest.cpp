#include "AdsTestSupport.h"
#include "ads/AdmobDefaultAds.h"
#include "ads/AdmobTestDevices.h"

namespace adstest {
namespace {

class AdsConfigTest : public AdsFixture {};

TEST_F(AdsConfigTest, ContentRatingMapping) {
    // The numbers follow the alphabetical order G, MA, PG, T and not the order of strictness, so 1
    // is the strictest rating. Everything outside 0 to 3, negative values included, gives
    // Unspecified.
    const std::vector<std::pair<int, ads::MaxAdContentRating>> cases = {
        {0, ads::MaxAdContentRating::G},
        {1, ads::MaxAdContentRating::MA},
        {2, ads::MaxAdContentRating::PG},
        {3, ads::MaxAdContentRating::T},
        {4, ads::MaxAdContentRating::Unspecified},
        {5, ads::MaxAdContentRating::Unspecified},
        {99, ads::MaxAdContentRating::Unspecified},
        {-1, ads::MaxAdContentRating::Unspecified},
    };
    for (auto [value, expected] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(AdmobInitializer::GetMaxAdContentRating(MaxAdContentRatingTypes(value)), expected);
    }
}

TEST_F(AdsConfigTest, RequestConfigurationFromTheSettings) {
    struct Case {
        // JSON and not an enum, because the asset may hold the rating as a number or as a name: 7
        // is out of range and gives Unspecified, "PG" is matched by name, and 1 gives MA.
        nlohmann::json rating;
        bool useTestDevices;
        const char* tag;
        ads::MaxAdContentRating expectedRating;
        std::vector<std::string> expectedDevices;
        ads::TagForChildDirectedTreatment expectedTag;
    };
    const std::vector<Case> cases = {
        {7, false, "True", ads::MaxAdContentRating::Unspecified, {}, ads::TagForChildDirectedTreatment::True},
        {"PG",
         true,
         "False",
         ads::MaxAdContentRating::PG,
         {"DEVICE-1", "DEVICE-2"},
         ads::TagForChildDirectedTreatment::False},
        {1,
         true,
         "Unspecified",
         ads::MaxAdContentRating::MA,
         {"DEVICE-1", "DEVICE-2"},
         ads::TagForChildDirectedTreatment::Unspecified},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating.dump());
        TearDown();
        SetUp();
        nlohmann::json config = ConfigJson();
        config["m_MaxAdContentRating"] = c.rating;
        config["m_UseTestDevices"] = c.useTestDevices;
        config["m_TagForChildren"] = c.tag;
        // The settings have to be in place before the first frame, in which the initialiser hands
        // them to the SDK.
        UseConfig(config);
        // A registry without placements is enough, since the initialiser comes with it.
        MakeRegistry({}, {}, {});
        Frames(1);
        const ads::RequestConfiguration& applied = ads::StandInAds::Instance().AppliedConfiguration();
        EXPECT_EQ(applied.maxAdContentRating, c.expectedRating);
        // With test devices off the list is empty, although the asset still names two devices.
        EXPECT_EQ(applied.testDeviceIds, c.expectedDevices);
        EXPECT_EQ(applied.tagForChildDirectedTreatment, c.expectedTag);
        EXPECT_EQ(m_Log.Contains("AdmobInitializer.Start(): Using test devices..."), c.useTestDevices);
    }
}

TEST_F(AdsConfigTest, InitialisationCallbackLogsTheAdapters) {
    // Called directly with a made-up status, as the SDK would call it when it has finished
    // starting. Each adapter gives one line of class name, state and latency.
    AdmobInitializer::OnInitialize({{{"com.google.ads.MediationAdapter", ads::AdapterState::Ready, 12, ""},
                                     {"com.example.Other", ads::AdapterState::NotReady, 0, ""}}});
    EXPECT_EQ(m_Log.Infos(),
              (std::vector<std::string>{"Admob Init Callback", "com.google.ads.MediationAdapter - Ready - 12",
                                        "com.example.Other - NotReady - 0"}));
    EXPECT_TRUE(AdmobInitializer::IsInitialized());

    // A second initialiser that starts later does nothing.
    MakeRegistry({}, {}, {});
    Frames(3);
    EXPECT_EQ(ads::StandInAds::Instance().InitializeCount(), 0);
}

TEST_F(AdsConfigTest, InitialisesOnceWithTheStandInsAdapters) {
    WriteSettings("AdsStandIn",
                  {{"adapters", {{{"className", "StandInAdapter"}, {"state", "Ready"}, {"latency", 7}}}}});
    ResetAdsForTests(); // reads the stand-in's settings again
    // Set after the reset, so that the reset cannot undo it. A start that takes time leaves room
    // for a repeated call to show up in the count.
    ads::StandInAds::Instance().SetInitLatency(0.5f);
    MakeRegistry({}, {}, {});
    ASSERT_TRUE(StepUntil([] { return AdmobInitializer::IsInitialized(); }));
    EXPECT_EQ(ads::StandInAds::Instance().InitializeCount(), 1);
    EXPECT_EQ(Count(m_Log, "Admob Init Callback"), 1);
    EXPECT_TRUE(m_Log.Contains("StandInAdapter - Ready - 7"));
}

TEST_F(AdsConfigTest, DevelopmentBuildTurnsTestAdsOn) {
    struct Case {
        bool useTestAds, dev, expected;
    };
    // Either switch alone is enough: the asset's flag in the second case, the development build in
    // the third.
    for (auto c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        SCOPED_TRACE(testing::Message() << "m_UseTestAds " << c.useTestAds << ", dev " << c.dev);
        TearDown();
        SetUp();
        nlohmann::json config = ConfigJson();
        config["m_UseTestAds"] = c.useTestAds;
        UseConfig(config);
        Log::SetDevelopmentBuild(c.dev);
        EXPECT_EQ(AdmobConfig::Instance()->UseTestAds(), c.expected);
        AdmobController* registry = MakeRegistry({"B"}, {"I"}, {});
        ASSERT_TRUE(StepUntil([&] { return AllLoaded(registry); }));
        EXPECT_EQ(registry->m_Interstitials[0]->Interstitial()->AdUnitId(),
                  c.expected ? "test-interstitial-android" : "interstitial-I");
        EXPECT_EQ(registry->m_Banners[0]->BannerAd()->AdUnitId(),
                  c.expected ? "test-banner-android" : "banner-B");
        EXPECT_EQ(m_Log.Contains("[AdmobInterstitial] Using Test Ads"), c.expected);
    }
}

TEST_F(AdsConfigTest, SettingsAssetsAndTheirDefaults) {
    // The interval is 20 unless the asset says otherwise; a missing asset gives the defaults.
    UseConfig({{"m_UseTestAds", true}});
    EXPECT_EQ(AdmobConfig::Instance()->InterstitialInterval(), 20);
    EXPECT_EQ(AdmobConfig::Instance()->MaxAdContentRating(), MaxAdContentRatingTypes::Unspecified);
    // Removing the file is not enough: the root is set again so that the asset is looked up anew,
    // and Reset drops the object already read. The flag was true before, so false can only come
    // from the default.
    std::filesystem::remove(m_Dir / "settings" / "AdmobConfig.json");
    Resources::SetAssetsRoot(m_Dir);
    AdmobConfig::Reset();
    EXPECT_FALSE(AdmobConfig::Instance()->UseTestAds());

    EXPECT_EQ(AdmobDefaultAds::Banner(), "test-banner-android");
    // The static getter above picks the Android ids here, so the iOS set is read from its field.
    EXPECT_EQ(AdmobDefaultAds::Instance()->m_iOSAds.m_NativeAdvancedVideo, "test-native-video-ios");
    // The device id list is built once and then kept, even if the asset changes.
    EXPECT_EQ(AdmobTestDevices::TestDevices(), (std::vector<std::string>{"DEVICE-1", "DEVICE-2"}));
    WriteSettings("AdmobTestDevices", {{"m_TestDevices", nlohmann::json::array()}});
    Resources::SetAssetsRoot(m_Dir);
    EXPECT_EQ(AdmobTestDevices::TestDevices().size(), 2u);

    // The repository's own assets load without a complaint.
    Resources::SetAssetsRoot(MEMODRAW_ASSETS_DIR);
    // Drops the settings read from the test folder; without this the checks below would see those
    // and not the repository's.
    ResetAdsForTests();
    m_Log.Clear();
    EXPECT_FALSE(AdmobDefaultAds::Interstitial().empty());
    EXPECT_GT(AdmobConfig::Instance()->InterstitialInterval(), 0);
    // The list itself is not compared: the call is there to make the asset load, so that a problem
    // would reach the error log.
    AdmobTestDevices::TestDevices();
    EXPECT_TRUE(m_Log.Errors().empty());
}

} // namespace
} // namespace adstest
