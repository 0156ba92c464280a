#pragma once
// What the game needs of the social service (Facebook): whether it is initialised, initialisation with a
// completion callback, and app activation reports. Its configuration (application id, client token) is the
// binding's business and is never built into the code.
#include <functional>
#include <memory>

namespace services {

class SocialSdk {
  public:
    virtual ~SocialSdk() = default;

    virtual bool IsInitialized() const = 0;
    // Starts initialisation; onInitComplete runs on the main thread once it has succeeded.
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual void ActivateApp() = 0;

    // The SDK the game talks to; the local stand-in until another one is installed.
    static SocialSdk& Instance();
    // Installs another SDK (a real binding, a test double); nullptr goes back to the stand-in.
    static void SetInstance(std::unique_ptr<SocialSdk> sdk);
};

} // namespace services
