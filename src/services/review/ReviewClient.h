#pragma once
// What the game needs of the store's in-app review API (Google Play): request a review flow, then launch it
// with what the request handed over. Both complete later with an error code. Nothing tells whether the
// player actually rated the game.
#include <functional>
#include <memory>

#include "services/review/ReviewInfo.h"
#include "services/review/ReviewOperation.h"

namespace services {

class ReviewClient {
  public:
    virtual ~ReviewClient() = default;

    virtual std::shared_ptr<ReviewOperation> RequestReviewFlow() = 0;
    virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;

    using Factory = std::function<std::unique_ptr<ReviewClient>()>;
    // A new client: the local stand-in unless another factory is installed.
    static std::unique_ptr<ReviewClient> Create();
    // Installs the factory of another API (a real binding, a test double); empty goes back to the stand-in.
    static void SetFactory(Factory factory);
};

} // namespace services
