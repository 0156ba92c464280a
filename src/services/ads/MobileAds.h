#pragma once
// Entry point of the ads SDK for the game: request configuration, initialisation, and the SDK in use (the
// stand-in unless another one is set).
//
// Threads: every callback that the SDK delivers, on whatever thread, is handed to the main thread with
// engine::MainThreadQueue and runs at the frame's callback step (step 5 of World::Frame), in the order the
// SDK delivered it. So game handlers always run on the main thread, never inside the SDK call that caused
// them.
#include <functional>
#include <memory>

#include "services/ads/AdTypes.h"
#include "services/ads/AdsSdk.h"

namespace ads {

class MobileAds {
  public:
    static void SetRequestConfiguration(const RequestConfiguration& configuration);
    // onComplete runs on the main thread.
    static void Initialize(std::function<void(const InitializationStatus&)> onComplete);

    static AdsSdk& Sdk();
    // Replaces the SDK (tests, other platforms); nullptr goes back to the stand-in.
    static void SetSdk(std::shared_ptr<AdsSdk> sdk);

    // Runs fn on the main thread at the frame's callback step; callable from any thread.
    static void RunOnMainThread(std::function<void()> fn);
};

} // namespace ads
