// The order of a component's callbacks across creation, activation, start, frames and destruction.
#include <gmock/gmock.h>

#include "engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;
using ::testing::UnorderedElementsAre;

using CoreLifecycle = EngineFixture;

// Drives small worlds through boot, frames, activation and destruction and compares the exact
// callbacks that result. A test creates its objects in a builder passed to BootWith, then
// alternates an action or Frame() with Take(), which returns the journal and empties it, so a
// check covers just what happened since the previous Take(). Hooks on a probe place a destroy, a
// creation or an activation inside a chosen callback. Ref handles are made while their objects
// still live and later tell whether these are gone, when a raw pointer could no longer be used.
// The last test checks lookups by type and name instead.
TEST_F(CoreLifecycle, CreatedEnabledStartedUpdatedThenDisabledAndDestroyed) {
    Probe* a = nullptr;
    BootWith([&] { a = Probed("A"); });
    EXPECT_EQ(Take(), (Journal{"A.Awake", "A.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"A.Start", "A.Update", "A.LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"A.Update", "A.LateUpdate"}));

    Ref<Probe> ref(a);
    Ref<GameObject> obj(a->gameObject());
    a->onUpdate = [](Probe& p) { Object::Destroy(p.gameObject()); };
    Frame();
    EXPECT_EQ(Take(), (Journal{"A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(obj);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    Frame();
    EXPECT_TRUE(Take().empty());
}

TEST_F(CoreLifecycle, ComponentOnInactiveObjectWaitsForActivation) {
    GameObject* parent = nullptr;
    BootWith([&] {
        parent = GameObject::Create("P");
        Probe* c = Probed("C", parent);
        Probed("G", c->gameObject())->gameObject()->SetActive(false); // off itself: stays off
        parent->SetActive(false);
    });
    // Awake reaches C and G although both are inactive by the end of the build. C was created
    // under an active parent, yet neither OnEnable nor OnDisable shows, so what counts is the
    // active state once the builder has returned.
    EXPECT_EQ(Take(), (Journal{"C.Awake", "G.Awake"}));
    Frame();
    EXPECT_TRUE(Take().empty());

    parent->SetActive(true);
    // G keeps its own switch off, so activating P enables C and leaves G silent, here and in the
    // frames below.
    EXPECT_EQ(Take(), (Journal{"C.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"C.Start", "C.Update", "C.LateUpdate"}));

    parent->SetActive(false);
    EXPECT_EQ(Take(), (Journal{"C.OnDisable"}));
    Frame();
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    Frame();
    EXPECT_EQ(Take(), (Journal{"C.OnEnable", "C.Update", "C.LateUpdate"})) << "started only once";
}

TEST_F(CoreLifecycle, DisablingAComponentStopsItsStepsOnly) {
    Probe* a = nullptr;
    BootWith([&] {
        a = Probed("A");
        // Both probes write under the object's name A, so the journal tells them apart by count
        // alone: with both enabled, a frame holds A.Update twice.
        a->gameObject()->AddComponent<Probe>();
    });
    Frame();
    Take();
    a->SetEnabled(false);
    Frame();
    // A.OnDisable comes from SetEnabled itself, before the frame; the single A.Update after it
    // belongs to the second probe.
    EXPECT_EQ(Take(), (Journal{"A.OnDisable", "A.Update", "A.LateUpdate"})) << "the other probe runs on";
    a->SetEnabled(true);
    EXPECT_EQ(Take(), (Journal{"A.OnEnable"}));
}

TEST_F(CoreLifecycle, ActivatedOrCreatedDuringUpdateStartsInTheNextFrame) {
    GameObject* sleeper = nullptr;
    Probe* a = nullptr;
    BootWith([&] {
        a = Probed("A");
        sleeper = Probed("S")->gameObject();
        sleeper->SetActive(false);
    });
    Frame();
    Take();
    a->onUpdate = [&](Probe&) {
        // The hook is set after frame 1, so it first runs when frameCount is 2. Without this check
        // frame 3 would create a second B and break the journal expected there.
        if (Time::frameCount() != 2) return;
        Probed("B");
        sleeper->SetActive(true);
    };
    Frame();
    // B wakes and is enabled inside A's Update, at the point of its creation. S gets just
    // OnEnable, because its Awake already ran at boot.
    EXPECT_EQ(Take(), (Journal{"A.Update", "B.Awake", "B.OnEnable", "S.OnEnable", "A.LateUpdate"}));
    Frame();
    // B was enabled before S, yet S starts first, since it was created back in the boot.
    EXPECT_EQ(Take(), (Journal{"S.Start", "B.Start", "A.Update", "S.Update", "B.Update", "A.LateUpdate",
                               "S.LateUpdate", "B.LateUpdate"}))
        << "starts in creation order, then steps";
}

TEST_F(CoreLifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
    Probe *a = nullptr, *b = nullptr, *c = nullptr;
    BootWith([&] {
        a = Probed("A");
        b = Probed("B");
        c = Probed("C");
    });
    Frame();
    Take();
    Ref<Probe> ra(a), rb(b), rc(c);
    bool seenDuringFrame = false;
    b->onUpdate = [&](Probe&) {
        Object::Destroy(a->gameObject()); // one that has had its step
        Object::Destroy(c->gameObject()); // one still to come
        Object::Destroy(c->gameObject()); // asking twice changes nothing
    };
    // Runs after the requests made in Update, so it shows that both handles are still valid later
    // in the same frame.
    b->onLateUpdate = [&](Probe&) { seenDuringFrame = ra && rc; };
    // b is the component, not its object, so this request takes away the probe and leaves the
    // object B.
    c->onDestroy = [&](Probe&) { Object::Destroy(b); }; // asked while destroying: still this frame
    Frame();
    // C still gets Update and LateUpdate although its destruction was asked before its turn. The
    // destroys then run in the order of asking: A, then C once despite two requests, and last B,
    // asked from C's OnDestroy.
    EXPECT_EQ(Take(), (Journal{"A.Update", "B.Update", "C.Update", "A.LateUpdate", "B.LateUpdate",
                               "C.LateUpdate", "A.OnDisable", "A.OnDestroy", "C.OnDisable", "C.OnDestroy",
                               "B.OnDisable", "B.OnDestroy"}));
    EXPECT_TRUE(seenDuringFrame);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rc);
    ASSERT_NE(GameObject::Find("B"), nullptr) << "destroying a component leaves its object";
    EXPECT_EQ(GameObject::Find("B")->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(FindObjectsOfType<Probe>().empty());
}

TEST_F(CoreLifecycle, ChildrenAreDestroyedWithTheirParent) {
    GameObject* parent = nullptr;
    BootWith([&] {
        parent = Probed("P")->gameObject();
        GameObject* child = Probed("C", parent)->gameObject();
        Probed("G", child);
        Probed("Other");
    });
    Frame();
    Take();
    // G is a child of C, not of P, so FindChild has to look below the direct children to fill the
    // second handle.
    Ref<GameObject> child(parent->FindChild("C")), grandchild(parent->FindChild("G"));
    Ref<Probe> grandchildProbe(grandchild->GetComponent<Probe>());
    ASSERT_TRUE(child && grandchild && grandchildProbe);

    Object::Destroy(parent); // outside a frame: at once
    // The order between parent and descendants is left open, but each of the six entries must come
    // exactly once.
    EXPECT_THAT(Take(), UnorderedElementsAre("P.OnDisable", "P.OnDestroy", "C.OnDisable", "C.OnDestroy",
                                             "G.OnDisable", "G.OnDestroy"));
    EXPECT_FALSE(child);
    EXPECT_FALSE(grandchild);
    EXPECT_FALSE(grandchildProbe);
    // This has to be an ASSERT, because the next line reads element 0.
    ASSERT_EQ(FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Probe>()[0]->Name(), "Other");
}

TEST_F(CoreLifecycle, DestroyAskedInAwakeWhileTheSceneIsBuilt) {
    // A duplicate that removes itself as it wakes (the usual single-instance guard).
    BootWith([&] {
        Probed("Keep");
        // The hook is attached after Probed has returned, so it can take effect only because Awake
        // is held back until the builder is done.
        Probed("Dup")->onAwake = [](Probe& p) { Object::Destroy(p.gameObject()); };
        Probed("After");
    });
    // Dup still gets OnEnable after asking for its own end, and After is woken before Dup is
    // removed.
    EXPECT_EQ(Take(), (Journal{"Keep.Awake", "Keep.OnEnable", "Dup.Awake", "Dup.OnEnable", "After.Awake",
                               "After.OnEnable", "Dup.OnDisable", "Dup.OnDestroy"}))
        << "carried out after the build, not inside it";
    Frame();
    EXPECT_EQ(Take(), (Journal{"Keep.Start", "After.Start", "Keep.Update", "After.Update", "Keep.LateUpdate",
                               "After.LateUpdate"}));
}

TEST_F(CoreLifecycle, DestroyAskedInsideCallbacksBetweenFramesWaitsUntilTheyAreDone) {
    Probe *a = nullptr, *b = nullptr;
    BootWith([&] {
        a = Probed("A");
        b = Probed("B");
        Probed("C");
    });
    Take();
    // Asks for B's end before B has had its own pause call; B.Pause must still be delivered, and
    // the destroy follows C.Pause.
    a->onPause = [&](Probe&) { Object::Destroy(b->gameObject()); };
    Application::SetPaused(true);
    EXPECT_EQ(Take(), (Journal{"A.Pause", "B.Pause", "C.Pause", "B.OnDisable", "B.OnDestroy"}));
    // Resuming runs the same hook, and b points to a destroyed probe by then, so the hook has to
    // go first.
    a->onPause = nullptr;
    Application::SetPaused(false);
    EXPECT_EQ(Take(), (Journal{"A.Resume", "C.Resume"}));

    // A copy that removes itself as it wakes.
    Resources::RegisterTemplate("Tile", [](GameObject& root) {
        root.AddComponent<Probe>()->onAwake = [](Probe& p) { Object::Destroy(p.gameObject()); };
        GameObject::Create("Sub", &root)->AddComponent<Probe>();
    });
    Instantiate(Resources::LoadTemplate("Tile")); // gone on return: its pointer is not to be used
    EXPECT_EQ(GameObject::Find("Tile"), nullptr);
    // A and C are left: B went with the pause, and the probes of Tile and Sub went with the copy.
    EXPECT_EQ(FindObjectsOfType<Probe>().size(), 2u);
    Journal j = Take();
    // Two probes with four callbacks each give 8; the iterators at begin() + 4 below rely on this
    // check.
    ASSERT_EQ(j.size(), 8u);
    // Tile asks for its destruction in the first of these callbacks, yet Sub is still woken and
    // enabled before the removal begins.
    EXPECT_EQ(Journal(j.begin(), j.begin() + 4),
              (Journal{"Tile.Awake", "Tile.OnEnable", "Sub.Awake", "Sub.OnEnable"}));
    EXPECT_THAT(Journal(j.begin() + 4, j.end()),
                UnorderedElementsAre("Tile.OnDisable", "Tile.OnDestroy", "Sub.OnDisable", "Sub.OnDestroy"));
}

namespace {
// Destroys its own object as it wakes, which puts the destroy inside the AddComponent call that
// creates it.
struct SelfRemover : ComponentT<SelfRemover> {
    void Awake() override { Object::Destroy(gameObject()); }
};
} // namespace

TEST_F(CoreLifecycle, CallsThatDestroyAtOnceBetweenFramesLeaveTheWorldSound) {
    // Between frames these callbacks run straight from the caller, so a destroy in them is carried out at
    // once.
    GameObject* parent = nullptr;
    BootWith([&] {
        parent = GameObject::Create("P");
        // The sibling is removed while the parent's SetActive call is still running, so the parent
        // loses a child in the middle of it.
        Probed("C1", parent)->onDisable = [](Probe& p) {
            Object::Destroy(p.gameObject()->Parent()->FindChild("C2"));
        };
        Probed("C2", parent);
    });
    Take();
    parent->SetActive(false);
    // C2 is hit by both the deactivation and the destroy but must report OnDisable once.
    EXPECT_THAT(Take(), UnorderedElementsAre("C1.OnDisable", "C2.OnDisable", "C2.OnDestroy"));
    EXPECT_EQ(parent->ChildCount(), 1);

    // The object is gone when AddComponent returns, so its result is left unused.
    GameObject::Create("Gone")->AddComponent<SelfRemover>();
    EXPECT_EQ(GameObject::Find("Gone"), nullptr);
    EXPECT_TRUE(FindObjectsOfType<SelfRemover>(true).empty());
}

namespace {
struct Marker : ComponentT<Marker> {};
struct Other : ComponentT<Other> {};
} // namespace

TEST_F(CoreLifecycle, FindsComponentsOnTheObjectItsChildrenItsParentsAndTheScene) {
    GameObject *root = nullptr, *mid = nullptr, *leaf = nullptr, *off = nullptr;
    BootWith([&] {
        root = GameObject::Create("Root");
        root->AddComponent<Marker>();
        mid = GameObject::Create("Mid", root);
        leaf = GameObject::Create("Leaf", mid);
        leaf->AddComponent<Other>();
        off = GameObject::Create("Off", root);
        off->AddComponent<Other>();
        off->SetActive(false);
    });
    // GetComponent looks at the object itself, so the Other on Leaf does not count for Root.
    EXPECT_EQ(root->GetComponent<Other>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Other>(), leaf->GetComponent<Other>());
    EXPECT_EQ(root->GetComponentsInChildren<Other>().size(), 1u);
    // Passing true counts inactive objects too: the one on Leaf and the one on Off make 2.
    EXPECT_EQ(root->GetComponentsInChildren<Other>(true).size(), 2u);
    // Mid has no Marker, so the search must go on up from Leaf to Root.
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), root->GetComponent<Marker>());
    EXPECT_EQ(FindObjectsOfType<Other>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Other>(true).size(), 2u);
    EXPECT_EQ(FindObjectOfType<Marker>(), root->GetComponent<Marker>());
    EXPECT_EQ(GameObject::Find("Leaf"), leaf);
    EXPECT_EQ(GameObject::Find("Off"), nullptr) << "only active objects are found by name";
}
