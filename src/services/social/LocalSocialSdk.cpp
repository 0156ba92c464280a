/*
 * Simulates a social SDK whose initialisation finishes in a later frame. Init queues a completion
 * that marks the shared state initialised and then runs the caller's callback. ActivateApp counts
 * only after that point; earlier calls are logged as errors and ignored.
 */
#include "services/social/LocalSocialSdk.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace services {

// Kept apart from the SDK object so that queued completions can watch it through a weak pointer
// and notice when the SDK is gone.
struct LocalSocialSdk::State {
    bool initialized = false;
    bool failInit = false;
    int initCalls = 0;
    int activations = 0;
};

LocalSocialSdk::LocalSocialSdk() : m_State(std::make_shared<State>()) {}

bool LocalSocialSdk::IsInitialized() const {
    return m_State->initialized;
}
void LocalSocialSdk::SetFailInitialization(bool fail) {
    m_State->failInit = fail;
}
int LocalSocialSdk::InitCalls() const {
    return m_State->initCalls;
}
int LocalSocialSdk::Activations() const {
    return m_State->activations;
}

void LocalSocialSdk::Init(std::function<void()> onInitComplete) {
    ++m_State->initCalls;
    // The outcome is fixed when Init is called; changing the setting while a completion is pending
    // affects only later calls.
    const bool fail = m_State->failInit;
    std::weak_ptr<State> weak = m_State;
    CompleteLater(weak, engine::Time::frameCount(), [weak, fail, done = std::move(onInitComplete)] {
        auto state = weak.lock();
        if (!state) return;
        if (fail) {
            engine::Log::Error("[Social] initialisation failed");
            return;
        }
        // Set before the callback runs, so the callback can call ActivateApp straight away.
        state->initialized = true;
        engine::Log::Info("[Social] initialised");
        if (done) done();
    });
}

// Like a real SDK, the result comes back through the main-thread queue; it waits there until a later frame.
void LocalSocialSdk::CompleteLater(std::weak_ptr<State> state, long long startFrame,
                                   std::function<void()> done) {
    engine::MainThreadQueue::Post([state, startFrame, done = std::move(done)]() mutable {
        // Checked on every pass, so a destroyed SDK also ends the reposting.
        if (state.expired()) return;
        // An Init in frame 5 keeps being posted again while the count is 5 and finishes at 6 or
        // later, so the callback never runs inside Init itself.
        if (engine::Time::frameCount() <= startFrame) {
            CompleteLater(std::move(state), startFrame, std::move(done));
            return;
        }
        done();
    });
}

void LocalSocialSdk::ActivateApp() {
    if (!m_State->initialized) {
        engine::Log::Error("[Social] app activation ignored: the SDK is not initialised");
        return;
    }
    ++m_State->activations;
    engine::Log::Info("[Social] app activated");
}

} // namespace services
