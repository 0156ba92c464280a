/*
 * Takes the local review client through its two steps: a request yields a ReviewInfo, and a launch
 * given that info shows a dialog until the player answers. Each step returns an operation that is
 * polled with IsDone and Error while frames run. Forced errors are static and shared by all
 * clients, so a test that sets one puts it back to NoError before it goes on.
 */
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/utils/ServicesTestWorld.h"
#include "services/review/ReviewDialog.h"

using services::LocalReviewClient;
using services::ReviewErrorCode;
using servicestest::ServicesWorld;

namespace {

class ServicesLocalReview : public ServicesWorld {
  protected:
    void SetUp() override {
        ServicesWorld::SetUp();
        Boot(0);
    }
    // A request that went through, ready for the launch.
    services::ReviewInfo Requested() {
        // The result is read only after frames have run and the operation has reported that it is
        // done.
        auto request = m_Client.RequestReviewFlow();
        Frames();
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->Error(), ReviewErrorCode::NoError);
        return request->Result();
    }
    LocalReviewClient m_Client;
};

// Both buttons end the launch with NoError, so the outcome does not tell a caller whether the
// player chose to rate.
TEST_F(ServicesLocalReview, EitherButtonClosesTheDialogWithoutError) {
    for (const char* button : {"ReviewRateButton", "ReviewLaterButton"}) {
        // A control of the scene under the dialog: the dialog must keep the touch for itself.
        auto* under = engine::GameObject::Create("UnderButton");
        // Anchors from corner to corner with no extra size fill the parent, so this control lies
        // under both dialog buttons wherever they are placed.
        under->Rect().anchorMin = {0, 0};
        under->Rect().anchorMax = {1, 1};
        under->Rect().sizeDelta = {0, 0};
        under->AddComponent<engine::Image>();
        int underClicks = 0;
        under->AddComponent<engine::Button>()->onClick.Add([&] { ++underClicks; });

        auto launch = m_Client.LaunchReviewFlow(Requested());
        ASSERT_NE(engine::GameObject::Find("ReviewDialog"), nullptr);
        ASSERT_NE(engine::GameObject::Find("ReviewRateButton"), nullptr);
        ASSERT_NE(engine::GameObject::Find("ReviewLaterButton"), nullptr);
        Frames(3);
        EXPECT_FALSE(launch->IsDone()) << "waits for the player";

        Click(button);
        EXPECT_TRUE(launch->IsDone()) << button;
        EXPECT_EQ(launch->Error(), ReviewErrorCode::NoError) << button;
        EXPECT_EQ(engine::GameObject::Find("ReviewDialog"), nullptr) << button;
        EXPECT_EQ(underClicks, 0) << button;
        // The click handler refers to underClicks, which ends with this pass, so the button has to
        // go before the next one.
        engine::Object::Destroy(under);
        Frames();
    }
}

TEST_F(ServicesLocalReview, DialogGoneWithItsSceneEndsTheLaunchWithAnError) {
    auto launch = m_Client.LaunchReviewFlow(Requested());
    // No button can finish the launch once the dialog is gone. It must still complete, or a caller
    // polling IsDone would wait for ever.
    LoadScene(1);
    EXPECT_EQ(engine::GameObject::Find("ReviewDialog"), nullptr);
    EXPECT_TRUE(launch->IsDone());
    EXPECT_EQ(launch->Error(), ReviewErrorCode::ErrorLaunchingFlow);
}

TEST_F(ServicesLocalReview, StepsToldToFailCompleteLaterWithTheirError) {
    LocalReviewClient::SetRequestError(ReviewErrorCode::PlayStoreNotFound);
    auto request = m_Client.RequestReviewFlow();
    // Even a forced failure is not reported inside the call, so callers can treat success and
    // failure alike.
    EXPECT_FALSE(request->IsDone());
    Frames();
    EXPECT_EQ(request->Error(), ReviewErrorCode::PlayStoreNotFound);
    // Cleared here because Requested() below expects its own request to succeed.
    LocalReviewClient::SetRequestError(ReviewErrorCode::NoError);

    LocalReviewClient::SetLaunchError(ReviewErrorCode::ErrorLaunchingFlow);
    auto launch = m_Client.LaunchReviewFlow(Requested());
    EXPECT_EQ(engine::GameObject::Find("ReviewDialog"), nullptr);
    Frames();
    EXPECT_EQ(launch->Error(), ReviewErrorCode::ErrorLaunchingFlow);
    LocalReviewClient::SetLaunchError(ReviewErrorCode::NoError);

    // A launch with nothing a request handed over fails as well.
    auto unrequested = m_Client.LaunchReviewFlow({});
    Frames();
    EXPECT_EQ(unrequested->Error(), ReviewErrorCode::ErrorLaunchingFlow);
    // Failed calls count too: the forced failure and the one inside Requested() make two requests,
    // the forced failure and the empty info two launches.
    EXPECT_EQ(LocalReviewClient::RequestCount(), 2);
    EXPECT_EQ(LocalReviewClient::LaunchCount(), 2);
}

} // namespace
