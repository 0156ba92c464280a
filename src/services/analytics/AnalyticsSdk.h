#pragma once
// What the game needs of an analytics service (GameAnalytics): initialise once per launch, progression
// events with or without a score, and design events whose parts are separated by colons. The game reads no
// result from any call. The SDK's own configuration (game key, secret key, build) is the binding's business:
// it is read from settings or the environment, never built into the code.
#include <memory>
#include <string>

#include "services/analytics/ProgressionStatus.h"

namespace services {

class AnalyticsSdk {
  public:
    virtual ~AnalyticsSdk() = default;

    virtual void Initialize() = 0;
    virtual void NewProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;
    virtual void NewProgressionEvent(ProgressionStatus status, const std::string& progression, int score) = 0;
    virtual void NewDesignEvent(const std::string& eventText) = 0;

    // The SDK the game talks to; the local stand-in until another one is installed.
    static AnalyticsSdk& Instance();
    // Installs another SDK (a real binding, a test double); nullptr goes back to the stand-in.
    static void SetInstance(std::unique_ptr<AnalyticsSdk> sdk);
};

} // namespace services
