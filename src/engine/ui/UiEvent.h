#pragma once
// The event type of UI controls (clicks, value changes).
//
// It is an Event with one addition: listeners bound "in the scene" (AddPersistentListener with a target
// component and one of its member functions). Those travel with a template copy and are pointed at the copy's
// components, the way a card's button calls the card it belongs to. Listeners added with Add are run-time
// listeners: they belong to whoever added them and are not copied with a template.
// Invoke calls the persistent listeners first, in the order bound, then the run-time ones.
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"

namespace engine {

template <class... Args> class UiEvent : public Event<Args...> {
  public:
    UiEvent() = default;
    // A copy keeps the persistent listeners only.
    UiEvent(const UiEvent& other) : Event<Args...>(), m_Persistent(other.m_Persistent) {}
    UiEvent& operator=(const UiEvent&) = delete;

    template <class T>
    void AddPersistentListener(T* target, void (T::*method)(Args...), std::string methodName) {
        static_assert(std::is_base_of_v<Component, T>, "persistent listeners call components");
        if (!target) return;
        m_Persistent.push_back({Ref<Component>(static_cast<Component*>(target)),
                                [method](Component* c, Args... a) { (static_cast<T*>(c)->*method)(a...); },
                                std::move(methodName)});
    }
    void RemoveAllPersistentListeners() { m_Persistent.clear(); }
    int PersistentListenerCount() const { return int(m_Persistent.size()); }
    // The target's object name (empty once the target is gone) and the bound method's name, for diagnostics.
    std::string PersistentTargetName(int i) const {
        Component* c = m_Persistent[size_t(i)].target.Get();
        return c ? c->Name() : std::string();
    }
    const std::string& PersistentMethodName(int i) const { return m_Persistent[size_t(i)].method; }
    Component* PersistentTarget(int i) const { return m_Persistent[size_t(i)].target.Get(); }

    void Invoke(Args... args) {
        const size_t n = m_Persistent.size();
        for (size_t i = 0; i < n && i < m_Persistent.size(); ++i) {
            Persistent p = m_Persistent[i]; // a listener may rebind the event
            if (Component* c = p.target.Get()) p.call(c, args...);
        }
        Event<Args...>::Invoke(args...);
    }
    void operator()(Args... args) { Invoke(args...); }

    // After a template copy: point the persistent targets at the copies.
    void Remap(const CloneMap& map) {
        for (auto& p : m_Persistent)
            p.target.Remap(map);
    }

  private:
    struct Persistent {
        Ref<Component> target;
        std::function<void(Component*, Args...)> call;
        std::string method;
    };
    std::vector<Persistent> m_Persistent;
};

} // namespace engine
