// The frame visits components by step lists and reads a kept active state: both must match what a walk
// of the tree would say, whatever is activated, moved or copied.
#include <random>

#include "EngineFixture.h"

using namespace enginetest;
using engine::GameObject;

namespace {

// Compares the state the engine keeps for its frames with what can be worked out independently
// from the tree. One test applies random creations, toggles, moves and copies and, after each,
// checks the kept active state of the objects in the world against a walk up their parents. The
// other uses components with different sets of callbacks to check which steps they report and when
// they start.
class FrameSteps : public EngineFixture {};

// Starts with the object itself, so one switched off anywhere between it and its root makes the
// result false.
bool WalkedActive(const GameObject* o) {
    for (; o; o = o->Parent())
        if (!o->ActiveSelf()) return false;
    return true;
}

// The ASSERT leaves just this call of the recursion, so the caller has to look at HasFatalFailure
// to stop.
void ExpectKeptStateMatches(const GameObject* o, const std::string& step) {
    ASSERT_EQ(o->ActiveInHierarchy(), WalkedActive(o)) << o->Name() << " after " << step;
    for (auto& child : o->Children())
        ExpectKeptStateMatches(child.get(), step);
}

TEST_F(FrameSteps, KeptActiveStateFollowsEveryChangeOfTheTree) {
    std::vector<GameObject*> objects;
    BootWith([&] {
        for (int i = 0; i < 4; ++i)
            objects.push_back(GameObject::Create("root" + std::to_string(i)));
    });
    auto tmpl = GameObject::CreateTemplate("tmpl");
    // The child is off in the template itself, so each copy brings in an inactive object with an
    // active one below it.
    GameObject::Create("tmplChild", tmpl.get())->SetActive(false);
    GameObject::Create("tmplGrandchild", tmpl->Child(0));

    std::mt19937 rng(7);
    auto pick = [&] { return objects[rng() % objects.size()]; };
    for (int step = 0; step < 400; ++step) {
        std::string what;
        switch (rng() % 5) {
        case 0:
            objects.push_back(GameObject::Create("o" + std::to_string(step), pick()));
            what = "create";
            break;
        case 1:
        // Shares the toggle with case 1, which gives toggling two chances in five.
        case 2: {
            GameObject* o = pick();
            o->SetActive(!o->ActiveSelf());
            what = "toggle " + o->Name();
            break;
        }
        case 3: {
            GameObject* o = pick();
            // About one move in four goes to no parent, which makes the object a root.
            GameObject* parent = rng() % 4 == 0 ? nullptr : pick();
            o->SetParent(parent); // refused when it would make a cycle
            what = "move " + o->Name();
            break;
        }
        default: {
            GameObject* copy = engine::Instantiate(tmpl.get(), pick());
            // All three levels of the copy join the pool, so later steps can toggle and move its
            // inner objects too.
            objects.push_back(copy);
            objects.push_back(copy->Child(0));
            objects.push_back(copy->Child(0)->Child(0));
            what = "copy";
            break;
        }
        }
        for (GameObject* root : engine::World::RootObjects())
            ExpectKeptStateMatches(root, what);
        // Stops at the first mismatch, whose message names the step that caused it.
        if (HasFatalFailure()) return;
    }
}

// Counts its updates; has no Start of its own.
class Ticker : public engine::ComponentT<Ticker> {
  public:
    void Update() override { ++updates; }
    int updates = 0;
};
// Has no step at all.
class Inert : public engine::ComponentT<Inert> {};

TEST_F(FrameSteps, ComponentsRunOnlyTheStepsTheyHaveAndStartWhenEnabledLater) {
    Ticker* ticker = nullptr;
    Probe* late = nullptr;
    GameObject* holder = nullptr;
    BootWith([&] {
        holder = GameObject::Create("holder");
        holder->SetActive(false);
        ticker = GameObject::Create("ticker", holder)->AddComponent<Ticker>();
        GameObject::Create("inert")->AddComponent<Inert>();
        late = GameObject::Create("late", holder)->AddComponent<Probe>();
    });
    EXPECT_EQ(Inert().FrameSteps(), 0u);
    // Exactly the update bit: having no Start of its own adds nothing to the steps, yet HasStarted
    // still turns true below.
    EXPECT_EQ(ticker->FrameSteps(), unsigned(engine::Component::c_StepUpdate));
    Frame();
    Frame();
    EXPECT_FALSE(ticker->HasStarted()); // inactive: waits, whatever the frames in between
    EXPECT_EQ(ticker->updates, 0);

    holder->SetActive(true);
    // Drops the OnEnable that late noted during SetActive, so the journal holds the next frame
    // alone.
    TheJournal().clear();
    Frame();
    EXPECT_TRUE(ticker->HasStarted());
    EXPECT_EQ(ticker->updates, 1);
    EXPECT_EQ(TheJournal(), (Journal{"late.Start", "late.Update", "late.LateUpdate"}));

    ticker->SetEnabled(false);
    Frame();
    EXPECT_EQ(ticker->updates, 1);
}

} // namespace
