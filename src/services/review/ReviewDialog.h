#pragma once
// The stand-in's rating dialog: a dimmed full-screen layer that takes every touch, a panel with a title, a
// line of text and the buttons "ReviewRateButton" and "ReviewLaterButton". Either button closes it and
// completes the launch without error; a dialog destroyed any other way completes it with ErrorLaunchingFlow.
#include <memory>

#include "engine/Object.h"
#include "services/review/ReviewOperation.h"

namespace services {

class ReviewDialog : public engine::ComponentT<ReviewDialog> {
  public:
    static constexpr const char* c_ObjectName = "ReviewDialog";
    static constexpr const char* c_RateButtonName = "ReviewRateButton";
    static constexpr const char* c_LaterButtonName = "ReviewLaterButton";

    // Builds the dialog in the active scene, on top of what is there, for this launch operation.
    static ReviewDialog* Show(std::shared_ptr<ReviewOperation> launch);

    void RateClicked();
    void LaterClicked();
    void OnDestroy() override;

  private:
    void Close(const char* choice);

    std::shared_ptr<ReviewOperation> m_Launch;
};

} // namespace services
