/*
 * A routine hooks GameEnded to the controller's event only if player and piece qualify, and
 * m_Subscribed remembers that controller so that whichever of GameEnded and OnDestroy comes first
 * undoes the hook.
 */
#include "utils/InAppReviewController.h"

#include "core/GameController.h"
#include "data/PieceData.h"
#include "data/PlayerData.h"
#include "utils/InAppReview.h"

void InAppReviewController::Start() {
    StartRoutine(SubscribeNextFrame());
}

engine::Routine InAppReviewController::SubscribeNextFrame() {
    // The controller resolves the round's piece in its own start; a frame later it is there.
    co_await engine::WaitForFrame();
    GameController* controller = GameController::Instance();
    if (!controller || PlayerData::HasReviewed()) co_return;
    const PieceData* piece = controller->PieceData();
    if (!piece || !piece->RequestReview()) co_return;
    controller->OnGameEnded.Add(this, &InAppReviewController::GameEnded);
    m_Subscribed = controller;
}

// The handler is removed before the dialog is asked for, so a second OnGameEnded in the same scene
// no longer reaches it.
void InAppReviewController::GameEnded() {
    if (GameController* controller = m_Subscribed.Get())
        controller->OnGameEnded.Remove(this, &InAppReviewController::GameEnded);
    m_Subscribed.Reset();
    if (InAppReview* review = InAppReview::Instance()) review->Show();
}

// Covers a scene left before the drawing ended, when the handler is still registered. After
// GameEnded the reference is empty and nothing is removed.
void InAppReviewController::OnDestroy() {
    if (GameController* controller = m_Subscribed.Get())
        controller->OnGameEnded.Remove(this, &InAppReviewController::GameEnded);
    m_Subscribed.Reset();
}
