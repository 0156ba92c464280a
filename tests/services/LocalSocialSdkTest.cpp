/*
 * Checks when the local social SDK reports that it is initialised: on a later frame, once, and not
 * at all if it fails or is destroyed first. Each test owns its SDK object and runs frames to let a
 * pending initialisation finish.
 */
#include "services/social/LocalSocialSdk.h"
#include "game/utils/ServicesTestWorld.h"

using servicestest::ServicesWorld;

namespace {

class ServicesLocalSocial : public ServicesWorld {
  protected:
    void SetUp() override {
        ServicesWorld::SetUp();
        Boot(0);
    }
};

TEST_F(ServicesLocalSocial, InitialisationCompletesOnTheNextFrame) {
    services::LocalSocialSdk sdk;
    int completions = 0;
    Frames(); // a frame is under way when the SDK is asked during one
    sdk.Init([&] { ++completions; });
    EXPECT_FALSE(sdk.IsInitialized());
    Frames();
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(completions, 1);
    Frames(3);
    EXPECT_EQ(completions, 1);
}

TEST_F(ServicesLocalSocial, FailedInitialisationNeverCallsBackAndCanBeRetried) {
    services::LocalSocialSdk sdk;
    sdk.SetFailInitialization(true);
    int completions = 0;
    engine::LogCapture log;
    sdk.Init([&] { ++completions; });
    Frames(2);
    EXPECT_FALSE(sdk.IsInitialized());
    // The callback carries no failure, so a caller learns of one from IsInitialized or the log.
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(log.Contains("[Social] initialisation failed"));

    sdk.SetFailInitialization(false);
    sdk.Init([&] { ++completions; });
    Frames();
    EXPECT_TRUE(sdk.IsInitialized());
    // Both callbacks raise the same counter, so one completion shows that the failed attempt's
    // callback was not kept for the retry.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(sdk.InitCalls(), 2);
}

TEST_F(ServicesLocalSocial, ActivationCountsOnlyOnceInitialised) {
    services::LocalSocialSdk sdk;
    sdk.ActivateApp();
    EXPECT_EQ(sdk.Activations(), 0);
    // An empty callback is accepted.
    sdk.Init({});
    Frames();
    sdk.ActivateApp();
    EXPECT_EQ(sdk.Activations(), 1);
}

TEST_F(ServicesLocalSocial, PendingInitialisationOfAGoneSdkDoesNothing) {
    // Declared outside the scope so that a late callback would be counted here.
    int completions = 0;
    {
        services::LocalSocialSdk sdk;
        sdk.Init([&] { ++completions; });
    }
    Frames(2);
    EXPECT_EQ(completions, 0);
}

} // namespace
