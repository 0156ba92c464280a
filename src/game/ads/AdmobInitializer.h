#pragma once
// Starts the ads SDK once per process: request configuration (child-directed treatment, test devices,
// maximum content rating), then initialisation. Placements wait for IsInitialized before any request.
#include "AdmobConfig.h"
#include "engine/Object.h"
#include "services/ads/AdTypes.h"

class AdmobInitializer : public engine::ComponentT<AdmobInitializer> {
  public:
    // False until the SDK reports that initialisation is complete; never cleared.
    static bool IsInitialized() { return s_IsInitialized; }

    // G, MA, PG and T map to the same ratings; Unspecified and any other value to unspecified.
    static ads::MaxAdContentRating GetMaxAdContentRating(MaxAdContentRatingTypes type);
    // The SDK's completion callback (on the main thread).
    static void OnInitialize(const ads::InitializationStatus& status);

    void Start() override;

    // Back to "not initialised" (tests).
    static void Reset() { s_IsInitialized = false; }

  private:
    static bool s_IsInitialized;
};
