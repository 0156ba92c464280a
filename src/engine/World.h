#pragma once
// The runtime: the loaded scenes, the frame loop, routines, deferred destroys and scene loads.
// One frame (Frame) runs, in order: input, starts, updates, routines, handed-over SDK callbacks,
// late updates, layout, render, end-of-frame routines, destroys, scene load. docs/engine.md has the details.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

struct RoutineState {
    uint64_t id = 0;
    Routine::Handle handle;
    Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    double until = 0;         // WaitForSeconds: game time to resume at
    long long beganFrame = 0; // frame in which the current wait began
    bool beganBeforeEndOfFrame = true;
    std::function<bool()> condition; // WaitUntil
    std::string invokeName;          // delayed calls by name
    bool running = false;            // inside resume right now
    bool dead = false;               // finished or stopped; destroyed when not running
};

class SceneManager {
  public:
    using Builder = std::function<void()>;
    // The game registers one builder per build index; the builder creates the scene's objects.
    static void RegisterScene(int buildIndex, Builder builder);
    // Takes effect at the end of the current frame (or at once when no frame is running).
    static void LoadScene(int buildIndex);
    static int ActiveSceneIndex();
    static bool IsLoadPending();
    // (old build index, new build index), fired after the new scene is built and before the old one goes.
    static Event<int, int>& ActiveSceneChanged();
    // Runs once per launch, after the first scene has been built, before any of its components start.
    static void RegisterStartupOperation(std::function<void()> op);
};

// Callbacks that other threads (SDKs) hand to the main thread; run in order at step 5 of the frame.
class MainThreadQueue {
  public:
    static void Post(std::function<void()> fn);
    static void RunPending();
    static bool HasPending();
    // Called on the posting thread after each Post, so that a front end asleep between frames wakes up
    // (the desktop pushes an event). Set it before other threads post; empty: none.
    static void SetWakeHook(std::function<void()> wake);
};

class Application {
  public:
    static bool IsPaused();
    // Front ends: the app lost or regained focus; components get OnApplicationPause.
    static void SetPaused(bool paused);
    static bool IsQuitRequested();
    static void Quit();
};

class World {
  public:
    // Starts the engine with the first scene (build index). Call once per launch after registering scenes.
    static void Boot(int firstScene);
    // One frame of dt seconds with the pointer as given.
    static void Frame(float dt, const PointerState& pointer);
    // Seconds of game time from the last frame until the next frame that can change anything: 0 when the
    // next frame may (a change not drawn yet, a start, destroy or load pending, a routine waiting a frame or
    // a condition, a handed-over callback, a component busy in its steps), the earliest timed wait or
    // component wake-up otherwise, Component::c_NoWake when nothing will happen without input. A front end
    // may sleep that long (waking for input) instead of running frames. With reason, names what decided it.
    static double NextWake(std::string* reason = nullptr);
    // Hook for the renderer (step 8 of the frame).
    static void SetRenderHook(std::function<void()> hook);
    // Hook for the UI toolkit's pointer routing (step 1 of the frame, after the pointer is read).
    static void SetInputHook(std::function<void()> hook);
    // Tears everything down (tests). Registered scenes and start-up operations are forgotten too.
    static void Shutdown();
    // Carries out a pending scene load now (outside a frame).
    static void LoadPendingNow();
    static bool IsBooted();

    // Phase of the current frame, for routines and tests.
    enum class Phase {
        Idle,
        Input,
        Start,
        Update,
        Routines,
        Callbacks,
        LateUpdate,
        Layout,
        Render,
        EndOfFrame,
        Destroy,
        Load
    };
    static Phase CurrentPhase();

    // Every live component in creation order (for finds and the renderer).
    static const std::vector<Component*>& AllComponents();
    // Top-level objects of the loaded scene and the survivors, in creation order.
    static std::vector<GameObject*> RootObjects();
    // The same into a vector the caller keeps, so that a per-frame walk allocates nothing.
    static void RootObjects(std::vector<GameObject*>& out);

    // Internal (used by Object, GameObject, Component and routines).
    static void RegisterComponent(Component* c);
    // Takes a component out of the update step or puts it back (Component::SleepUpdates).
    static void SetUpdatesAsleep(Component* c, bool asleep);
    static void AddRoot(std::shared_ptr<GameObject> obj);
    static std::shared_ptr<GameObject> TakeRoot(GameObject* obj);
    static void RequestDestroy(Object* obj);
    static void DestroyNow(Object* obj);
    static bool IsBuilding();
    static void BeginBuild();
    static void EndBuild(); // awakens and enables everything created since BeginBuild
    static uint64_t StartRoutine(Component* owner, Routine routine, const std::string& invokeName = {});
    static void StopRoutine(uint64_t id);
    static void StopRoutinesOf(Component* owner);
    static void StopInvokes(Component* owner, const std::string& name);
    static bool IsInvoking(const Component* owner, const std::string& name);
    static bool IsRoutineRunning(uint64_t id);
    static RoutineState* CurrentRoutine();
    static void AwakenAndEnable(GameObject* root);
    static GameObject* TemplateRoot();
};

template <class T> T* FindObjectOfType(bool includeInactive) {
    for (Component* c : World::AllComponents()) {
        if (c->IsDestroyed() || !c->gameObject() || c->gameObject()->IsTemplate()) continue;
        if (!includeInactive && !c->gameObject()->ActiveInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Component* c : World::AllComponents()) {
        if (c->IsDestroyed() || !c->gameObject() || c->gameObject()->IsTemplate()) continue;
        if (!includeInactive && !c->gameObject()->ActiveInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
}

} // namespace engine
