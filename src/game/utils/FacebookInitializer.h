#pragma once
// Starts the social SDK when the app starts and reports an app activation then and at every return from the
// background. One instance lives for the whole process; any other copy removes itself.
#include "engine/Object.h"

class FacebookInitializer : public engine::ComponentT<FacebookInitializer> {
  public:
    static constexpr const char* c_ObjectName = "Facebook Initializer";

    // Start-up operation: creates the object that carries the one instance.
    static void Create();
    static FacebookInitializer* Instance() { return m_Instance.Get(); }

    void Awake() override;
    void OnApplicationPause(bool paused) override;

  private:
    // Activation when the SDK is ready, otherwise initialisation with the activation as its completion.
    static void ActivateOrInitialize();

    static inline engine::Ref<FacebookInitializer> m_Instance;
};
