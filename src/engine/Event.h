#pragma once
// A list of callbacks raised synchronously in the order they were added.
//
// While an event is being raised:
//  - a callback added during the raise is not called by that raise (it is called from the next one on);
//  - a callback removed during the raise is not called from then on, even by that raise, so a component that
//    unsubscribes (or is torn down) inside another callback is never called afterwards.
// Removal is by identity: the id that Add returned, or the (object, member function) pair that was added.
// Raising an event without callbacks does nothing and does not allocate.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <class... Args> class Event {
  public:
    using Fn = std::function<void(Args...)>;
    using Id = uint64_t;

    Id Add(Fn fn) { return AddEntry(std::move(fn), nullptr, nullptr, 0); }

    template <class T> Id Add(T* owner, void (T::*method)(Args...)) {
        return AddEntry([owner, method](Args... a) { (owner->*method)(a...); }, owner, &method,
                        sizeof method);
    }

    bool Remove(Id id) {
        for (auto& e : m_Entries)
            if (e.id == id && !e.removed) return MarkRemoved(e);
        return false;
    }

    // Removes the most recently added entry of this object and method.
    template <class T> bool Remove(T* owner, void (T::*method)(Args...)) {
        for (auto it = m_Entries.rbegin(); it != m_Entries.rend(); ++it)
            if (!it->removed && it->owner == owner && it->keySize == sizeof method &&
                std::memcmp(it->key, &method, sizeof method) == 0)
                return MarkRemoved(*it);
        return false;
    }

    // Removes every entry added for this object.
    // Both mark first and compact once at the end: compacting inside the loop would skip entries.
    void RemoveOwner(const void* owner) {
        ++m_Depth;
        for (auto& e : m_Entries)
            if (!e.removed && e.owner == owner) MarkRemoved(e);
        if (--m_Depth == 0 && m_Dead > 0) Compact();
    }

    void RemoveAll() {
        ++m_Depth;
        for (auto& e : m_Entries)
            if (!e.removed) MarkRemoved(e);
        if (--m_Depth == 0 && m_Dead > 0) Compact();
    }

    template <class T> bool Contains(T* owner, void (T::*method)(Args...)) const {
        for (auto& e : m_Entries)
            if (!e.removed && e.owner == owner && e.keySize == sizeof method &&
                std::memcmp(e.key, &method, sizeof method) == 0)
                return true;
        return false;
    }

    int Count() const { return m_Live; }

    void Invoke(Args... args) {
        if (m_Entries.empty()) return;
        ++m_Depth;
        const size_t n = m_Entries.size();
        for (size_t i = 0; i < n; ++i) {
            if (m_Entries[i].removed) continue;
            // Hold on to the callback: it may add entries and so reallocate the vector. A shared pointer, so
            // that raising an event allocates nothing.
            std::shared_ptr<const Fn> fn = m_Entries[i].fn;
            (*fn)(args...);
        }
        if (--m_Depth == 0 && m_Dead > 0) Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

  private:
    struct Entry {
        Id id;
        std::shared_ptr<const Fn> fn;
        const void* owner;
        unsigned char key[32];
        size_t keySize;
        bool removed;
    };

    Id AddEntry(Fn fn, const void* owner, const void* key, size_t keySize) {
        Entry e{++m_NextId, std::make_shared<const Fn>(std::move(fn)), owner, {}, keySize, false};
        if (key && keySize <= sizeof e.key) std::memcpy(e.key, key, keySize);
        m_Entries.push_back(std::move(e));
        ++m_Live;
        return m_NextId;
    }
    bool MarkRemoved(Entry& e) {
        e.removed = true;
        --m_Live;
        ++m_Dead;
        if (m_Depth == 0) Compact();
        return true;
    }
    void Compact() {
        std::erase_if(m_Entries, [](const Entry& e) { return e.removed; });
        m_Dead = 0;
    }

    std::vector<Entry> m_Entries;
    Id m_NextId = 0;
    int m_Depth = 0;
    int m_Live = 0;
    int m_Dead = 0;
};

} // namespace engine
