#pragma once
// Stand-in for the store's review API. A request completes in the SDK-callback step of the next frame; a
// launch shows a simple rating dialog (ReviewDialog) and completes when the player closes it with either
// button, as the real API does, whatever the player chose. Either step can be told to fail; a dialog that
// goes away without a button (its scene was unloaded) completes its launch with ErrorLaunchingFlow.
#include "services/review/ReviewClient.h"
#include "services/review/ReviewErrorCode.h"

namespace services {

class LocalReviewClient : public ReviewClient {
  public:
    std::shared_ptr<ReviewOperation> RequestReviewFlow() override;
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) override;

    // Process-wide behaviour of every stand-in client (scripts, tests): the error each step completes with.
    static void SetRequestError(ReviewErrorCode error);
    static void SetLaunchError(ReviewErrorCode error);
    // Counts of calls since launch or the last Reset.
    static int RequestCount();
    static int LaunchCount();
    // Back to success for both steps and zero counts.
    static void Reset();
};

} // namespace services
