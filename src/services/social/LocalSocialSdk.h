#pragma once
// Stand-in for the social service. Initialisation completes in the SDK-callback step of the next frame
// (or, when told to fail, ends without calling back and leaves the SDK uninitialised); app activations are
// counted and logged with the "[Social] " prefix.
#include <memory>

#include "services/social/SocialSdk.h"

namespace services {

class LocalSocialSdk : public SocialSdk {
  public:
    LocalSocialSdk();

    bool IsInitialized() const override;
    void Init(std::function<void()> onInitComplete) override;
    void ActivateApp() override;

    // Initialisations started from now on fail (true) or succeed (false).
    void SetFailInitialization(bool fail);

    int InitCalls() const;
    int Activations() const;

  private:
    struct State;
    static void CompleteLater(std::weak_ptr<State> state, long long startFrame, std::function<void()> done);
    // Pending completions hold it weakly: they do nothing once the SDK is gone.
    std::shared_ptr<State> m_State;
};

} // namespace services
