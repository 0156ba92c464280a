#include "utils/InAppReview.h"

#include "engine/Store.h"
#include "services/review/ReviewClient.h"

using services::ReviewErrorCode;
using services::ReviewOperation;

void InAppReview::Create() {
    auto* obj = engine::GameObject::Create(c_ObjectName);
    s_Instance = obj->AddComponent<InAppReview>();
    obj->DontDestroyOnLoad();
}

bool InAppReview::HasUserReviewed() {
    return engine::Store::GetInt(HAS_REVIEWED_KEY, 0) == 1;
}

void InAppReview::SetHasUserReviewed(bool reviewed) {
    engine::Store::SetInt(HAS_REVIEWED_KEY, reviewed ? 1 : 0);
    engine::Store::Save();
}

void InAppReview::Start() {
    EnsureClient();
}

void InAppReview::EnsureClient() {
    if (!m_ReviewManager) m_ReviewManager = services::ReviewClient::Create();
}

void InAppReview::Show() {
    if (HasUserReviewed()) return;
    // One dialog at a time: a second end of round while the first request is open asks nothing more.
    if (m_Request.IsRunning()) return;
    m_Request = StartRoutine(RequestReview());
}

engine::Routine InAppReview::RequestReview() {
    EnsureClient(); // Show may come before the first frame has started this component
    std::shared_ptr<ReviewOperation> request = m_ReviewManager->RequestReviewFlow();
    auto requested = [request] { return request->IsDone(); };
    co_await engine::WaitUntil(requested);
    if (request->Error() != ReviewErrorCode::NoError) co_return;

    std::shared_ptr<ReviewOperation> launch = m_ReviewManager->LaunchReviewFlow(request->Result());
    auto launched = [launch] { return launch->IsDone(); };
    co_await engine::WaitUntil(launched);
    if (launch->Error() != ReviewErrorCode::NoError) co_return;
    SetHasUserReviewed(true);
}
