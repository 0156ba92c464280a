/*
 * Changes the tree of objects and components and works out where elements land on the screen.
 * Reparenting and activation update the links or flags first, then report through MarkChanged,
 * then settle the kept active state, and run the enable and disable callbacks last, so that
 * callbacks see a finished tree. Rectangles are not cached: sizes, positions and scales are
 * recomputed up through the parents at each call. Instantiate copies a whole tree, redirects its
 * references and only then attaches and wakes it. World keeps the root objects and carries out
 * destruction, updates and routines.
 */
#include "engine/Object.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/VisualChanges.h"
#include "engine/World.h"

namespace engine {

void Object::Destroy(Object* obj) {
    // A second request while one is pending is dropped, so an object is queued once.
    if (!obj || obj->m_Destroyed || obj->m_DestroyPending) return;
    World::RequestDestroy(obj);
}

void Object::DestroyImmediate(Object* obj) {
    // A pending request does not stop this one: the object goes now instead of at the end of the
    // frame.
    if (!obj || obj->m_Destroyed) return;
    World::DestroyNow(obj);
}

// ---------------------------------------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name) : m_Name(std::move(name)) {}

// A change of Look alone notes a redraw and wakes the watchers but leaves the layout as it is.
void GameObject::MarkChanged(ElementChange what) {
    VisualChanges::Note(); // the renderer finds out itself which elements draw differently
    if (!m_Watchers.empty()) WakeWatchers();
    // A move, a resize, a child added or removed, an activation: the layout around it is due again.
    if (HasChange(what, ElementChange::Geometry | ElementChange::Hierarchy | ElementChange::Active))
        MarkLayoutChanged();
}

void GameObject::Watch(Component* watcher) {
    // One entry per watcher, so a single Unwatch is enough. The list holds raw pointers: a watcher
    // has to be taken out before it is freed.
    if (std::find(m_Watchers.begin(), m_Watchers.end(), watcher) == m_Watchers.end())
        m_Watchers.push_back(watcher);
}

void GameObject::Unwatch(Component* watcher) {
    std::erase(m_Watchers, watcher);
}

void GameObject::WakeWatchers() {
    for (Component* w : m_Watchers)
        World::SetUpdatesAsleep(w, false);
}

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
    auto obj = std::make_shared<GameObject>(name);
    GameObject* raw = obj.get();
    // The parent is not linked yet, so this marks the new object alone; the parent is marked
    // separately below.
    raw->MarkChanged(ElementChange::Hierarchy);
    if (parent) {
        obj->m_Parent = parent;
        // Both flags are inherited here because no later step sets them: a child created under an
        // inactive parent starts out inactive in the hierarchy.
        obj->m_IsTemplate = parent->m_IsTemplate;
        obj->m_ActiveInHierarchy = parent->m_ActiveInHierarchy;
        parent->MarkLayoutChanged();
        parent->m_Children.push_back(std::move(obj));
    } else {
        World::AddRoot(std::move(obj));
    }
    return raw;
}

// The caller holds the only owning pointer, as the object is not handed to World. Objects created
// under it inherit the template flag.
std::shared_ptr<GameObject> GameObject::CreateTemplate(const std::string& name) {
    auto obj = std::make_shared<GameObject>(name);
    obj->m_IsTemplate = true;
    return obj;
}

namespace {
GameObject* FindActiveByName(GameObject* o, const std::string& name) {
    // An inactive object hides its whole subtree from the search. Testing its own flag is enough
    // because the walk starts at a root and has already passed every parent.
    if (!o->ActiveSelf() || o->IsDestroyed()) return nullptr;
    if (o->Name() == name) return o;
    for (auto& c : o->Children())
        if (auto* f = FindActiveByName(c.get(), name)) return f;
    return nullptr;
}
} // namespace

GameObject* GameObject::Find(const std::string& name) {
    for (GameObject* root : World::RootObjects())
        if (auto* f = FindActiveByName(root, name)) return f;
    return nullptr;
}

int GameObject::SiblingIndex() const {
    // A top-level object reports 0, the same as a first child.
    if (!m_Parent) return 0;
    auto& v = m_Parent->m_Children;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == this) return int(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!m_Parent) return;
    auto& v = m_Parent->m_Children;
    auto it = std::find_if(v.begin(), v.end(), [this](auto& p) { return p.get() == this; });
    if (it == v.end()) return;
    // This extra owner keeps the object alive while it is out of the list.
    auto self = *it;
    v.erase(it);
    // The index counts positions after the removal: moving A to 1 in A, B, C leaves B, C and then
    // gives B, A, C. Clamping lets SetAsLastSibling pass a huge index.
    index = std::clamp(index, 0, int(v.size()));
    v.insert(v.begin() + index, std::move(self));
    MarkChanged(ElementChange::Hierarchy);
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == m_Parent) return;
    for (GameObject* p = parent; p; p = p->m_Parent)
        if (p == this) return; // would make a cycle
    bool wasActive = ActiveInHierarchy();
    std::shared_ptr<GameObject> self;
    // Has to run while m_Parent still names the old parent, which loses a child and needs a new
    // layout. MarkChanged below reaches the new parent.
    MarkLayoutChanged(); // the old parent
    if (m_Parent) {
        auto& v = m_Parent->m_Children;
        auto it = std::find_if(v.begin(), v.end(), [this](auto& p) { return p.get() == this; });
        self = *it;
        v.erase(it);
    } else {
        self = World::TakeRoot(this);
        // An object that World does not hold as a root, such as the root of a template, supplies
        // its own owning pointer.
        if (!self) self = std::static_pointer_cast<GameObject>(shared_from_this());
    }
    m_Parent = parent;
    // Tells holders of a remembered ParentEpoch that what lies above some object is different now.
    ++s_ParentEpoch;
    if (parent) {
        parent->m_Children.push_back(self);
    } else {
        World::AddRoot(self);
    }
    m_Rect.hasChanged = true;
    MarkChanged(ElementChange::Hierarchy | ElementChange::Geometry);
    // The flags are settled for the whole subtree first; callbacks then run only if the move
    // changed the effective state.
    RefreshActiveInHierarchy();
    PropagateActive(wasActive);
}

// Depth first, so a match deep under the first child wins over the second child itself. This
// object's own name is not tested.
GameObject* GameObject::FindChild(const std::string& name) const {
    for (auto& c : m_Children) {
        if (c->m_Name == name) return c.get();
        if (auto* f = c->FindChild(name)) return f;
    }
    return nullptr;
}

void GameObject::RefreshActiveInHierarchy() {
    const bool now = m_ActiveSelf && (!m_Parent || m_Parent->m_ActiveInHierarchy);
    if (now == m_ActiveInHierarchy) return; // the part below follows this object, so it is right too
    m_ActiveInHierarchy = now;
    for (auto& child : m_Children)
        child->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    bool wasActive = ActiveInHierarchy();
    m_ActiveSelf = active;
    MarkChanged(ElementChange::Active);
    // The whole tree is right before any callback runs and looks at it.
    RefreshActiveInHierarchy();
    PropagateActive(wasActive);
}

// Expects the kept flags to be up to date already; wasActive is the state from before the change.
void GameObject::PropagateActive(bool wasActive) {
    bool nowActive = ActiveInHierarchy();
    if (wasActive == nowActive || m_IsTemplate) return;
    // Walk the part of the tree whose effective state changes: children that are off themselves stay off.
    // Shared pointers: between frames a callback may destroy an object that is still waiting on the stack.
    // The stack's buffer is kept between calls (taken, so that a call from a callback gets its own).
    static std::vector<std::shared_ptr<GameObject>> kept;
    std::vector<std::shared_ptr<GameObject>> stack;
    stack.swap(kept);
    stack.push_back(std::static_pointer_cast<GameObject>(shared_from_this()));
    while (!stack.empty()) {
        std::shared_ptr<GameObject> o = std::move(stack.back());
        stack.pop_back();
        if (o->IsDestroyed()) continue;
        // Goes by index and reads the size again each time, because a callback may add components
        // and move the vector's storage.
        for (size_t i = 0; i < o->m_Components.size(); ++i) {
            Component* c = o->m_Components[i].get();
            // A component that has not been awoken gets no callbacks here; its enabling follows
            // its Awake.
            if (c->IsDestroyed() || !c->m_Awoken) continue;
            if (nowActive) {
                // m_EnabledCalled keeps OnEnable and OnDisable in pairs, even when a callback has
                // already switched this component.
                if (c->m_Enabled && !c->m_EnabledCalled) c->EnableNow();
            } else {
                if (c->m_EnabledCalled) {
                    // Cleared before the callback, so that a nested deactivation does not call
                    // OnDisable a second time.
                    c->m_EnabledCalled = false;
                    c->OnDisable();
                }
                // Runs for disabled components too, since their routines may still be under way.
                World::StopRoutinesOf(c);
            }
        }
        // Pushed in reverse, so the first child is popped first and callbacks follow sibling
        // order, depth first.
        for (auto it = o->m_Children.rbegin(); it != o->m_Children.rend(); ++it)
            if ((*it)->m_ActiveSelf) stack.push_back(*it);
    }
    // The stack is empty by now; the swap hands back only its buffer.
    kept.swap(stack);
}

void GameObject::DontDestroyOnLoad() {
    if (m_IsTemplate) return;
    // The scene tag is read from the topmost object, so a child has to leave its parent for its
    // own tag to count.
    if (m_Parent) SetParent(nullptr);
    m_Scene = -2;
}

bool GameObject::SurvivesLoads() const {
    const GameObject* o = this;
    while (o->m_Parent)
        o = o->m_Parent;
    return o->m_Scene == -2;
}

// A child's own m_Scene is ignored: the answer comes from the top of its tree.
int GameObject::SceneIndex() const {
    const GameObject* o = this;
    while (o->m_Parent)
        o = o->m_Parent;
    if (o->m_IsTemplate || o->m_Scene == -2) return -1;
    return o->m_Scene;
}

// The owner is set and the component listed before any callback, so OnValidate and Awake can
// already look up their object and its other components. On a template the work ends before
// registration, so nothing there is started.
void GameObject::AttachComponent(std::shared_ptr<Component> c) {
    std::shared_ptr<Component> keep = c; // between frames, Awake may destroy it at once
    Component* raw = c.get();
    raw->m_Owner = this;
    m_Components.push_back(std::move(c));
    MarkChanged(ElementChange::Hierarchy);
    if (m_IsTemplate) return;
    World::RegisterComponent(raw);
    if (World::IsBuilding()) return; // woken when the build ends
    raw->OnValidate();
    // Set before Awake, so that SetEnabled called from inside Awake takes effect at once.
    raw->m_Awoken = true;
    raw->Awake();
    // Awake may have destroyed, disabled or already enabled the component, so all of this is
    // checked again after it.
    if (!raw->IsDestroyed() && raw->m_Enabled && ActiveInHierarchy() && !raw->m_EnabledCalled)
        raw->EnableNow();
}

// Parent's frame: world position of the parent's pivot, world scale, and the parent's rectangle
// relative to its pivot (in the parent's units). Top-level objects sit in the screen-sized root canvas.
void GameObject::GetParentFrame(Vec2& origin, Vec2& scale, engine::Rect& parentRect) const {
    if (m_Parent) {
        origin = m_Parent->WorldPosition();
        scale = m_Parent->WorldScale();
        parentRect = m_Parent->LocalRect();
    } else {
        float s = CanvasScaler::ScaleFactor();
        Vec2 size = CanvasScaler::CanvasSize();
        origin = {0, 0};
        scale = {s, s};
        parentRect = {0, 0, size.x, size.y};
    }
}

// With the default reference, a 540 x 960 screen has scale 0.5 and a canvas 1920 units high. A top
// inset of 50 pixels puts safeTop at 910 against a top edge of 960, so cutTop is 50 / 0.5 = 100
// and a top-level object anchors in a height of 1820.
engine::Rect GameObject::AnchorRect() const {
    Vec2 origin, scale;
    engine::Rect pr;
    GetParentFrame(origin, scale, pr);
    // The cuts divide by the scale and take bottom to lie below top, so a zero or mirrored scale
    // gets the full rectangle.
    if (!m_Rect.keepToSafeArea || !(scale.y > 0)) return pr;
    // Only the part of an inset that the parent reaches into: a panel clear of the edges keeps its rect.
    const float bottom = origin.y + pr.y * scale.y, top = origin.y + (pr.y + pr.height) * scale.y;
    const float safeBottom = float(Screen::safeBottom()),
                safeTop = float(Screen::height() - Screen::safeTop());
    const float cutBottom = std::max(0.f, safeBottom - bottom) / scale.y;
    const float cutTop = std::max(0.f, top - safeTop) / scale.y;
    const float height = std::max(0.f, pr.height - cutBottom - cutTop);
    // The limit keeps the bottom edge within the parent when the inset covers all of it; the
    // height is then 0.
    return {pr.x, pr.y + std::min(cutBottom, pr.height), pr.width, height};
}

engine::Rect GameObject::LocalRect() const {
    Vec2 parentSize;
    // Only this case needs the parent's place on the screen; the others get by with its size.
    if (m_Rect.keepToSafeArea) {
        const engine::Rect pr = AnchorRect();
        parentSize = {pr.width, pr.height};
    } else if (m_Parent) {
        engine::Rect pr = m_Parent->LocalRect();
        parentSize = {pr.width, pr.height};
    } else {
        parentSize = CanvasScaler::CanvasSize();
    }
    const RectTransform& t = m_Rect;
    // The anchors take a share of the parent and sizeDelta adds to it: anchors 0 to 1 in a width
    // of 1080 with sizeDelta -40 give 1040, and a pivot of 0.5 puts the left edge at -520. With
    // equal anchors the size is sizeDelta itself.
    float w = (t.anchorMax.x - t.anchorMin.x) * parentSize.x + t.sizeDelta.x;
    float h = (t.anchorMax.y - t.anchorMin.y) * parentSize.y + t.sizeDelta.y;
    return {-w * t.pivot.x, -h * t.pivot.y, w, h};
}

void GameObject::SetSize(Vec2 size) {
    Vec2 parentSize = m_Parent ? m_Parent->Size() : CanvasScaler::CanvasSize();
    if (m_Rect.keepToSafeArea) {
        const engine::Rect anchorRect = AnchorRect();
        parentSize = {anchorRect.width, anchorRect.height};
    }
    RectTransform& t = Rect();
    // LocalRect solved for sizeDelta: a width of 1040 between anchors 0 and 1 of a 1080 parent
    // needs 1040 - 1080 = -40.
    t.sizeDelta = {size.x - (t.anchorMax.x - t.anchorMin.x) * parentSize.x,
                   size.y - (t.anchorMax.y - t.anchorMin.y) * parentSize.y};
}

Vec2 GameObject::WorldPosition() const {
    Vec2 origin, scale;
    engine::Rect pr;
    GetParentFrame(origin, scale, pr);
    // Only the rectangle is swapped. The origin stays at the parent's pivot, which the safe area
    // does not move.
    if (m_Rect.keepToSafeArea) pr = AnchorRect();
    const RectTransform& t = m_Rect;
    // The reference point lies between the anchors at the pivot's share: anchors 0.2 and 0.6 with
    // pivot 0.5 give 0.4 of the parent's width.
    float ax = t.anchorMin.x + (t.anchorMax.x - t.anchorMin.x) * t.pivot.x;
    float ay = t.anchorMin.y + (t.anchorMax.y - t.anchorMin.y) * t.pivot.y;
    float px = pr.x + pr.width * ax + t.anchoredPosition.x;
    float py = pr.y + pr.height * ay + t.anchoredPosition.y;
    // Uses the parent's scale: the object's own localScale grows it about its pivot and so does
    // not move this point.
    return {origin.x + px * scale.x, origin.y + py * scale.y};
}

Vec2 GameObject::WorldScale() const {
    Vec2 s =
        m_Parent ? m_Parent->WorldScale() : Vec2{CanvasScaler::ScaleFactor(), CanvasScaler::ScaleFactor()};
    return {s.x * m_Rect.localScale.x, s.y * m_Rect.localScale.y};
}

engine::Rect GameObject::WorldRect() const {
    Vec2 p = WorldPosition(), s = WorldScale();
    engine::Rect r = LocalRect();
    float x0 = p.x + r.x * s.x, x1 = p.x + (r.x + r.width) * s.x;
    float y0 = p.y + r.y * s.y, y1 = p.y + (r.y + r.height) * s.y;
    // A negative scale swaps the edges; sorting them keeps width and height from going negative.
    // Rotation is left out, see WorldTurn.
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

Affine2 GameObject::WorldTurn() const {
    Affine2 t = m_Parent ? m_Parent->WorldTurn() : Affine2{};
    // The object's own rotation is applied first and its parents' after it, because each pivot is
    // given in the unrotated frame of WorldPosition.
    if (m_Rect.localRotation != 0) t = t * Affine2::Rotation(m_Rect.localRotation, WorldPosition());
    return t;
}

Vec2 GameObject::ScreenToLayout(Vec2 screenPos) const {
    const Affine2 t = WorldTurn();
    // With no rotation the point comes back untouched, free of rounding.
    return t.IsIdentity() ? screenPos : t.Inverse().Apply(screenPos);
}

void GameObject::SetWorldPosition(Vec2 screenPos) {
    Vec2 now = WorldPosition();
    Vec2 parentScale =
        m_Parent ? m_Parent->WorldScale() : Vec2{CanvasScaler::ScaleFactor(), CanvasScaler::ScaleFactor()};
    Vec2 at = m_Rect.anchoredPosition;
    // The distance in pixels becomes parent units: 20 pixels at scale 0.5 move the anchored
    // position by 40. An axis with zero scale keeps its value, as no move along it could show.
    if (parentScale.x != 0) at.x += (screenPos.x - now.x) / parentScale.x;
    if (parentScale.y != 0) at.y += (screenPos.y - now.y) / parentScale.y;
    if (at == m_Rect.anchoredPosition) return; // already there: no change to mark
    Rect().anchoredPosition = at;
}

// ---------------------------------------------------------------------------------------------- Component

Component::Component(const Component& other)
    : Object(), m_Enabled(other.m_Enabled), m_WantsLayout(other.m_WantsLayout) {}

Component::~Component() = default;

const std::string& Component::Name() const {
    // Name returns a reference, so the unattached case needs a string that outlives the call.
    static const std::string empty;
    return m_Owner ? m_Owner->Name() : empty;
}

void Component::SleepUpdates() {
    World::SetUpdatesAsleep(this, true);
}

void Component::WakeUpdates() {
    World::SetUpdatesAsleep(this, false);
}

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    MarkChanged(ElementChange::Active);
    // Before Awake only the flag is stored; AttachComponent reads it once Awake has run. On an
    // inactive object, PropagateActive reads it at activation.
    if (!m_Awoken || IsDestroyed() || !m_Owner || !m_Owner->ActiveInHierarchy()) return;
    if (enabled && !m_EnabledCalled) {
        EnableNow();
    } else if (!enabled && m_EnabledCalled) {
        m_EnabledCalled = false;
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const {
    // Says nothing about callbacks: it can be true before Awake or OnEnable has run.
    return m_Enabled && !IsDestroyed() && m_Owner && m_Owner->m_ActiveInHierarchy;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return RoutineHandle{World::StartRoutine(this, std::move(routine))};
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (handle) World::StopRoutine(handle.id);
}

void Component::StopAllRoutines() {
    World::StopRoutinesOf(this);
}

void Component::RegisterInvoke(const std::string& name, std::function<void()> fn) {
    m_Invokables[name] = std::make_shared<const std::function<void()>>(std::move(fn));
}

namespace {
// Both parameters are taken by value, so they live in the coroutine's frame. A reference could
// dangle once Invoke has returned or the name is registered again.
Routine InvokeAfter(float delay, std::shared_ptr<const std::function<void()>> fn) {
    co_await WaitForSeconds(delay);
    (*fn)();
}
} // namespace

void Component::Invoke(const std::string& name, float delaySeconds) {
    auto it = m_Invokables.find(name);
    if (it == m_Invokables.end()) {
        Log::Error("Invoke: no operation named " + name + " on " + Name());
        return;
    }
    // Each call starts its own routine, so two calls with one name both run. The name goes along
    // so that CancelInvoke and IsInvoking can find them.
    World::StartRoutine(this, InvokeAfter(delaySeconds, it->second), name);
}

void Component::CancelInvoke(const std::string& name) {
    World::StopInvokes(this, name);
}
void Component::CancelInvoke() {
    World::StopInvokes(this, {});
}
bool Component::IsInvoking(const std::string& name) const {
    return World::IsInvoking(this, name);
}

// ---------------------------------------------------------------------------------------------- Instantiate

struct GameObjectAccess {
    // Copies settings only. Parent, scene tag and watchers belong to the original and stay behind.
    static void CopyState(const GameObject& src, GameObject& dst) {
        dst.m_Rect = src.m_Rect;
        dst.m_Rect.hasChanged = true;
        dst.m_ActiveSelf = src.m_ActiveSelf;
    }
    // Unlike AttachComponent, this neither registers nor wakes: the copy's references still point
    // into the original tree at this stage.
    static void AppendComponent(GameObject& dst, std::shared_ptr<Component> c) {
        c->m_Owner = &dst;
        dst.m_Components.push_back(std::move(c));
    }
    static void AppendChild(GameObject& dst, std::shared_ptr<GameObject> ch) {
        ch->m_Parent = &dst;
        dst.m_Children.push_back(std::move(ch));
    }
    // A copied tree was put together child by child: set its kept active state from the top down.
    static void ActiveFromParents(GameObject& o) {
        // Fresh copies all start with the kept flag true, so RefreshActiveInHierarchy would not
        // do: it stops at an active root and would leave an inactive child under it marked active.
        // This visits every object.
        o.m_ActiveInHierarchy = o.m_ActiveSelf && (!o.m_Parent || o.m_Parent->m_ActiveInHierarchy);
        for (auto& ch : o.m_Children)
            ActiveFromParents(*ch);
    }
    // The destination decides: a template copied into a scene loses the flag throughout, and a
    // tree copied under a template gains it.
    static void MarkTemplate(GameObject& o, bool isTemplate) {
        o.m_IsTemplate = isTemplate;
        for (auto& ch : o.m_Children)
            MarkTemplate(*ch, isTemplate);
    }
    static void Register(GameObject& o) {
        for (auto& c : o.m_Components)
            World::RegisterComponent(c.get());
        for (auto& ch : o.m_Children)
            Register(*ch);
    }
    // The steps depend on each other: the active state needs the parent link, and the whole tree
    // is registered before the first Awake, so a callback can find any part of the copy.
    static void Attach(std::shared_ptr<GameObject> copy, GameObject* parent) {
        GameObject* raw = copy.get();
        raw->MarkChanged(ElementChange::Hierarchy);
        MarkTemplate(*raw, parent && parent->m_IsTemplate);
        if (parent) {
            raw->m_Parent = parent;
            parent->MarkLayoutChanged();
            parent->m_Children.push_back(std::move(copy));
        } else {
            World::AddRoot(std::move(copy));
        }
        ActiveFromParents(*raw);
        if (raw->m_IsTemplate) return;
        Register(*raw);
        // During a build the copy is left registered but not awoken, as in AttachComponent.
        if (!World::IsBuilding()) World::AwakenAndEnable(raw);
    }
};

namespace {
// Enters each pair of original and copy in the map and lists the copied components, parents before
// children. Destroyed components and subtrees are left out, so they get no entry in the map.
std::shared_ptr<GameObject> CopyTree(const GameObject* src, CloneMap& map, std::vector<Component*>& comps) {
    auto copy = std::make_shared<GameObject>(src->Name());
    map.Add(src, copy);
    GameObjectAccess::CopyState(*src, *copy);
    for (auto& c : src->Components()) {
        if (c->IsDestroyed()) continue;
        auto cc = c->CloneComponent();
        map.Add(c.get(), cc);
        comps.push_back(cc.get());
        GameObjectAccess::AppendComponent(*copy, std::move(cc));
    }
    for (auto& ch : src->Children()) {
        if (ch->IsDestroyed()) continue;
        auto cch = CopyTree(ch.get(), map, comps);
        GameObjectAccess::AppendChild(*copy, std::move(cch));
    }
    return copy;
}
} // namespace

GameObject* Instantiate(const GameObject* original, GameObject* parent) {
    if (!original || original->IsDestroyed()) return nullptr;
    CloneMap map;
    std::vector<Component*> comps;
    auto copy = CopyTree(original, map, comps);
    GameObject* raw = copy.get();
    // A second pass, because a reference may point to a part of the tree copied later. Ref::Remap
    // leaves a target outside the tree alone, so such a reference still names the original object.
    for (Component* c : comps)
        c->RemapReferences(map);
    GameObjectAccess::Attach(std::move(copy), parent);
    return raw;
}

} // namespace engine
