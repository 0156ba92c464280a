/*
 * Drives the review prompt against LocalReviewClient and checks when it asks, what it stores and
 * when it stays quiet. Show makes the request at once, later frames launch the flow and open the
 * dialog, and a flow that completes stores HAS_REVIEWED_KEY as 1, which stops later requests. As
 * these steps are spread over frames, the tests run a set number of frames between an action and
 * its check. The controller tests put a GameController and an InAppReviewController in scene 1 and
 * invoke OnGameEnded by hand, so no round is played.
 */
#include "utils/InAppReview.h"
#include "ServicesTestWorld.h"
#include "core/GameController.h"
#include "data/PieceData.h"
#include "services/review/ReviewDialog.h"
#include "utils/InAppReviewController.h"

using services::LocalReviewClient;
using services::ReviewErrorCode;
using servicestest::ServicesWorld;

namespace {

class UtilsInAppReview : public ServicesWorld {
  protected:
    // The registration has to come before Boot, so that the reviewer is created with the world. A
    // test that shuts the world down calls this again for the next one.
    void BootWithReviewer(int scene = 0) {
        engine::SceneManager::RegisterStartupOperation(&InAppReview::Create);
        Boot(scene);
        Frames(); // the reviewer starts and makes its client
    }
    static bool DialogShown() { return engine::GameObject::Find("ReviewDialog") != nullptr; }
};

TEST_F(UtilsInAppReview, StoredFlagReadsTrueOnlyForOne) {
    const struct {
        bool stored;
        int value;
        bool reviewed;
    } cases[] = {{false, 0, false}, {true, 0, false}, {true, 1, true}, {true, 2, false}, {true, -1, false}};
    for (const auto& c : cases) {
        engine::Store::OpenInMemory();
        // A row with stored false leaves the key out, so its value is unused and the answer for a
        // missing key is checked. The values 2 and -1 show that the flag must be exactly 1, not
        // just nonzero.
        if (c.stored) engine::Store::SetInt("HAS_REVIEWED_KEY", c.value);
        EXPECT_EQ(InAppReview::HasUserReviewed(), c.reviewed) << c.stored << " " << c.value;
    }
}

TEST_F(UtilsInAppReview, SettingTheFlagIsSavedAtOnce) {
    for (bool reviewed : {true, false}) {
        engine::Store::Open(m_Dir);
        InAppReview::SetHasUserReviewed(reviewed);
        engine::Store::Close(); // no save of our own: the setter must have saved
        engine::Store::Open(m_Dir);
        // The default of -1 tells a missing key from a stored 0. The second pass reuses the
        // folder, so false has to overwrite the 1 saved by the first.
        EXPECT_EQ(engine::Store::GetInt("HAS_REVIEWED_KEY", -1), reviewed ? 1 : 0);
        EXPECT_EQ(InAppReview::HasUserReviewed(), reviewed);
    }
}

TEST_F(UtilsInAppReview, CompletedLaunchIsRememberedAndNeverAskedAgain) {
    BootWithReviewer();
    InAppReview* review = InAppReview::Instance();
    ASSERT_NE(review, nullptr);
    review->Show();
    EXPECT_EQ(LocalReviewClient::RequestCount(), 1);
    Frames(2); // the request completes, the routine launches the flow
    ASSERT_TRUE(DialogShown());
    EXPECT_FALSE(InAppReview::HasUserReviewed());

    Click("ReviewLaterButton"); // the API does not say what the player chose
    Frames();
    EXPECT_TRUE(InAppReview::HasUserReviewed());
    EXPECT_FALSE(review->IsRequesting());

    review->Show();
    Frames(2);
    EXPECT_EQ(LocalReviewClient::RequestCount(), 1);
    EXPECT_FALSE(DialogShown());
}

TEST_F(UtilsInAppReview, FailedAttemptStoresNothingAndTheNextOneAsksAgain) {
    const struct {
        const char* what;
        ReviewErrorCode requestError, launchError;
        bool unloadDialog;
    } cases[] = {
        {"request fails", ReviewErrorCode::ErrorRequestingFlow, ReviewErrorCode::NoError, false},
        {"launch fails", ReviewErrorCode::NoError, ReviewErrorCode::ErrorLaunchingFlow, false},
        {"dialog unloaded", ReviewErrorCode::NoError, ReviewErrorCode::NoError, true},
    };
    for (const auto& c : cases) {
        // The shutdown drops the registered scenes, so they are registered again before the boot
        // that builds scene 0.
        engine::World::Shutdown();
        engine::Store::OpenInMemory();
        LocalReviewClient::Reset();
        RegisterScenes();
        BootWithReviewer();
        LocalReviewClient::SetRequestError(c.requestError);
        LocalReviewClient::SetLaunchError(c.launchError);

        InAppReview::Instance()->Show();
        Frames(5); // each step completes a frame after it was asked and is seen a frame later
        if (c.unloadDialog) {
            EXPECT_TRUE(DialogShown()) << c.what;
            // Leaving scene 0 takes the open dialog away without a click. The reviewer itself
            // outlives the load: Instance() is used again right after.
            LoadScene(1);
            Frames();
        }
        EXPECT_FALSE(InAppReview::Instance()->IsRequesting()) << c.what;
        // HasKey is stricter than HasUserReviewed here: even a stored 0 would fail the row.
        EXPECT_FALSE(engine::Store::HasKey("HAS_REVIEWED_KEY")) << c.what;
        // A failed request ends the attempt before the launch, so that row expects 0 launches and
        // the other two expect 1.
        EXPECT_EQ(LocalReviewClient::LaunchCount(), c.requestError == ReviewErrorCode::NoError ? 1 : 0)
            << c.what;

        LocalReviewClient::SetRequestError(ReviewErrorCode::NoError);
        LocalReviewClient::SetLaunchError(ReviewErrorCode::NoError);
        InAppReview::Instance()->Show();
        EXPECT_EQ(LocalReviewClient::RequestCount(), 2) << c.what;
    }
}

TEST_F(UtilsInAppReview, ShowWhileARequestIsOpenAsksOnce) {
    BootWithReviewer();
    InAppReview::Instance()->Show();
    Frames(2);
    InAppReview::Instance()->Show();
    Frames(2);
    EXPECT_EQ(LocalReviewClient::RequestCount(), 1);
    EXPECT_EQ(engine::FindObjectsOfType<services::ReviewDialog>().size(), 1u);
}

// The game scene: a round controller for the chosen piece (kept inactive: only its events are used here)
// and the review controller.
class UtilsInAppReviewController : public UtilsInAppReview {
  protected:
    void PlayPiece(PieceData* piece) {
        PlayerData::SetSelectedLevel(piece->LevelID());
        PlayerData::SetSelectedLevelPiece(piece->PieceIndex());
        // The builder runs later, when LoadScene builds scene 1. It sets the piece before it
        // creates the review controller, so the piece is there when that controller starts and
        // looks.
        m_SceneContents = [piece](int scene) {
            if (scene != 1) return;
            auto* holder = engine::GameObject::Create("GameController");
            holder->SetActive(false);
            holder->AddComponent<GameController>()->SetPieceData(piece);
            engine::GameObject::Create("InAppReviewController")->AddComponent<InAppReviewController>();
        };
        LoadScene(1);
        Frames(2); // the review controller starts and checks a frame later
    }
    static void EndDrawing() { GameController::Instance()->OnGameEnded.Invoke(); }
};

TEST_F(UtilsInAppReviewController, AsksAtTheEndOfDrawingOnlyForMarkedPieces) {
    const struct {
        bool marked, progressReviewed, flagStored;
        int requests;
    } cases[] = {
        {true, false, false, 1}, {false, false, false, 0}, {false, false, true, 0},
        {true, true, false, 0}, // the progress says the player reviewed: no subscription
        {true, false, true, 0}, // subscribed, but Show returns at once
    };
    for (const auto& c : cases) {
        engine::World::Shutdown();
        engine::Store::OpenInMemory();
        LocalReviewClient::Reset();
        AllLevelsData::Reset();
        RegisterScenes();
        Catalogue({{.name = "a", .id = 1, .columns = 2, .rows = 1, .reviewPieces = {1}}});
        PlayerData::SetHasReviewed(c.progressReviewed);
        if (c.flagStored) InAppReview::SetHasUserReviewed(true);
        BootWithReviewer();

        // The 2 x 1 level has pieces 0 and 1 and marks only piece 1, so the index picks a marked
        // or an unmarked piece.
        PlayPiece(Piece(0, c.marked ? 1 : 0));
        ASSERT_NE(GameController::Instance(), nullptr);
        const bool subscribed = c.marked && !c.progressReviewed;
        EXPECT_EQ(GameController::Instance()->OnGameEnded.Count(), subscribed ? 1 : 0);
        EndDrawing();
        // The review controller leaves the event on its first call, so the second end of drawing
        // reaches no listener.
        EXPECT_EQ(GameController::Instance()->OnGameEnded.Count(), 0);
        EndDrawing(); // once per game scene
        Frames(2);
        EXPECT_EQ(LocalReviewClient::RequestCount(), c.requests)
            << c.marked << c.progressReviewed << c.flagStored;
    }
}

TEST_F(UtilsInAppReviewController, LeavesTheControllersEventWhenItsSceneGoes) {
    Catalogue({{.name = "a", .id = 1, .columns = 1, .rows = 1, .reviewPieces = {0}}});
    BootWithReviewer();
    PlayPiece(Piece(0, 0));
    GameController* controller = GameController::Instance();
    ASSERT_EQ(controller->OnGameEnded.Count(), 1);
    // Only the review controller goes. The GameController stays alive, so its event can still be
    // counted; a listener left there would point into a destroyed object.
    engine::Object::DestroyImmediate(engine::GameObject::Find("InAppReviewController"));
    EXPECT_EQ(controller->OnGameEnded.Count(), 0);
}

} // namespace
