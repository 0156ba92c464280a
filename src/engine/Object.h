#pragma once
// Scene objects and components.
//
// Ownership: a scene owns its root objects, an object owns its children and its components. Everything
// else holds weak references (Ref<T>) that read as empty once the target has been destroyed, so a
// reference never dangles. Destroy() takes effect at the end of the frame (see docs/engine.md).
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;
class Component;
class CloneMap;
struct RoutineHandle;
class Routine;

class Object : public std::enable_shared_from_this<Object> {
  public:
    virtual ~Object() = default;
    // True from the moment the engine has carried out the destroy.
    bool IsDestroyed() const { return m_Destroyed; }

    // Asks for the object (or component) to be destroyed at the end of the frame.
    static void Destroy(Object* obj);
    static void Destroy(const std::shared_ptr<Object>& obj) { Destroy(obj.get()); }
    // Destroys at once; for tests, tools and scene tear-down outside a frame.
    static void DestroyImmediate(Object* obj);

  protected:
    friend class World;
    bool m_Destroyed = false;
    bool m_DestroyPending = false;
};

// A weak reference to an object or component: empty when never set or once its target is destroyed.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p)
            m_Ptr = std::static_pointer_cast<T>(
                std::const_pointer_cast<Object>(static_cast<const Object*>(p)->shared_from_this()));
    }
    Ref(const std::shared_ptr<T>& p) : m_Ptr(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : m_Ptr(o.Weak()) {}

    T* Get() const {
        auto p = m_Ptr.lock();
        if (!p || p->IsDestroyed()) return nullptr;
        return p.get(); // still owned by its parent or scene
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    const std::weak_ptr<T>& Weak() const { return m_Ptr; }
    void Reset() { m_Ptr.reset(); }

    // Points a reference copied from a template at the copy of its target (see CloneMap).
    void Remap(const CloneMap& map);

  private:
    std::weak_ptr<T> m_Ptr;
};

// Rectangle transform of a UI element, in the units of the enclosing canvas (1080 x 1920 reference).
// Positions are relative to the parent: the pivot sits at the anchor reference point plus anchoredPosition.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 localScale{1, 1};
    float localRotation = 0; // degrees, counter-clockwise, about the pivot; layouts ignore it
    // Anchored in the part of the parent inside the screen's safe area (Screen::safeTop/safeBottom): a
    // control at the top or bottom edge stays clear of a notch or a home indicator.
    bool keepToSafeArea = false;
    bool hasChanged = true;
};

// What a change can alter; the argument of the element change hook (GameObject::MarkChanged).
enum class ElementChange : uint8_t {
    Look = 1,      // colour, sprite, type, fill, text, material, group alpha, particles: pixels inside it
    Geometry = 2,  // position, size, anchors, pivot, scale, rotation: the element and its subtree move
    Hierarchy = 4, // parent, sibling order, components added: drawing order changes
    Active = 8,    // active or enabled state
};
constexpr ElementChange operator|(ElementChange a, ElementChange b) {
    return ElementChange(uint8_t(a) | uint8_t(b));
}
constexpr bool HasChange(ElementChange set, ElementChange c) {
    return (uint8_t(set) & uint8_t(c)) != 0;
}

class GameObject final : public Object {
  public:
    explicit GameObject(std::string name);

    // Creates an object in the active scene (or under parent; under a template it becomes part of it).
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr);
    // Creates the root of a template: an object tree outside every scene, never started, only copied.
    static std::shared_ptr<GameObject> CreateTemplate(const std::string& name);
    // Finds the first active object with this name in the loaded scenes (depth first, scene order).
    static GameObject* Find(const std::string& name);

    const std::string& Name() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }

    // Hierarchy.
    GameObject* Parent() const { return m_Parent; }
    const std::vector<std::shared_ptr<GameObject>>& Children() const { return m_Children; }
    int ChildCount() const { return int(m_Children.size()); }
    GameObject* Child(int i) const { return m_Children[size_t(i)].get(); }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // Moves the object under another parent (nullptr: to the top level of its scene).
    void SetParent(GameObject* parent);
    // Child (depth first) with this name, active or not.
    GameObject* FindChild(const std::string& name) const;

    // Activation.
    bool ActiveSelf() const { return m_ActiveSelf; }
    // Kept on the object, updated when it or a parent is activated, deactivated or moved.
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    // Survives scene loads (moves the object to the top level first).
    void DontDestroyOnLoad();
    bool SurvivesLoads() const;
    bool IsTemplate() const { return m_IsTemplate; }
    int SceneIndex() const; // build index of the scene it belongs to, -1 for templates and survivors

    // Components.
    template <class T, class... A> T* AddComponent(A&&... args) {
        auto c = std::make_shared<T>(std::forward<A>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    // This object first, then its children depth first. Inactive objects only with includeInactive.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : m_Children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object first, then its parents upwards.
    template <class T> T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->m_Parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& Components() const { return m_Components; }

    // The element change hook: every change that can alter what this element or its subtree shows, or
    // where, calls it (the engine's setters and Rect() do). Damage tracking and dirty layout hang off it;
    // docs/engine.md ("Damage") says what a new property must do.
    void MarkChanged(ElementChange what);
    // A component asleep until this object changes (an animator whose state has ended, waiting on its
    // targets) watches it: a change hook or a child added or removed here wakes its updates.
    void Watch(Component* watcher);
    void Unwatch(Component* watcher);

    // Layout. Rect() is for writing: it marks a Geometry change (reading goes through GetRectTransform).
    RectTransform& Rect() {
        m_Rect.hasChanged = true;
        MarkChanged(ElementChange::Geometry);
        return m_Rect;
    }
    // Set when the object's rectangle, its children, their rectangles or their activation changed: its
    // layout group (if any) lays it out again in the next layout step and clears it.
    bool LayoutChanged() const { return m_LayoutChanged; }
    void ClearLayoutChanged() { m_LayoutChanged = false; }
    void MarkLayoutChanged() {
        m_LayoutChanged = true;
        if (m_Parent) m_Parent->m_LayoutChanged = true;
        ++s_RectEpoch;
        if (!m_Watchers.empty()) WakeWatchers();
    }
    // Moves whenever any object's rectangle, children or activation may have changed: while it stays, every
    // rectangle is as it was (a frame in which nothing moved can skip its layout checks).
    static uint64_t RectEpoch() { return s_RectEpoch; }
    // Moves whenever any object is moved to another parent (what lies above an object changed).
    static uint64_t ParentEpoch() { return s_ParentEpoch; }
    // Every rectangle may have moved without being touched (the screen's safe area changed).
    static void NoteAllRectsMoved() { ++s_RectEpoch; }
    const RectTransform& GetRectTransform() const { return m_Rect; }
    bool RectHasChanged() const { return m_Rect.hasChanged; }
    void ClearRectChanged() { m_Rect.hasChanged = false; }
    // The rectangle in the parent's units, relative to the object's own pivot.
    engine::Rect LocalRect() const;
    Vec2 Size() const { return {LocalRect().width, LocalRect().height}; }
    void SetSize(Vec2 size); // keeps anchors; sets sizeDelta so the rectangle gets this size
    // Screen pixels: position of the pivot, scale of one unit, and the rectangle.
    Vec2 WorldPosition() const;
    Vec2 WorldScale() const;
    engine::Rect WorldRect() const;
    void SetWorldPosition(Vec2 screenPos);
    // The rotations of the object and its parents, each about its pivot: maps the frame WorldRect and
    // WorldPosition are measured in (laid out unrotated) to the screen. Identity when nothing turns.
    Affine2 WorldTurn() const;
    // A screen point in the frame of WorldRect (undoing WorldTurn).
    Vec2 ScreenToLayout(Vec2 screenPos) const;

  private:
    friend class World;
    friend class Component;
    friend struct GameObjectAccess;
    void AttachComponent(std::shared_ptr<Component> c);
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;
    void PropagateActive(bool wasActive);
    // Recomputes the kept active state of this object and of the part of its tree that follows it.
    void RefreshActiveInHierarchy();

  public:
    // Engine internals.
    void MarkDestroyedObject() { m_Destroyed = true; }
    int InternalSceneTag() const { return m_Scene; }

  private:
    void GetParentFrame(Vec2& origin, Vec2& scale, engine::Rect& parentRect) const;
    // The parent's rectangle this object anchors in (relative to the parent's pivot, in its units).
    engine::Rect AnchorRect() const;
    void WakeWatchers();

    std::string m_Name;
    GameObject* m_Parent = nullptr;
    std::vector<std::shared_ptr<GameObject>> m_Children;
    std::vector<std::shared_ptr<Component>> m_Components;
    std::vector<Component*> m_Watchers;
    RectTransform m_Rect;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
    bool m_LayoutChanged = true;
    bool m_IsTemplate = false;
    static inline uint64_t s_RectEpoch = 0;
    static inline uint64_t s_ParentEpoch = 0;
    int m_Scene = -1; // top-level objects: scene build index; -2 survives loads
};

// Base of every component. Override the callbacks you need; the engine calls them in the order written
// down in docs/engine.md.
class Component : public Object {
  public:
    Component() = default;
    Component(const Component& other); // copies settings only: used when a template is copied
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject* gameObject() const { return m_Owner; }
    GameObject* GetGameObject() const { return m_Owner; }
    const std::string& Name() const;
    template <class T> T* GetComponent() const { return m_Owner ? m_Owner->GetComponent<T>() : nullptr; }

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return m_Started; }

    // Lifecycle callbacks.
    virtual void Awake() {}      // created (references set by the scene builder are in place)
    virtual void OnEnable() {}   // enabled, or its object became active
    virtual void Start() {}      // once, before the first Update
    virtual void Update() {}     // each frame
    virtual void LateUpdate() {} // each frame, after every Update and the routines
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // Runs while a scene or template is being built and checked (our stand-in for editing time), before
    // Awake.
    virtual void OnValidate() {}
    // Called in the layout step of the frame (grids, scroll contents); only for components that ask for it.
    virtual void OnLayout() {}

    // Copying for templates: the default copies the component with its copy constructor.
    virtual std::shared_ptr<Component> CloneComponent() const = 0;

    // Frame steps a component class has (its own Update, LateUpdate, OnLayout): the frame visits a
    // component only in the steps it has. ComponentT finds them out from the class; the default is all.
    enum Step : unsigned { c_StepUpdate = 1, c_StepLateUpdate = 2, c_StepLayout = 4 };
    virtual unsigned FrameSteps() const { return c_StepUpdate | c_StepLateUpdate | c_StepLayout; }
    // True when OnLayout does nothing as long as no rectangle changed (RectEpoch), nothing was marked for
    // layout and the canvas size stands: while that holds for every layout component, the frame skips the
    // layout step.
    virtual bool LayoutOnlyOnChange() const { return false; }
    // After a template tree has been copied: point references into the tree at the copies.
    virtual void RemapReferences(const CloneMap& /*map*/) {}

    // Seconds of game time until this component's frame steps can next change anything, so that a front
    // end may sleep while nothing moves: 0 the next frame, c_NoWake not until something else happens (input,
    // a change marked, a routine). Asked only of started components that have a frame step. The default
    // is 0: a class that has not said otherwise may change something in every step.
    static constexpr double c_NoWake = std::numeric_limits<double>::infinity();
    virtual double NextWake() const { return 0; }

    // Timed routines (see Routine.h). A routine started while the object is inactive does not run.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Delayed calls by name: the operation must have been registered with RegisterInvoke.
    void RegisterInvoke(const std::string& name, std::function<void()> fn);
    void Invoke(const std::string& name, float delaySeconds);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // Out of the update step while asleep (a component with nothing to do until something wakes it).
    bool UpdatesAsleep() const { return m_UpdatesAsleep; }

  protected:
    void SetWantsLayout(bool wants) { m_WantsLayout = wants; }
    // Leaves the update step until WakeUpdates: an idle frame then does not even visit it. A component woken
    // during the update step still gets this frame's update if it comes later in creation order.
    void SleepUpdates();
    void WakeUpdates();
    // The owner's change hook (nothing while the component is not attached).
    void MarkChanged(ElementChange what) const {
        if (m_Owner) m_Owner->MarkChanged(what);
    }

  public:
    // Engine internals.
    void OnDisableIfEnabled();
    // Marks the component enabled, queues its start if it has not started, and calls OnEnable.
    void EnableNow();
    void MarkDestroyed();
    bool IsAwoken() const { return m_Awoken; }

  private:
    friend class World;
    friend class GameObject;
    friend struct GameObjectAccess;
    GameObject* m_Owner = nullptr;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_EnabledCalled = false; // OnEnable has run and OnDisable not yet
    bool m_WantsLayout = false;
    bool m_UpdatesAsleep = false;
    bool m_InUpdates = false; // in the world's update list (a sleeper stays there until the list is swept)
    uint64_t m_Order = 0;     // creation order
    // Shared with the delayed calls under way: starting one copies no function, and registering the name
    // again while a call runs leaves the running one whole.
    std::unordered_map<std::string, std::shared_ptr<const std::function<void()>>> m_Invokables;
};

template <class T> T* GameObject::GetComponent() const {
    for (auto& c : m_Components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
}
template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : m_Components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
}
template <class T> void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto& c : m_Components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    for (auto& ch : m_Children)
        ch->template CollectInChildren<T>(out, includeInactive);
}

// CRTP helper: `class Foo : public ComponentT<Foo>` gets template copying for free.
template <class Derived, class Base = Component> class ComponentT : public Base {
  public:
    using Base::Base;
    std::shared_ptr<Component> CloneComponent() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
    // A step is there when Derived or a base between it and Component declares that callback.
    unsigned FrameSteps() const override {
        using Plain = void (Component::*)();
        unsigned steps = 0;
        if constexpr (!std::is_same_v<decltype(&Derived::Update), Plain>) steps |= Component::c_StepUpdate;
        if constexpr (!std::is_same_v<decltype(&Derived::LateUpdate), Plain>)
            steps |= Component::c_StepLateUpdate;
        if constexpr (!std::is_same_v<decltype(&Derived::OnLayout), Plain>) steps |= Component::c_StepLayout;
        return steps;
    }
};

// Original -> copy, for objects and components of one template copy.
class CloneMap {
  public:
    void Add(const Object* original, std::shared_ptr<Object> copy) { m_Map[original] = std::move(copy); }
    std::shared_ptr<Object> Find(const Object* original) const {
        auto it = m_Map.find(original);
        return it == m_Map.end() ? nullptr : it->second;
    }

  private:
    std::unordered_map<const Object*, std::shared_ptr<Object>> m_Map;
};

template <class T> void Ref<T>::Remap(const CloneMap& map) {
    auto p = m_Ptr.lock();
    if (!p) return;
    if (auto copy = map.Find(p.get())) m_Ptr = std::dynamic_pointer_cast<T>(copy);
}

// Copies a template (or any object tree) under a parent: every object and component is copied, and
// references inside the tree point to the copies. The copy is created and enabled at once.
GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
template <class T> T* Instantiate(const T* originalComponent, GameObject* parent = nullptr) {
    if (!originalComponent || !originalComponent->gameObject()) return nullptr;
    GameObject* copy = Instantiate(originalComponent->gameObject(), parent);
    if (!copy) return nullptr;
    // The same component index in the copy.
    auto& src = originalComponent->gameObject()->Components();
    for (size_t i = 0; i < src.size(); ++i)
        if (src[i].get() == originalComponent) return dynamic_cast<T*>(copy->Components()[i].get());
    return nullptr;
}

// Activates or deactivates the object a reference names, when it still exists.
inline void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

// Finds components anywhere in the loaded scenes (and among survivors), in creation order.
template <class T> T* FindObjectOfType(bool includeInactive = false);
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false);

} // namespace engine
