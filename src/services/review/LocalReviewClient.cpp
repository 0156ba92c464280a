/*
 * Simulates the two-step review flow: a request yields a token, and a launch must present one that
 * was issued. Requests and failing launches complete through the main-thread queue in a later
 * frame, whereas a good launch is handed to ReviewDialog, which completes it. Counters, forced
 * errors and the last token are shared by all clients.
 */
#include "services/review/LocalReviewClient.h"

#include "engine/Time.h"
#include "engine/World.h"
#include "services/review/ReviewDialog.h"

namespace services {

namespace {
struct Behaviour {
    ReviewErrorCode requestError = ReviewErrorCode::NoError;
    ReviewErrorCode launchError = ReviewErrorCode::NoError;
    int requests = 0;
    int launches = 0;
    long long nextToken = 0;
};

Behaviour& B() {
    static Behaviour b;
    return b;
}

// Like a real SDK, results come back through the main-thread queue; this one waits there for a later frame.
void CompleteLater(std::weak_ptr<ReviewOperation> op, long long startFrame, ReviewErrorCode error,
                   ReviewInfo info) {
    // Only a weak reference is captured, so an operation that its caller has dropped is not kept
    // alive and its completion is skipped.
    engine::MainThreadQueue::Post([op, startFrame, error, info] {
        auto live = op.lock();
        if (!live) return;
        // An operation started in frame 10 is posted again while the count is still 10 and
        // completes once it reads 11 or more. Callers therefore never see a result in the frame of
        // the call.
        if (engine::Time::frameCount() <= startFrame) {
            CompleteLater(op, startFrame, error, info);
            return;
        }
        live->Complete(error, info);
    });
}
} // namespace

std::shared_ptr<ReviewOperation> LocalReviewClient::RequestReviewFlow() {
    ++B().requests;
    auto op = std::make_shared<ReviewOperation>();
    ReviewInfo info;
    // A request set to fail uses up no token and leaves info.token at 0, which a launch rejects.
    if (B().requestError == ReviewErrorCode::NoError) info.token = ++B().nextToken;
    CompleteLater(op, engine::Time::frameCount(), B().requestError, info);
    return op;
}

std::shared_ptr<ReviewOperation> LocalReviewClient::LaunchReviewFlow(const ReviewInfo& info) {
    ++B().launches;
    auto op = std::make_shared<ReviewOperation>();
    ReviewErrorCode error = B().launchError;
    // Issued tokens run from 1 to nextToken: after two good requests 1 and 2 are accepted, while 0
    // and 3 fail. This check overrides an error set through SetLaunchError.
    if (info.token <= 0 || info.token > B().nextToken) error = ReviewErrorCode::ErrorLaunchingFlow;
    if (error != ReviewErrorCode::NoError)
        CompleteLater(op, engine::Time::frameCount(), error, {});
    else
        ReviewDialog::Show(op);
    return op;
}

void LocalReviewClient::SetRequestError(ReviewErrorCode error) {
    B().requestError = error;
}
void LocalReviewClient::SetLaunchError(ReviewErrorCode error) {
    B().launchError = error;
}
int LocalReviewClient::RequestCount() {
    return B().requests;
}
int LocalReviewClient::LaunchCount() {
    return B().launches;
}

void LocalReviewClient::Reset() {
    auto token = B().nextToken; // tokens stay unique across resets
    B() = Behaviour{};
    B().nextToken = token;
}

} // namespace services
