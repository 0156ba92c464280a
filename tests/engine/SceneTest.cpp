// Scene loads, survivors, the active-scene notification, start-up operations, and copies of templates.
#include "engine/EngineFixture.h"
#include "engine/Log.h"

using namespace engine;
using namespace enginetest;

using Scenes = EngineFixture;

// Probes write their callbacks to a shared journal and Take empties it, so each comparison covers
// only what happened since the previous Take. The two scenes are run through a load requested
// inside a frame and then one requested between frames.
TEST_F(Scenes, LoadTakesEffectAtTheEndOfTheFrameAndKeepsSurvivors) {
    Probe* menu = nullptr;
    GameObject* keeper = nullptr;
    Scene(0, [&] {
        menu = Probed("Menu");
        keeper = Probed("Keeper")->gameObject();
        Probed("KeeperChild", keeper);
        keeper->DontDestroyOnLoad();
    });
    Scene(1, [] { Probed("Game"); });
    Boot(0);
    // A handler of an old-scene component, removed when that component goes.
    Event<int, int>::Id handler = SceneManager::ActiveSceneChanged().Add([](int from, int to) {
        // The text records the state at the moment of the call: the index has already moved to the
        // new scene, while the old Menu can still be found because its destruction comes later.
        Note("changed " + std::to_string(from) + ">" + std::to_string(to) + " active " +
             std::to_string(SceneManager::ActiveSceneIndex()) +
             (GameObject::Find("Menu") ? " menu alive" : ""));
    });
    menu->onDestroy = [&](Probe&) { SceneManager::ActiveSceneChanged().Remove(handler); };
    // This frame uses up the first Start calls, and Take drops them, so the next journal holds
    // only the per-frame callbacks.
    Frame();
    Take();

    menu->onUpdate = [](Probe&) {
        SceneManager::LoadScene(1);
        Note("asked");
    };
    // Runs after the request in the same frame, and index 0 here shows that LoadScene only queued
    // the change.
    menu->onLateUpdate = [](Probe&) { Note("still " + std::to_string(SceneManager::ActiveSceneIndex())); };
    Frame();
    EXPECT_EQ(Take(), (Journal{"Menu.Update", "asked", "Keeper.Update", "KeeperChild.Update",
                               "Menu.LateUpdate", "still 0", "Keeper.LateUpdate", "KeeperChild.LateUpdate",
                               "Game.Awake", "Game.OnEnable", "changed 0>1 active 1 menu alive",
                               "Menu.OnDisable", "Menu.OnDestroy"}));
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
    EXPECT_FALSE(SceneManager::IsLoadPending());
    EXPECT_EQ(GameObject::Find("Menu"), nullptr);
    ASSERT_EQ(GameObject::Find("KeeperChild"), keeper->FindChild("KeeperChild"))
        << "survivors keep their children";
    // A survivor belongs to no loaded scene, hence -1 rather than the 0 it was built in.
    EXPECT_EQ(keeper->SceneIndex(), -1);
    EXPECT_EQ(GameObject::Find("Game")->SceneIndex(), 1);

    Frame();
    EXPECT_EQ(Take(), (Journal{"Game.Start", "Keeper.Update", "KeeperChild.Update", "Game.Update",
                               "Keeper.LateUpdate", "KeeperChild.LateUpdate", "Game.LateUpdate"}))
        << "new components start in the next frame";

    // Scene 0's builder runs again and makes a second Keeper beside the surviving one. It also
    // repoints menu and keeper to the new objects, so the old keeper pointer is no longer held
    // here.
    SceneManager::LoadScene(0); // between frames: at once
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    EXPECT_EQ(Take(),
              (Journal{"Menu.Awake", "Menu.OnEnable", "Keeper.Awake", "Keeper.OnEnable", "KeeperChild.Awake",
                       "KeeperChild.OnEnable", "Game.OnDisable", "Game.OnDestroy"}))
        << "the removed handler is not called";
}

TEST_F(Scenes, StartupOperationsRunOnceAfterTheFirstSceneIsBuiltBeforeAnyStart) {
    Probe* a = nullptr;
    Scene(0, [&] { a = Probed("A"); });
    Scene(1, [] { Probed("B"); });
    // The lambda captures a by reference because it is still null here; the scene builder fills it
    // in during Boot, before the operation reads it.
    SceneManager::RegisterStartupOperation([&] { Note(a->HasStarted() ? "startup late" : "startup"); });
    Boot(0);
    EXPECT_EQ(Take(), (Journal{"A.Awake", "A.OnEnable", "startup"}));
    Boot(0); // a second boot in the same launch does nothing
    SceneManager::LoadScene(1);
    Frames(2);
    SceneManager::LoadScene(0);
    Frame();
    // Searching backwards from position 0 can match only at the start, so this rejects both
    // "startup" and "startup late".
    for (const std::string& line : Take())
        EXPECT_EQ(line.rfind("startup", 0), std::string::npos) << line;
}

TEST_F(Scenes, ASingleInstanceSurvivorStaysSingleAcrossReloads) {
    // The usual guard: the first one survives loads, a later copy removes itself as it wakes.
    for (bool inFrame : {true, false}) {
        ResetWorld();
        Ref<Probe> instance;
        Probe* other = nullptr;
        Scene(0, [&] {
            Probe* m = Probed("Manager");
            m->onAwake = [&](Probe& p) {
                // The first Manager finds instance empty and stores itself. After a reload
                // instance still refers to that survivor, so the new Manager differs from it and
                // destroys itself.
                if (instance && instance.Get() != &p) {
                    Object::Destroy(p.gameObject());
                    return;
                }
                instance = Ref<Probe>(&p);
                p.gameObject()->DontDestroyOnLoad();
            };
            other = Probed("Other");
        });
        Boot(0);
        Frame();
        other->onUpdate = [&](Probe&) { SceneManager::LoadScene(0); };
        if (inFrame) {
            Frame();
        } else {
            SceneManager::LoadScene(0);
        }
        Take();
        // The reload brings the probes to four, two Managers and two Others. Two are left once the
        // duplicate Manager and the old Other are gone.
        EXPECT_EQ(FindObjectsOfType<Probe>(true).size(), 2u) << (inFrame ? "in a frame" : "between frames");
        other->onUpdate = nullptr;
        Frame();
        // The survivor had its Start in the frame after Boot, so a Manager.Start here could come
        // only from the duplicate.
        for (const std::string& line : Take())
            EXPECT_NE(line, "Manager.Start") << (inFrame ? "in a frame" : "between frames");
    }
}

TEST_F(Scenes, LoadingAnUnknownSceneLogsAnErrorAndChangesNothing) {
    BootWith([] { Probed("A"); });
    LogCapture log;
    SceneManager::LoadScene(7);
    // Running a frame also rules out a load that was queued instead of refused.
    Frame();
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    EXPECT_NE(GameObject::Find("A"), nullptr);
}

namespace {

// Holds references into its own tree and out of it. A Ref field added here must also be remapped
// in RemapReferences, or a copy's field is not redirected to the copied object.
struct Linker : ComponentT<Linker> {
    Ref<GameObject> inner, outside;
    Ref<Probe> peer;
    void RemapReferences(const CloneMap& map) override {
        inner.Remap(map);
        outside.Remap(map);
        peer.Remap(map);
    }
};

struct Layout : ComponentT<Layout> {
    Layout() { SetWantsLayout(true); }
    int layouts = 0;
    void OnLayout() override { ++layouts; }
};

} // namespace

TEST_F(Scenes, InstantiateCopiesATreeWithInnerReferencesPointingToTheCopies) {
    GameObject* board = nullptr;
    BootWith([&] { board = GameObject::Create("Board"); });
    Resources::RegisterTemplate("Card", [&](GameObject& root) {
        GameObject* face = GameObject::Create("Face", &root);
        Probe* probe = face->AddComponent<Probe>();
        GameObject::Create("Back", &root)->SetActive(false);
        root.AddComponent<Layout>();
        Linker* link = root.AddComponent<Linker>();
        link->inner = Ref<GameObject>(face);
        link->peer = Ref<Probe>(probe);
        // The board is not part of the template's tree, so remapping must leave this reference
        // alone.
        link->outside = Ref<GameObject>(board);
    });
    GameObject* card = Resources::LoadTemplate("Card");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(Take().empty()) << "a template is never woken";

    GameObject* copy = Instantiate(card, board);
    ASSERT_NE(copy, nullptr);
    // Only Face carries a Probe, so the rest of the tree leaves no lines in the journal.
    EXPECT_EQ(Take(), (Journal{"Face.Awake", "Face.OnEnable"})) << "created and enabled at once";
    EXPECT_EQ(copy->Parent(), board);
    EXPECT_FALSE(copy->IsTemplate());
    ASSERT_EQ(copy->ChildCount(), 2);
    EXPECT_FALSE(copy->FindChild("Back")->ActiveSelf());

    Linker* link = copy->GetComponent<Linker>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->inner.Get(), copy->FindChild("Face"));
    EXPECT_EQ(link->peer.Get(), copy->FindChild("Face")->GetComponent<Probe>());
    EXPECT_EQ(link->outside.Get(), board);
    Linker* original = card->GetComponent<Linker>();
    EXPECT_EQ(original->inner.Get(), card->FindChild("Face")) << "the template is left as it was";
    // Instantiating through a component copies its whole tree and returns the matching component
    // of the copy. From peer the chain climbs Face, then the new card, then the board; a peer
    // still pointing into the template would not get there.
    EXPECT_EQ(Instantiate(original, board)->peer->gameObject()->Parent()->Parent(), board);
    Take();

    Frame();
    // Each line appears twice because two copies are alive, one from each Instantiate call; the
    // template's own Face adds none.
    EXPECT_EQ(Take(), (Journal{"Face.Start", "Face.Start", "Face.Update", "Face.Update", "Face.LateUpdate",
                               "Face.LateUpdate"}));
    EXPECT_EQ(copy->GetComponent<Layout>()->layouts, 1) << "a copy keeps taking part in layout";
    EXPECT_EQ(card->GetComponent<Layout>()->layouts, 0);
}
