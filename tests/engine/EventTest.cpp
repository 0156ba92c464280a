// Events: order of raising, removal by identity, and changes made while the event is being raised.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"

using engine::Event;

namespace {

using Calls = std::vector<std::string>;

// Checks which callbacks an event calls, and in what order, by letting them append text to a
// shared Calls list. Listener stands for an object with two member callbacks; its name prefixes
// each entry, so the list shows both whose callback ran and which one. Lambdas are removed by the
// id that Add returns, members by object and method together. The table test changes the event
// from inside a callback and compares that raise and the next one.
struct Listener {
    std::string name;
    Calls* calls;
    void OnValue(int v) { calls->push_back(name + std::to_string(v)); }
    void OnOther(int v) { calls->push_back(name + "other" + std::to_string(v)); }
};

} // namespace

TEST(Events, RaisesEveryCallbackInTheOrderOfAdding) {
    Calls calls;
    Event<int> e;
    e.Invoke(1); // nothing added: nothing happens
    Listener b{"b", &calls};
    e.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    e.Add(&b, &Listener::OnValue);
    e.Add([&](int v) { calls.push_back("c" + std::to_string(v)); });
    EXPECT_EQ(e.Count(), 3);
    e.Invoke(7);
    EXPECT_EQ(calls, (Calls{"a7", "b7", "c7"}));
}

TEST(Events, RemovesExactlyTheCallbackThatWasAdded) {
    Calls calls;
    Listener x{"x", &calls}, y{"y", &calls};
    Event<int> e;
    auto lambdaId = e.Add([&](int) { calls.push_back("lambda"); });
    e.Add(&x, &Listener::OnValue);
    e.Add(&x, &Listener::OnOther);
    e.Add(&y, &Listener::OnValue);
    e.Add(&x, &Listener::OnValue); // added twice: removing once leaves one

    EXPECT_TRUE(e.Remove(&x, &Listener::OnValue));
    EXPECT_TRUE(e.Remove(lambdaId));
    EXPECT_FALSE(e.Remove(lambdaId)) << "already gone";
    EXPECT_FALSE(e.Remove(&y, &Listener::OnOther)) << "never added";
    e.Invoke(1);
    // The entry left for x still runs first, ahead of xother1, so of the two equal additions the
    // later one was removed.
    EXPECT_EQ(calls, (Calls{"x1", "xother1", "y1"}));

    calls.clear();
    // Drops both remaining callbacks of x, OnValue and OnOther, in one call.
    e.RemoveOwner(&x);
    e.Invoke(2);
    EXPECT_EQ(calls, (Calls{"y2"}));
    e.RemoveAll();
    EXPECT_EQ(e.Count(), 0);
    e.Invoke(3);
    EXPECT_EQ(calls, (Calls{"y2"}));
}

TEST(Events, ChangesDuringARaise) {
    // Each case adds callbacks named 0..n-1 that note their name; `during` runs inside callback `at`.
    struct Case {
        const char* what;
        int callbacks;
        int at;
        std::function<void(Event<>&, std::vector<Event<>::Id>&, Calls&)> during;
        // What the raise containing the change must call, and what the raise after it must call.
        Calls first, second;
    };
    // The cases pin two rules: a callback removed before its turn is skipped in the running raise,
    // and one added during a raise waits for the next.
    const Case cases[] = {
        {"a callback removes itself",
         3,
         1,
         [](auto& e, auto& ids, auto&) { e.Remove(ids[1]); },
         {"0", "1", "2"},
         {"0", "2"}},
        {"a callback removes a later one",
         3,
         0,
         [](auto& e, auto& ids, auto&) { e.Remove(ids[2]); },
         {"0", "1"},
         {"0", "1"}},
        {"a callback removes an earlier one",
         3,
         2,
         [](auto& e, auto& ids, auto&) { e.Remove(ids[0]); },
         {"0", "1", "2"},
         {"1", "2"}},
        {"a callback removes everything", 3, 0, [](auto& e, auto&, auto&) { e.RemoveAll(); }, {"0"}, {}},
        {"a callback adds one",
         2,
         0,
         [](auto& e, auto&, auto& calls) { e.Add([&calls] { calls.push_back("new"); }); },
         {"0", "1"},
         {"0", "1", "new"}},
        {"a callback removes itself, raises the event again, then removes a later one",
         3,
         0,
         [](auto& e, auto& ids, auto&) {
             // Callback 0 notes "0" and removes itself, so the nested raise calls 1 and 2. Then 2
             // is removed, and the outer raise goes on with 1 alone, which gives 0, 1, 2, 1.
             e.Remove(ids[0]);
             e.Invoke();
             e.Remove(ids[2]);
         },
         {"0", "1", "2", "1"},
         {"1"}},
    };
    for (const Case& c : cases) {
        Calls calls;
        Event<> e;
        std::vector<Event<>::Id> ids;
        // Limits the change to one run. Otherwise the second raise would repeat it, and the case
        // that adds a callback would add another each time.
        bool once = true;
        for (int i = 0; i < c.callbacks; ++i)
            ids.push_back(e.Add([&, i] {
                calls.push_back(std::to_string(i));
                if (i == c.at && once) {
                    once = false;
                    // ids is captured by reference and is complete by now, since raising begins
                    // after the loop, so a callback can remove ones added later than itself.
                    c.during(e, ids, calls);
                }
            }));
        e.Invoke();
        EXPECT_EQ(calls, c.first) << c.what << " (that raise)";
        calls.clear();
        e.Invoke();
        EXPECT_EQ(calls, c.second) << c.what << " (next raise)";
    }
}

TEST(Events, AMemberCallbackCanRemoveItselfWhileRaised) {
    // As a start button does when the first scratch starts the game.
    struct Starter {
        Event<int>* e;
        int started = 0;
        void OnScratch(int) {
            ++started;
            // Removes the callback that is running at this moment; the second Invoke must then
            // find nothing to call.
            e->Remove(this, &Starter::OnScratch);
        }
    };
    Event<int> onScratch;
    Starter s{&onScratch};
    onScratch.Add(&s, &Starter::OnScratch);
    onScratch.Invoke(1);
    onScratch.Invoke(2);
    EXPECT_EQ(s.started, 1);
    EXPECT_EQ(onScratch.Count(), 0);
}
