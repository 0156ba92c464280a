#pragma once

namespace services {

// How a review operation ended. Only NoError means it went through.
enum class ReviewErrorCode { NoError = 0, PlayStoreNotFound, ErrorRequestingFlow, ErrorLaunchingFlow };

} // namespace services
