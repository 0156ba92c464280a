/*
 * The first copy to awake claims the static reference, and both Awake and a return from the
 * background go through ActivateOrInitialize, which chooses the call from the SDK's own state.
 */
#include "utils/FacebookInitializer.h"

#include "services/social/SocialSdk.h"

void FacebookInitializer::Create() {
    engine::GameObject::Create(c_ObjectName)->AddComponent<FacebookInitializer>();
}

void FacebookInitializer::Awake() {
    if (m_Instance && m_Instance.Get() != this) {
        Destroy(this);
        return;
    }
    m_Instance = this;
    gameObject()->SetParent(nullptr);
    gameObject()->DontDestroyOnLoad();
    // Reached only by the kept instance, so a duplicate never causes an activation of its own.
    ActivateOrInitialize();
}

void FacebookInitializer::OnApplicationPause(bool paused) {
    if (paused) return;
    if (m_Instance.Get() != this) return; // a copy waiting to be removed
    ActivateOrInitialize();
}

void FacebookInitializer::ActivateOrInitialize() {
    auto& sdk = services::SocialSdk::Instance();
    if (sdk.IsInitialized())
        sdk.ActivateApp();
    else
        sdk.Init([] { services::SocialSdk::Instance().ActivateApp(); });
}
