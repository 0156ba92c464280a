#include "engine/World.h"

#include <algorithm>
#include <map>
#include <typeinfo>

#include "engine/Log.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "engine/VisualChanges.h"
#include "engine/audio/Audio.h"

namespace engine {

namespace {

struct State {
    std::vector<std::shared_ptr<GameObject>> roots;
    std::vector<Component*> components;
    // Per frame step, only the components whose class has that step, each in creation order.
    std::vector<Component*> updates;
    size_t updateIndex = 0;      // the update step's place in `updates` while it runs
    bool updateSleepers = false; // components fell asleep since `updates` was last swept
    std::vector<Component*> lateUpdates;
    std::vector<Component*> layouts;
    size_t layoutsAlways = 0; // layout components that want every layout step
    // The rectangle epoch and canvas size after the last layout step that moved nothing.
    uint64_t laidOutEpoch = ~uint64_t(0);
    Vec2 laidOutCanvas;
    // Enabled since the last start step and not started yet; the step sorts it into creation order.
    std::vector<Component*> startQueue;
    std::vector<Component*> startLater;
    std::vector<Component*> pendingAwake;
    int building = 0;
    uint64_t nextOrder = 0;
    std::vector<std::unique_ptr<RoutineState>> routines;
    std::vector<std::unique_ptr<RoutineState>> freeRoutines;
    size_t routineStates = 0; // made so far (running and kept)
    uint64_t nextRoutine = 0;
    RoutineState* currentRoutine = nullptr;
    std::vector<std::weak_ptr<Object>> destroyQueue;
    bool componentsDirty = false;
    std::map<int, SceneManager::Builder> scenes;
    std::vector<std::function<void()>> startupOps;
    Event<int, int> sceneChanged;
    int activeScene = -1;
    int buildingScene = -1;
    int pendingLoad = -1;
    bool booted = false;
    bool paused = false;
    bool quit = false;
    World::Phase phase = World::Phase::Idle;
    std::function<void()> renderHook;
    std::function<void()> inputHook;
    uint64_t changesAtRender = 0; // VisualChanges::Count() as the last render step left it
};

State& S() {
    static State s;
    return s;
}

std::mutex& QueueMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& Queue() {
    static std::vector<std::function<void()>> q;
    return q;
}
std::function<void()>& WakeHook() {
    static std::function<void()> wake;
    return wake;
}

void CompactComponents() {
    auto& s = S();
    if (!s.componentsDirty) return;
    auto gone = [](Component* c) { return c->IsDestroyed(); };
    std::erase_if(s.components, gone);
    std::erase_if(s.updates, gone);
    std::erase_if(s.lateUpdates, gone);
    std::erase_if(s.layouts, gone);
    s.layoutsAlways = size_t(std::count_if(s.layouts.begin(), s.layouts.end(),
                                           [](Component* c) { return !c->LayoutOnlyOnChange(); }));
    std::erase_if(s.startQueue, gone);
    std::erase_if(s.startLater, gone);
    s.componentsDirty = false;
}

void CompactRoutines() {
    auto& s = S();
    // Ended states are kept for the next routines to start: starting one in steady play allocates nothing.
    std::erase_if(s.routines, [&](std::unique_ptr<RoutineState>& r) {
        if (!r->dead || r->running) return false;
        if (r->handle) r->handle.destroy();
        r->handle = {};
        r->condition = nullptr; // what the last wait's condition owns goes now
        r->owner = nullptr;
        s.freeRoutines.push_back(std::move(r));
        return true;
    });
}

void Resume(RoutineState* r) {
    auto& s = S();
    RoutineState* prev = s.currentRoutine;
    s.currentRoutine = r;
    r->running = true;
    r->wait = WaitKind::None;
    r->condition = nullptr; // what the last wait's condition owns goes when that wait ends
    r->handle.resume();
    r->running = false;
    s.currentRoutine = prev;
    if (r->handle.done()) r->dead = true;
    if (r->dead && r->handle) {
        r->handle.destroy();
        r->handle = {};
    }
}

void Kill(RoutineState* r) {
    if (r->dead) return;
    r->dead = true;
    if (!r->running && r->handle) {
        r->handle.destroy();
        r->handle = {};
    }
}

void DestroyTree(GameObject* o);
void CarryOutDestroys();

// Between frames a destroy is carried out at once, except while the engine is calling components back: then
// it waits until the last callback is done, so that no component goes away in the middle of another's
// callback.
struct OutsideFrameCallbacks {
    OutsideFrameCallbacks() : m_Idle(S().phase == World::Phase::Idle) {
        if (m_Idle) S().phase = World::Phase::Load;
    }
    ~OutsideFrameCallbacks() {
        if (!m_Idle) return;
        S().phase = World::Phase::Idle;
        CarryOutDestroys();
    }
    bool m_Idle;
};

void DestroyComponentNow(Component* c) {
    if (c->IsDestroyed()) return;
    World::StopRoutinesOf(c);
    c->OnDisableIfEnabled();
    c->OnDestroy();
    World::StopRoutinesOf(c);
    c->MarkDestroyed();
    // What it drew must go; and a component asleep until its object changes (an animator writing an alpha
    // to a group or a graphic) must look again.
    if (GameObject* owner = c->gameObject()) owner->MarkChanged(ElementChange::Look);
    VisualChanges::Note();
    S().componentsDirty = true;
}

} // namespace

// Small private helpers on Component, kept here to leave the header readable.
void Component::OnDisableIfEnabled() {
    if (m_EnabledCalled) {
        m_EnabledCalled = false;
        OnDisable();
    }
}
void Component::EnableNow() {
    m_EnabledCalled = true;
    if (!m_Started) S().startQueue.push_back(this);
    OnEnable();
}
void Component::MarkDestroyed() {
    m_Destroyed = true;
}

namespace {
void DestroyTree(GameObject* o) {
    if (o->IsDestroyed()) return;
    // Children first, then the object's own components.
    for (size_t i = 0; i < o->Children().size(); ++i)
        DestroyTree(o->Children()[i].get());
    for (size_t i = 0; i < o->Components().size(); ++i)
        DestroyComponentNow(o->Components()[i].get());
    o->MarkDestroyedObject();
}
} // namespace

// ---------------------------------------------------------------------------------------------- SceneManager

void SceneManager::RegisterScene(int buildIndex, Builder builder) {
    S().scenes[buildIndex] = std::move(builder);
}

void SceneManager::LoadScene(int buildIndex) {
    auto& s = S();
    if (!s.scenes.count(buildIndex)) {
        Log::Error("SceneManager: no scene with build index " + std::to_string(buildIndex));
        return;
    }
    s.pendingLoad = buildIndex;
    if (s.phase == World::Phase::Idle && s.booted) World::LoadPendingNow();
}

int SceneManager::ActiveSceneIndex() {
    return S().activeScene;
}
bool SceneManager::IsLoadPending() {
    return S().pendingLoad >= 0;
}
Event<int, int>& SceneManager::ActiveSceneChanged() {
    return S().sceneChanged;
}
void SceneManager::RegisterStartupOperation(std::function<void()> op) {
    S().startupOps.push_back(std::move(op));
}

// ----------------------------------------------------------------------------------------------
// MainThreadQueue

void MainThreadQueue::Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(QueueMutex());
    Queue().push_back(std::move(fn));
    if (WakeHook()) WakeHook()(); // under the lock: a hook being replaced is never called half-set
}

bool MainThreadQueue::HasPending() {
    std::lock_guard<std::mutex> lock(QueueMutex());
    return !Queue().empty();
}

void MainThreadQueue::SetWakeHook(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(QueueMutex());
    WakeHook() = std::move(wake);
}

void MainThreadQueue::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(QueueMutex());
        if (Queue().empty()) return;
        batch.swap(Queue());
    }
    for (auto& fn : batch)
        fn();
}

// ---------------------------------------------------------------------------------------------- Application

bool Application::IsPaused() {
    return S().paused;
}

void Application::SetPaused(bool paused) {
    auto& s = S();
    if (s.paused == paused) return;
    s.paused = paused;
    Audio::SetSuspended(paused); // a paused app, or a hidden page, is silent
    OutsideFrameCallbacks dispatch;
    const size_t n = s.components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = s.components[i];
        if (c->IsActiveAndEnabled() && c->IsAwoken()) c->OnApplicationPause(paused);
    }
    // A paused game may be closed by the system without another frame.
    if (paused) Store::Flush();
}

bool Application::IsQuitRequested() {
    return S().quit;
}
void Application::Quit() {
    S().quit = true;
}

// ---------------------------------------------------------------------------------------------- World

bool World::IsBooted() {
    return S().booted;
}
World::Phase World::CurrentPhase() {
    return S().phase;
}
const std::vector<Component*>& World::AllComponents() {
    return S().components;
}

std::vector<GameObject*> World::RootObjects() {
    std::vector<GameObject*> out;
    RootObjects(out);
    return out;
}

void World::RootObjects(std::vector<GameObject*>& out) {
    out.clear();
    for (auto& r : S().roots)
        if (!r->IsDestroyed()) out.push_back(r.get());
}

void World::RegisterComponent(Component* c) {
    auto& s = S();
    c->m_Order = ++s.nextOrder;
    s.components.push_back(c);
    const unsigned steps = c->FrameSteps();
    if (steps & Component::c_StepUpdate) {
        s.updates.push_back(c);
        c->m_InUpdates = true;
    }
    if (steps & Component::c_StepLateUpdate) s.lateUpdates.push_back(c);
    if (steps & Component::c_StepLayout) {
        s.layouts.push_back(c);
        if (!c->LayoutOnlyOnChange()) ++s.layoutsAlways;
    }
    if (s.building > 0) s.pendingAwake.push_back(c);
}

void World::SetUpdatesAsleep(Component* c, bool asleep) {
    auto& s = S();
    if (c->m_UpdatesAsleep == asleep || !(c->FrameSteps() & Component::c_StepUpdate)) return;
    c->m_UpdatesAsleep = asleep;
    if (asleep) {
        s.updateSleepers = true; // swept at the next update step: the list is not changed under a walk
        return;
    }
    if (c->m_InUpdates || c->IsDestroyed()) return;
    auto byOrder = [](const Component* a, const Component* b) { return a->m_Order < b->m_Order; };
    const auto at = std::lower_bound(s.updates.begin(), s.updates.end(), c, byOrder);
    const size_t pos = size_t(at - s.updates.begin());
    s.updates.insert(at, c);
    c->m_InUpdates = true;
    // Put back before the place of a running update step: it was passed over already, as it had nothing to
    // do.
    if (s.phase == Phase::Update && pos <= s.updateIndex) ++s.updateIndex;
}

void World::AddRoot(std::shared_ptr<GameObject> obj) {
    auto& s = S();
    if (obj->m_Scene != -2)
        obj->m_Scene = s.building > 0 && s.buildingScene >= 0 ? s.buildingScene : s.activeScene;
    s.roots.push_back(std::move(obj));
}

std::shared_ptr<GameObject> World::TakeRoot(GameObject* obj) {
    auto& v = S().roots;
    auto it = std::find_if(v.begin(), v.end(), [obj](auto& p) { return p.get() == obj; });
    if (it == v.end()) return nullptr;
    auto keep = *it;
    v.erase(it);
    return keep;
}

void World::RequestDestroy(Object* obj) {
    obj->m_DestroyPending = true;
    S().destroyQueue.push_back(obj->weak_from_this());
    if (S().phase == Phase::Idle) {
        // Outside a frame there is no later point in this frame: carry it out now.
        auto q = std::move(S().destroyQueue);
        S().destroyQueue.clear();
        for (auto& w : q)
            if (auto p = w.lock()) DestroyNow(p.get());
    }
}

void World::DestroyNow(Object* obj) {
    auto keep = obj->shared_from_this(); // stays alive until the callbacks are done
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        if (go->IsDestroyed()) return;
        DestroyTree(go);
        CompactComponents();
        // Detach from the parent or the scene.
        if (GameObject* parent = go->m_Parent) {
            parent->MarkLayoutChanged();
            auto& v = parent->m_Children;
            std::erase_if(v, [go](auto& p) { return p.get() == go; });
        } else {
            TakeRoot(go);
        }
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (c->IsDestroyed()) return;
        DestroyComponentNow(c);
        CompactComponents();
        if (GameObject* owner = c->m_Owner)
            std::erase_if(owner->m_Components, [c](auto& p) { return p.get() == c; });
    }
}

bool World::IsBuilding() {
    return S().building > 0;
}

void World::BeginBuild() {
    ++S().building;
}

void World::EndBuild() {
    auto& s = S();
    if (--s.building > 0) return;
    auto pending = std::move(s.pendingAwake);
    s.pendingAwake.clear();
    // Editing-time checks first, then creation and enabling in creation order.
    for (Component* c : pending)
        if (!c->IsDestroyed()) c->OnValidate();
    for (Component* c : pending) {
        if (c->IsDestroyed() || c->m_Awoken) continue;
        c->m_Awoken = true;
        c->Awake();
        if (!c->IsDestroyed() && c->m_Enabled && c->m_Owner->ActiveInHierarchy() && !c->m_EnabledCalled)
            c->EnableNow();
    }
}

void World::AwakenAndEnable(GameObject* root) {
    OutsideFrameCallbacks dispatch;
    std::vector<Component*> list;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->m_Components)
            list.push_back(c.get());
        for (auto it = o->m_Children.rbegin(); it != o->m_Children.rend(); ++it)
            stack.push_back(it->get());
    }
    for (Component* c : list)
        if (!c->IsDestroyed() && !c->m_Awoken) c->OnValidate();
    for (Component* c : list) {
        if (c->IsDestroyed() || c->m_Awoken) continue;
        c->m_Awoken = true;
        c->Awake();
        if (!c->IsDestroyed() && c->m_Enabled && c->m_Owner->ActiveInHierarchy() && !c->m_EnabledCalled)
            c->EnableNow();
    }
}

namespace {
void BuildScene(int index) {
    auto& s = S();
    s.buildingScene = index;
    World::BeginBuild();
    s.scenes[index]();
    s.activeScene = index;
    World::EndBuild();
    s.buildingScene = -1;
}

void DoLoad(int index) {
    auto& s = S();
    int old = s.activeScene;
    std::vector<std::shared_ptr<GameObject>> oldRoots;
    for (auto& r : s.roots)
        if (r->InternalSceneTag() != -2) oldRoots.push_back(r);
    BuildScene(index);
    s.sceneChanged.Invoke(old, index);
    for (auto& r : oldRoots)
        if (!r->IsDestroyed() && r->InternalSceneTag() != -2) World::DestroyNow(r.get());
}

void CarryOutDestroys() {
    auto& s = S();
    while (!s.destroyQueue.empty()) {
        auto q = std::move(s.destroyQueue);
        s.destroyQueue.clear();
        for (auto& w : q)
            if (auto p = w.lock()) World::DestroyNow(p.get());
    }
}
} // namespace

void World::Boot(int firstScene) {
    auto& s = S();
    if (s.booted) return;
    if (!s.scenes.count(firstScene)) {
        Log::Error("World: no scene with build index " + std::to_string(firstScene));
        return;
    }
    s.booted = true;
    {
        // A destroy or a load asked for while the scene is built waits until the build is done.
        OutsideFrameCallbacks dispatch;
        BuildScene(firstScene);
    }
    auto ops = s.startupOps; // once per launch
    for (auto& op : ops)
        op();
}

void World::SetRenderHook(std::function<void()> hook) {
    S().renderHook = std::move(hook);
}

void World::Frame(float dt, const PointerState& pointer) {
    auto& s = S();
    if (!s.booted) return;

    // 1. Input.
    Time::BeginFrame(dt);
    s.phase = Phase::Input;
    Input::BeginFrame(pointer);
    if (s.inputHook) s.inputHook();

    // 2. Starts, in creation order; components created while starting start too.
    // Only components enabled since the last start step wait in the queue; one that is not active and
    // enabled any more is dropped and queued again when it is next enabled. One enabled again during this
    // step that comes before the last started one in creation order waits for the next frame's step.
    s.phase = Phase::Start;
    {
        auto byOrder = [](const Component* a, const Component* b) { return a->m_Order < b->m_Order; };
        if (!std::is_sorted(s.startQueue.begin(), s.startQueue.end(), byOrder))
            std::sort(s.startQueue.begin(), s.startQueue.end(), byOrder);
        uint64_t last = 0;
        for (size_t i = 0; i < s.startQueue.size(); ++i) {
            Component* c = s.startQueue[i];
            if (c->m_Started || !c->m_Awoken || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
            if (c->m_Order < last) {
                s.startLater.push_back(c);
                continue;
            }
            last = c->m_Order;
            c->m_Started = true;
            c->Start();
        }
        s.startQueue.clear();
        s.startQueue.swap(s.startLater);
    }

    // 3. Updates. Components created during this pass get their first step next frame.
    s.phase = Phase::Update;
    {
        if (s.updateSleepers) {
            std::erase_if(s.updates, [](Component* c) {
                if (!c->m_UpdatesAsleep) return false;
                c->m_InUpdates = false;
                return true;
            });
            s.updateSleepers = false;
        }
        const uint64_t lastOrder = s.nextOrder;
        for (s.updateIndex = 0; s.updateIndex < s.updates.size(); ++s.updateIndex) {
            Component* c = s.updates[s.updateIndex];
            if (c->m_Order > lastOrder) break; // created during this pass (they come last)
            if (!c->m_UpdatesAsleep && c->m_Started && !c->IsDestroyed() && c->IsActiveAndEnabled())
                c->Update();
        }
    }

    // 4. Routines waiting for a frame, for seconds, or for a condition.
    s.phase = Phase::Routines;
    {
        const long long frame = Time::frameCount();
        const double now = Time::timeAsDouble();
        const size_t n = s.routines.size();
        for (size_t i = 0; i < n; ++i) {
            RoutineState* r = s.routines[i].get();
            if (r->dead || r->running || r->beganFrame >= frame) continue;
            bool go = false;
            switch (r->wait) {
            case WaitKind::Frame:
                go = true;
                break;
            case WaitKind::Seconds:
                go = now + 1e-6 >= r->until;
                break;
            case WaitKind::Until:
                go = r->condition && r->condition();
                break;
            default:
                break;
            }
            if (go && !r->dead) Resume(r);
        }
    }

    // 5. Callbacks handed over from other threads.
    s.phase = Phase::Callbacks;
    MainThreadQueue::RunPending();

    // 6. Late updates.
    s.phase = Phase::LateUpdate;
    {
        const size_t n = s.lateUpdates.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = s.lateUpdates[i];
            if (c->m_Started && !c->IsDestroyed() && c->IsActiveAndEnabled()) c->LateUpdate();
        }
    }

    // 7. Layout. When the last step moved nothing and nothing moved since, every group would find itself
    // laid out: the step is skipped, so that an idle frame does not visit every group.
    s.phase = Phase::Layout;
    {
        const uint64_t before = GameObject::RectEpoch();
        const Vec2 canvas = CanvasScaler::CanvasSize();
        if (s.layoutsAlways > 0 || before != s.laidOutEpoch || !(canvas == s.laidOutCanvas)) {
            const size_t n = s.layouts.size();
            for (size_t i = 0; i < n; ++i) {
                Component* c = s.layouts[i];
                if (c->m_WantsLayout && c->m_Awoken && !c->IsDestroyed() && c->IsActiveAndEnabled())
                    c->OnLayout();
            }
            // A step that moved something is followed by another, for the groups visited before the move.
            const bool still = GameObject::RectEpoch() == before;
            s.laidOutEpoch = still ? before : ~uint64_t(0);
            s.laidOutCanvas = canvas;
        }
    }

    // 8. Render.
    s.phase = Phase::Render;
    if (s.renderHook) s.renderHook();
    s.changesAtRender = VisualChanges::Count();

    // 9. Routines waiting for the end of the frame.
    s.phase = Phase::EndOfFrame;
    {
        const long long frame = Time::frameCount();
        const size_t n = s.routines.size();
        for (size_t i = 0; i < n; ++i) {
            RoutineState* r = s.routines[i].get();
            if (r->dead || r->running || r->wait != WaitKind::EndOfFrame) continue;
            if (r->beganFrame < frame || r->beganBeforeEndOfFrame) Resume(r);
        }
    }
    CompactRoutines();

    // 10. Destroys, then a scene load.
    s.phase = Phase::Destroy;
    while (!s.destroyQueue.empty()) {
        auto q = std::move(s.destroyQueue);
        s.destroyQueue.clear();
        for (auto& w : q)
            if (auto p = w.lock()) DestroyNow(p.get());
    }
    if (s.pendingLoad >= 0) {
        s.phase = Phase::Load;
        int index = s.pendingLoad;
        s.pendingLoad = -1;
        // The progress of the scene that ends is on disk before the next one is built.
        Store::Flush();
        DoLoad(index);
        while (!s.destroyQueue.empty()) {
            auto q = std::move(s.destroyQueue);
            s.destroyQueue.clear();
            for (auto& w : q)
                if (auto p = w.lock()) DestroyNow(p.get());
        }
    }
    CompactComponents();
    CompactRoutines();
    // This frame's saves go to the store's writer thread: at most one rewrite per frame, off this thread.
    Store::EndFrame();
    s.phase = Phase::Idle;
}

double World::NextWake(std::string* reason) {
    auto& s = S();
    const auto busy = [reason](const char* why) {
        if (reason) *reason = why;
        return 0.0;
    };
    if (!s.booted) return busy("not booted"); // a frame boots nothing, but nor is this a game to idle
    if (s.phase != Phase::Idle) return busy("inside a frame");
    if (VisualChanges::Count() != s.changesAtRender) return busy("a change not drawn yet");
    if (!s.startQueue.empty() || !s.startLater.empty()) return busy("a start pending");
    if (!s.destroyQueue.empty() || s.pendingLoad >= 0) return busy("a destroy or load pending");
    if (MainThreadQueue::HasPending()) return busy("a handed-over callback");
    if (!s.layouts.empty() &&
        (s.laidOutEpoch != GameObject::RectEpoch() || !(CanvasScaler::CanvasSize() == s.laidOutCanvas)))
        return busy("a layout step due");
    double wake = Component::c_NoWake;
    const double now = Time::timeAsDouble();
    for (const auto& r : s.routines) {
        if (r->dead) continue;
        if (r->wait != WaitKind::Seconds) return busy("a routine waiting a frame or a condition");
        if (r->until - now < wake) {
            wake = std::max(0.0, r->until - now);
            if (reason) *reason = "a routine waiting for seconds";
        }
    }
    const auto ask = [&](const std::vector<Component*>& list) {
        for (Component* c : list) {
            if (!c->m_Started || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
            if (&list == &s.updates && c->m_UpdatesAsleep) continue; // what wakes it is a change of its own
            if (&list == &s.layouts && !c->m_WantsLayout) continue;  // the layout step passes it by
            const double w = c->NextWake();
            if (!(w >= wake)) { // also NaN: unknown counts as busy
                wake = w >= 0 ? w : 0.0;
                if (reason) *reason = "component " + c->Name() + " (" + typeid(*c).name() + ")";
                if (wake == 0) return;
            }
        }
    };
    ask(s.updates);
    if (wake > 0) ask(s.lateUpdates);
    if (wake > 0) ask(s.layouts);
    if (reason && wake == Component::c_NoWake) *reason = "nothing";
    return wake;
}

void World::LoadPendingNow() {
    auto& s = S();
    if (s.pendingLoad < 0) return;
    OutsideFrameCallbacks dispatch;
    auto prev = s.phase;
    s.phase = Phase::Load;
    int index = s.pendingLoad;
    s.pendingLoad = -1;
    DoLoad(index);
    s.phase = prev;
}

void World::SetInputHook(std::function<void()> hook) {
    S().inputHook = std::move(hook);
}

void World::Shutdown() {
    auto& s = S();
    s.phase = Phase::Destroy;
    auto roots = s.roots;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (!(*it)->IsDestroyed()) DestroyNow(it->get());
    for (auto& r : s.routines)
        Kill(r.get());
    CompactRoutines();
    s.roots.clear();
    s.components.clear();
    s.updates.clear();
    s.updateSleepers = false;
    s.lateUpdates.clear();
    s.layouts.clear();
    s.layoutsAlways = 0;
    s.laidOutEpoch = ~uint64_t(0);
    s.startQueue.clear();
    s.startLater.clear();
    s.pendingAwake.clear();
    s.destroyQueue.clear();
    s.scenes.clear();
    s.startupOps.clear();
    s.sceneChanged.RemoveAll();
    s.activeScene = s.buildingScene = s.pendingLoad = -1;
    s.building = 0;
    s.booted = s.paused = s.quit = false;
    s.renderHook = nullptr;
    s.inputHook = nullptr;
    s.phase = Phase::Idle;
    s.changesAtRender = VisualChanges::Count();
    {
        std::lock_guard<std::mutex> lock(QueueMutex());
        Queue().clear();
    }
}

// ---------------------------------------------------------------------------------------------- Routines

uint64_t World::StartRoutine(Component* owner, Routine routine, const std::string& invokeName) {
    auto& s = S();
    if (!routine.Valid() || !owner || owner->IsDestroyed() || !owner->m_Owner ||
        owner->m_Owner->IsTemplate() || !owner->m_Owner->ActiveInHierarchy())
        return 0; // a routine on an inactive object does not run
    std::unique_ptr<RoutineState> st;
    if (s.freeRoutines.empty()) {
        st = std::make_unique<RoutineState>();
        // Room for every state made so far, so that keeping an ended one never grows the list in a frame.
        if (++s.routineStates > s.freeRoutines.capacity())
            s.freeRoutines.reserve(std::max(s.routineStates, 2 * s.freeRoutines.capacity()));
    } else {
        st = std::move(s.freeRoutines.back());
        s.freeRoutines.pop_back();
        st->wait = WaitKind::None;
        st->until = 0;
        st->beganFrame = 0;
        st->beganBeforeEndOfFrame = true;
        st->condition = nullptr;
        st->running = st->dead = false;
    }
    st->id = ++s.nextRoutine;
    st->owner = owner;
    st->handle = routine.Release();
    st->handle.promise().state = st.get();
    st->invokeName = invokeName;
    RoutineState* raw = st.get();
    s.routines.push_back(std::move(st));
    uint64_t id = raw->id;
    Resume(raw); // the first step runs at once
    return id;
}

void World::StopRoutine(uint64_t id) {
    for (auto& r : S().routines)
        if (r->id == id) Kill(r.get());
}

void World::StopRoutinesOf(Component* owner) {
    for (auto& r : S().routines)
        if (r->owner == owner) Kill(r.get());
}

void World::StopInvokes(Component* owner, const std::string& name) {
    for (auto& r : S().routines)
        if (r->owner == owner && !r->invokeName.empty() && (name.empty() || r->invokeName == name))
            Kill(r.get());
}

bool World::IsInvoking(const Component* owner, const std::string& name) {
    for (auto& r : S().routines)
        if (r->owner == owner && !r->dead && !r->invokeName.empty() &&
            (name.empty() || r->invokeName == name))
            return true;
    return false;
}

bool World::IsRoutineRunning(uint64_t id) {
    for (auto& r : S().routines)
        if (r->id == id) return !r->dead;
    return false;
}

RoutineState* World::CurrentRoutine() {
    return S().currentRoutine;
}

GameObject* World::TemplateRoot() {
    return nullptr;
}

bool RoutineHandle::IsRunning() const {
    return id != 0 && World::IsRoutineRunning(id);
}

void Routine::promise_type::unhandled_exception() {
    Log::Error("Routine ended by an exception");
    if (state) state->dead = true;
}

namespace {
void BeginWait(Routine::Handle h, WaitKind kind) {
    RoutineState* st = h.promise().state;
    if (!st) return;
    st->wait = kind;
    st->beganFrame = Time::frameCount();
    auto phase = World::CurrentPhase();
    st->beganBeforeEndOfFrame = phase != World::Phase::Idle && phase < World::Phase::EndOfFrame;
}
} // namespace

void WaitForFrame::await_suspend(Routine::Handle h) const {
    BeginWait(h, WaitKind::Frame);
}
void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    BeginWait(h, WaitKind::EndOfFrame);
}
void WaitForSeconds::await_suspend(Routine::Handle h) const {
    BeginWait(h, WaitKind::Seconds);
    if (auto* st = h.promise().state) st->until = Time::timeAsDouble() + seconds;
}
void WaitUntil::await_suspend(Routine::Handle h) {
    BeginWait(h, WaitKind::Until);
    if (auto* st = h.promise().state) st->condition = std::move(condition);
}

} // namespace engine
