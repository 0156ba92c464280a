#pragma once
// A clean world for each engine test: scenes built by lambdas, a boot, and frames with a given dt and
// pointer. Probe components write their callbacks into a journal ("Name.Callback") so that a test can compare
// the order of a whole frame in one line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace enginetest {

using Journal = std::vector<std::string>;

inline Journal& TheJournal() {
    static Journal j;
    return j;
}
inline void Note(const std::string& line) {
    TheJournal().push_back(line);
}

// Records every callback as "<object name>.<callback>"; a hook, when set, runs inside that callback.
class Probe : public engine::ComponentT<Probe> {
  public:
    using Hook = std::function<void(Probe&)>;
    Hook onAwake, onEnable, onStart, onUpdate, onLateUpdate, onDisable, onDestroy, onPause;

    void Awake() override { Record("Awake", onAwake); }
    void OnEnable() override { Record("OnEnable", onEnable); }
    void Start() override { Record("Start", onStart); }
    void Update() override { Record("Update", onUpdate); }
    void LateUpdate() override { Record("LateUpdate", onLateUpdate); }
    void OnDisable() override { Record("OnDisable", onDisable); }
    void OnDestroy() override { Record("OnDestroy", onDestroy); }
    void OnApplicationPause(bool paused) override { Record(paused ? "Pause" : "Resume", onPause); }

  private:
    void Record(const char* what, const Hook& hook) {
        Note(Name() + "." + what);
        if (hook) hook(*this);
    }
};

class EngineFixture : public ::testing::Test {
  protected:
    static constexpr float c_Dt = 0.1f;

    void SetUp() override { ResetWorld(); }
    void TearDown() override { ResetWorld(); }

    static void ResetWorld() {
        engine::World::Shutdown();
        engine::Time::Reset();
        engine::Input::Reset();
        engine::Resources::Clear();
        TheJournal().clear();
    }

    static void Scene(int index, std::function<void()> build) {
        engine::SceneManager::RegisterScene(index, std::move(build));
    }
    static void Boot(int firstScene = 0) { engine::World::Boot(firstScene); }
    // Registers scene 0 with this builder and boots it.
    static void BootWith(std::function<void()> build) {
        Scene(0, std::move(build));
        Boot(0);
    }

    void Frame(float dt = c_Dt) { engine::World::Frame(dt, m_Pointer); }
    void Frame(float dt, engine::PointerState pointer) {
        m_Pointer = pointer;
        Frame(dt);
    }
    void Frames(int n, float dt = c_Dt) {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }

    // The journal so far, emptied.
    static Journal Take() { return std::exchange(TheJournal(), {}); }

    // An object (in the active scene, or under parent) with a probe.
    static Probe* Probed(const std::string& name, engine::GameObject* parent = nullptr) {
        return engine::GameObject::Create(name, parent)->AddComponent<Probe>();
    }

    engine::PointerState m_Pointer;
};

} // namespace enginetest
