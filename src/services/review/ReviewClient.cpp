/*
 * Makes review clients through the installed factory, or a LocalReviewClient when none is set;
 * unlike a shared instance, each Create call hands ownership to the caller.
 */
#include "services/review/ReviewClient.h"

#include "services/review/LocalReviewClient.h"

namespace services {

namespace {
ReviewClient::Factory& InstalledFactory() {
    static ReviewClient::Factory factory;
    return factory;
}
} // namespace

std::unique_ptr<ReviewClient> ReviewClient::Create() {
    if (auto& factory = InstalledFactory()) return factory();
    return std::make_unique<LocalReviewClient>();
}

void ReviewClient::SetFactory(Factory factory) {
    InstalledFactory() = std::move(factory);
}

} // namespace services
