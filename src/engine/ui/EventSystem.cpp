#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TouchFilter.h"

namespace engine {

namespace {

struct State {
    bool mouse = false;
    float dragThreshold = 10.0f;
    Ref<Selectable> selected;
    bool pressActive = false; // the pointer went down while we were routing and is not released yet
    Ref<Component> press;
    Ref<Component> drag;
    bool eligibleForClick = false;
    bool dragging = false;
    bool inScrollView = false; // the press began inside a scroll view, switched on or not
    Vec2 pressPosition;
    Vec2 lastPosition;
    std::vector<Ref<GameObject>> hovered; // the object under the pointer and its parents
    bool over = false;
};

State& S() {
    static State s;
    return s;
}

IPointerHandler* AsHandler(Component* c) {
    if (!c || c->IsDestroyed() || !c->IsActiveAndEnabled()) return nullptr;
    return dynamic_cast<IPointerHandler*>(c);
}

enum class Kind { Press, Drag };

// The first active handler of this kind on the object or above it.
Component* FindHandler(GameObject* obj, Kind kind) {
    for (GameObject* o = obj; o; o = o->Parent())
        for (auto& c : o->Components())
            if (IPointerHandler* h = AsHandler(c.get()))
                if (kind == Kind::Press ? h->TakesPress() : h->TakesDrag()) return c.get();
    return nullptr;
}

bool InsideScrollView(GameObject* obj) {
    for (GameObject* o = obj; o; o = o->Parent())
        if (auto* scroll = o->GetComponent<ScrollRect>(); scroll && !scroll->IsDestroyed()) return true;
    return false;
}

Selectable* FindSelectable(GameObject* obj);

// The press ends without a click: its control shows its released state at once and, since a swipe is no
// choice, does not stay selected.
void CancelClick(PointerEventData& e) {
    auto& s = S();
    Component* pc = s.press.Get();
    s.press.Reset();
    s.eligibleForClick = false;
    if (IPointerHandler* h = AsHandler(pc)) h->OnPointerUp(e);
    if (Selectable* sel = s.selected.Get();
        sel && pc && !pc->IsDestroyed() && FindSelectable(pc->gameObject()) == sel)
        EventSystem::SetSelected(nullptr);
}

Selectable* FindSelectable(GameObject* obj) {
    for (GameObject* o = obj; o; o = o->Parent())
        for (auto& c : o->Components())
            if (auto* s = dynamic_cast<Selectable*>(c.get());
                s && !s->IsDestroyed() && s->IsActiveAndEnabled())
                return s;
    return nullptr;
}

template <class Fn> void SendToObject(GameObject* o, Fn&& fn) {
    // Copy: a handler may add or remove components.
    std::vector<Ref<Component>> comps(o->Components().begin(), o->Components().end());
    for (auto& r : comps)
        if (IPointerHandler* h = AsHandler(r.Get())) fn(*h);
}

void UpdateHover(GameObject* hit, const PointerEventData& e) {
    auto& s = S();
    std::vector<GameObject*> chain;
    for (GameObject* o = hit; o; o = o->Parent())
        chain.push_back(o);
    auto inChain = [&](GameObject* o) { return std::find(chain.begin(), chain.end(), o) != chain.end(); };
    auto old = std::move(s.hovered);
    s.hovered.clear();
    for (auto& r : old)
        if (GameObject* o = r.Get(); o && !inChain(o))
            SendToObject(o, [&](IPointerHandler& h) { h.OnPointerExit(e); });
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        GameObject* o = *it;
        bool was =
            std::any_of(old.begin(), old.end(), [o](const Ref<GameObject>& r) { return r.Get() == o; });
        s.hovered.emplace_back(o);
        if (!was) SendToObject(o, [&](IPointerHandler& h) { h.OnPointerEnter(e); });
    }
}

void BeginPress(GameObject* hit, PointerEventData& e) {
    auto& s = S();
    s.pressActive = true;
    s.pressPosition = e.position;
    e.pressPosition = e.position;
    // A press anywhere but on the selected control ends its selection.
    if (Selectable* sel = s.selected.Get(); sel && FindSelectable(hit) != sel)
        EventSystem::SetSelected(nullptr);
    Component* pc = FindHandler(hit, Kind::Press);
    Component* dc = FindHandler(hit, Kind::Drag);
    s.press = pc;
    s.drag = dc;
    s.eligibleForClick = pc != nullptr;
    s.dragging = false;
    s.inScrollView = InsideScrollView(hit);
    e.pressTarget = pc ? pc->gameObject() : nullptr;
    if (IPointerHandler* h = AsHandler(pc)) h->OnPointerDown(e);
    if (dc != pc)
        if (IPointerHandler* h = AsHandler(dc)) h->OnPointerDown(e);
}

void MovePressed(PointerEventData& e) {
    auto& s = S();
    Component* dc = s.drag.Get();
    const bool beyondThreshold = Vec2::Distance(e.position, s.pressPosition) >= s.dragThreshold;
    // A swipe over a list is never a tap on one of its items, even while the list does not scroll.
    if (!s.dragging && !dc && s.inScrollView && s.eligibleForClick && beyondThreshold) CancelClick(e);
    if (!s.dragging && dc && beyondThreshold) {
        s.dragging = true;
        e.dragging = true;
        // The drag takes over: the press ends without a click.
        if (s.press.Get() != dc) CancelClick(e);
        e.pressTarget = nullptr;
        if (IPointerHandler* h = AsHandler(dc)) h->OnBeginDrag(e);
    }
    if (s.dragging && (e.delta.x != 0 || e.delta.y != 0))
        if (IPointerHandler* h = AsHandler(s.drag.Get())) h->OnDrag(e);
}

void EndPress(GameObject* hit, PointerEventData& e) {
    auto& s = S();
    Component* pc = s.press.Get();
    if (IPointerHandler* h = AsHandler(pc)) {
        h->OnPointerUp(e);
        if (s.eligibleForClick && FindHandler(hit, Kind::Press) == pc)
            if (IPointerHandler* h2 = AsHandler(pc)) h2->OnPointerClick(e);
    }
    if (s.dragging)
        if (IPointerHandler* h = AsHandler(s.drag.Get())) h->OnEndDrag(e);
    s.press.Reset();
    s.drag.Reset();
    s.pressActive = s.eligibleForClick = s.dragging = s.inScrollView = false;
}

// Reverse drawing order: children after their parent, later siblings after earlier ones.
Graphic* RaycastNode(GameObject* o, Vec2 pos) {
    if (!o->ActiveSelf() || o->IsDestroyed()) return nullptr;
    if (auto* canvas = o->GetComponent<Canvas>(); canvas && !canvas->Enabled()) return nullptr;
    auto& children = o->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Graphic* g = RaycastNode(it->get(), pos)) return g;
    auto& comps = o->Components();
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
        auto* g = dynamic_cast<Graphic*>(it->get());
        if (!g || g->IsDestroyed() || !g->Enabled() || !g->raycastTarget) continue;
        if (g->ContainsScreenPoint(pos) && EventSystem::PassesFilters(*g, pos)) return g;
    }
    return nullptr;
}

} // namespace

void EventSystem::Install() {
    Reset();
    World::SetInputHook(&EventSystem::Process);
}

void EventSystem::Reset() {
    auto& s = S();
    bool mouse = s.mouse;
    float threshold = s.dragThreshold;
    s = State{};
    s.mouse = mouse;
    s.dragThreshold = threshold;
}

void EventSystem::SetPointerIsMouse(bool isMouse) {
    S().mouse = isMouse;
}
bool EventSystem::PointerIsMouse() {
    return S().mouse;
}
void EventSystem::SetDragThreshold(float pixels) {
    S().dragThreshold = pixels;
}
float EventSystem::DragThreshold() {
    return S().dragThreshold;
}

GameObject* EventSystem::CurrentSelected() {
    Selectable* s = S().selected.Get();
    return s ? s->gameObject() : nullptr;
}

Selectable* EventSystem::CurrentSelectable() {
    return S().selected.Get();
}

void EventSystem::SetSelected(Selectable* selectable) {
    auto& s = S();
    Selectable* old = s.selected.Get();
    if (old == selectable) return;
    s.selected = selectable;
    if (old) old->OnDeselect();
    if (selectable && s.selected.Get() == selectable) selectable->OnSelect();
}

bool EventSystem::IsPointerOverElement() {
    return S().over;
}

bool EventSystem::PassesFilters(const Graphic& graphic, Vec2 pos) {
    bool ignoreParentGroups = false;
    for (const GameObject* o = graphic.gameObject(); o; o = o->Parent()) {
        for (auto& c : o->Components()) {
            if (c->IsDestroyed()) continue;
            auto* filter = dynamic_cast<ITouchFilter*>(c.get());
            if (!filter) continue;
            if (auto* group = dynamic_cast<CanvasGroup*>(c.get())) {
                if (!group->Enabled() || ignoreParentGroups) continue;
                ignoreParentGroups = group->ignoreParentGroups();
            }
            // Other filters are asked even when switched off; they decide what that means (a mask lets all
            // pass).
            if (!filter->IsRaycastLocationValid(pos)) return false;
        }
    }
    return true;
}

Graphic* EventSystem::Raycast(Vec2 pos) {
    // The list's buffer is kept between frames (taken, so that a raycast inside one gets its own).
    static std::vector<GameObject*> kept;
    std::vector<GameObject*> roots;
    roots.swap(kept);
    World::RootObjects(roots);
    Graphic* hit = nullptr;
    for (auto it = roots.rbegin(); it != roots.rend() && !hit; ++it)
        hit = RaycastNode(*it, pos);
    kept.swap(roots);
    return hit;
}

void EventSystem::Process() {
    auto& s = S();
    Selectable::RefreshAll(); // group fades and interactable flags may have changed since the last frame

    const Vec2 pos = Input::PointerPosition();
    const bool down = Input::GetPointerDown(), held = Input::GetPointerHeld(), up = Input::GetPointerUp();
    PointerEventData e;
    e.position = pos;
    e.pressPosition = s.pressPosition;
    e.delta = pos - s.lastPosition;
    e.isMouse = s.mouse;
    e.dragging = s.dragging;
    if (Component* pc = s.press.Get()) e.pressTarget = pc->gameObject();

    GameObject* hit = nullptr;
    if (s.mouse || held || up) {
        Graphic* g = Raycast(pos);
        hit = g ? g->gameObject() : nullptr;
    }
    s.over = hit != nullptr;

    // A finger enters what it touches when it goes down and as it moves; at the release it leaves afterwards.
    if (s.mouse || !up) UpdateHover(hit, e);
    if (down)
        BeginPress(hit, e);
    else if (held && s.pressActive)
        MovePressed(e);
    if (up && s.pressActive) EndPress(hit, e);
    if (!s.mouse && up) UpdateHover(nullptr, e);
    s.lastPosition = pos;
}

} // namespace engine
