#pragma once
// An operation of the review API that completes later (on the main thread). The game polls IsDone frame by
// frame and then reads Error, and on success Result.
#include "services/review/ReviewErrorCode.h"
#include "services/review/ReviewInfo.h"

namespace services {

class ReviewOperation {
  public:
    bool IsDone() const { return m_Done; }
    ReviewErrorCode Error() const { return m_Error; }
    const ReviewInfo& Result() const { return m_Result; }

    // The client finishes the operation once; later calls change nothing.
    void Complete(ReviewErrorCode error, ReviewInfo result = {}) {
        if (m_Done) return;
        m_Done = true;
        m_Error = error;
        m_Result = result;
    }

  private:
    bool m_Done = false;
    ReviewErrorCode m_Error = ReviewErrorCode::NoError;
    ReviewInfo m_Result;
};

} // namespace services
