#pragma once
// Asks the store for its rating dialog through the in-app review API, and stops asking for good once a
// launched review flow has completed without error (the flag "HAS_REVIEWED_KEY" in the store). One instance
// lives for the whole process.
#include <memory>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace services {
class ReviewClient;
}

class InAppReview : public engine::ComponentT<InAppReview> {
  public:
    static constexpr const char* HAS_REVIEWED_KEY = "HAS_REVIEWED_KEY";
    static constexpr const char* c_ObjectName = "InApp Reviewer";

    // Start-up operation: creates the object that carries the one instance and keeps it across scene loads.
    static void Create();
    static InAppReview* Instance() { return s_Instance.Get(); }

    // True when the store holds 1 under HAS_REVIEWED_KEY. Setting it writes 1 or 0 and saves at once.
    static bool HasUserReviewed();
    static void SetHasUserReviewed(bool reviewed);

    void Start() override;

    // Starts a review request unless the player has reviewed already or a request is still under way.
    void Show();
    // The review flow: request it, then launch it; only a launch that completes without error is remembered.
    engine::Routine RequestReview();
    bool IsRequesting() const { return m_Request.IsRunning(); }

  private:
    void EnsureClient();

    static inline engine::Ref<InAppReview> s_Instance;
    std::shared_ptr<services::ReviewClient> m_ReviewManager;
    engine::RoutineHandle m_Request;
};
