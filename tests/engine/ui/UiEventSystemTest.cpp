/*
 * Feeds the UI event system a pointer state and position one frame at a time, then checks which
 * graphic takes the touch, which button clicks and which selection state the buttons show. Scenes
 * are plain rectangles measured from the bottom-left corner, so a test point can be checked by
 * hand against the boxes. Buttons count their clicks and log their state changes, and the tests
 * read both after the frames have run. The event system is static and outlives single objects, so
 * tests that loop over cases destroy their objects or reboot the world before the next case.
 */
#include <functional>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"

namespace uitest {
namespace {

using State = Selectable::SelectionState;

// A button that records its state transitions, the way a pressable control reacts to them.
class RecordingButton : public ComponentT<RecordingButton, Button> {
  public:
    std::vector<State> transitions;
    int clicks = 0;
    void Awake() override {
        Button::Awake();
        // The count goes through the same listener list that application code uses, so it shows
        // what a listener would see. The listener captures this, and the list belongs to the same
        // object.
        onClick.Add([this] { ++clicks; });
    }

  protected:
    void DoStateTransition(State state, bool instant) override {
        Button::DoStateTransition(state, instant);
        // Logged on each call, without comparing with the last entry, so a repeated transition to
        // the same state would show up as a duplicate.
        transitions.push_back(state);
    }
};

// The image gives the button a graphic to be hit: it is what Raycast returns and what carries the
// tint. The position is relative to the parent's bottom-left corner, or the screen's without a
// parent.
RecordingButton* MakeButton(const std::string& name, float x, float y, float w, float h,
                            GameObject* parent = nullptr) {
    GameObject* go = UiFixture::ImageBox(name, x, y, w, h, parent);
    return go->AddComponent<RecordingButton>();
}

class UiEventSystemTest : public UiFixture {};

// One frame of input. The position counts on the release frame too, since that is where the click
// is decided.
struct Step {
    bool held;
    Vec2 pos;
};
struct ClickCase {
    const char* name;
    std::vector<Step> steps;
    // Clicks expected on A; B is expected to get none in any case, even when the pointer is
    // released over it.
    int clicks;
};

TEST_F(UiEventSystemTest, ClickIsAPressAndAReleaseOnTheSameElement) {
    // A covers x 100 to 300 and B x 600 to 800, both y 100 to 300, so the first two points lie
    // well inside them and the third is outside both.
    const Vec2 onA{150, 150}, onB{650, 150}, nowhere{500, 1500};
    const std::vector<ClickCase> cases = {
        {"press and release on A", {{true, onA}, {false, onA}}, 1},
        {"held for a while on A", {{true, onA}, {true, onA}, {true, onA}, {false, onA}}, 1},
        {"release on B", {{true, onA}, {true, onB}, {false, onB}}, 0},
        {"release on nothing", {{true, onA}, {true, nowhere}, {false, nowhere}}, 0},
        {"press elsewhere, release on A", {{true, nowhere}, {true, onA}, {false, onA}}, 0},
        {"off and back on A", {{true, onA}, {true, onB}, {true, onA}, {false, onA}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = MakeButton("A", 100, 100, 200, 200);
        auto* b = MakeButton("B", 600, 100, 200, 200);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            Frame(c.steps[i].held, c.steps[i].pos);
            // The last step of a case is its release, so the frames before it must leave the count
            // at zero.
            if (i + 1 < c.steps.size()) {
                EXPECT_EQ(a->clicks, 0) << "a click fires on the release only";
            }
        }
        EXPECT_EQ(a->clicks, c.clicks);
        EXPECT_EQ(b->clicks, 0);
        // Destroyed at once so that the next case's buttons start from zero and do not lie on top
        // of these.
        Object::DestroyImmediate(a->gameObject());
        Object::DestroyImmediate(b->gameObject());
        // A press or selection held in static state must not carry over into the next case.
        EventSystem::Reset();
    }
}

TEST_F(UiEventSystemTest, TopmostElementTakesTheTouch) {
    // Bottom spans 100 to 500 on both axes and Top 200 to 600, so (250, 250) is in both. Child
    // sits in Bottom's lower left corner, 100 to 200, where Top does not reach.
    auto* bottom = MakeButton("Bottom", 100, 100, 400, 400);
    auto* top = MakeButton("Top", 200, 200, 400, 400); // later root: drawn after, on top
    auto* child = MakeButton("Child", 0, 0, 100, 100, bottom->gameObject());

    EXPECT_EQ(EventSystem::Raycast({250, 250}), top->GetComponent<Graphic>());
    EXPECT_EQ(EventSystem::Raycast({150, 150}), child->GetComponent<Graphic>())
        << "children are drawn over parents";
    EXPECT_EQ(EventSystem::Raycast({700, 700}), nullptr);

    Tap({250, 250});
    EXPECT_EQ(top->clicks, 1);
    EXPECT_EQ(bottom->clicks, 0);

    // A graphic that takes no touches lets them through to what lies below.
    top->GetComponent<Graphic>()->raycastTarget = false;
    Tap({250, 250});
    EXPECT_EQ(bottom->clicks, 1);

    // So do inactive objects, switched-off graphics and switched-off canvases.
    top->GetComponent<Graphic>()->raycastTarget = true;
    // Each way of taking Top out is undone before the next is tried, so a failure points to one of
    // them.
    top->gameObject()->SetActive(false);
    EXPECT_EQ(EventSystem::Raycast({250, 250}), bottom->GetComponent<Graphic>());
    top->gameObject()->SetActive(true);
    top->GetComponent<Graphic>()->SetEnabled(false);
    EXPECT_EQ(EventSystem::Raycast({250, 250}), bottom->GetComponent<Graphic>());
    top->GetComponent<Graphic>()->SetEnabled(true);
    // The canvas goes on Top's own object, so switching it off affects that graphic and leaves
    // Bottom on its canvas untouched.
    top->gameObject()->AddComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(EventSystem::Raycast({250, 250}), bottom->GetComponent<Graphic>());
}

TEST_F(UiEventSystemTest, RotatedControlsTakeTouchesInsideTheirTurnedShape) {
    // A 400 x 40 bar centred on (500, 500), turned about its centre; a 40 x 40 knob at its right end, turned
    // with it and about its own centre.
    struct Case {
        // Turns in degrees, counter-clockwise when positive: at 90 the bar's right end points up
        // and the knob is found at (500, 690). The knob's turn is added to the bar's.
        float bar, knob;
        Vec2 pos;
        const char* hit; // "Bar", "Knob" or nullptr
    };
    // Unturned, the bar covers 300 to 700 by 480 to 520 and the knob is centred on (680, 500). At
    // 45 degrees the knob's centre moves to about (627, 627), so (634, 634) hits it, while (600,
    // 600) is 141 units along the bar, short of the knob's start at 160. With the knob alone at 45
    // its half diagonal is 28.3: (680, 524) is 24 above the centre and inside, but (698, 518) is
    // 18 + 18 = 36 away along the axes and outside.
    const Case cases[] = {
        {0, 0, {500, 500}, "Bar"},
        {0, 0, {690, 500}, "Knob"},
        {0, 0, {500, 600}, nullptr},
        {90, 0, {500, 600}, "Bar"},
        {90, 0, {690, 500}, nullptr},
        {90, 0, {500, 690}, "Knob"},
        {45, 0, {600, 600}, "Bar"},
        {45, 0, {600, 400}, nullptr},
        {45, 0, {634, 634}, "Knob"},
        {180, 0, {310, 500}, "Knob"},
        {-30, 0, {665, 405}, "Knob"},
        {-30, 0, {673, 500}, nullptr},
        // The knob's own turn makes it a diamond: its points stick out of its square, its square's
        // corners are the bar's again.
        {0, 45, {680, 524}, "Knob"},
        {0, 45, {698, 518}, "Bar"},
        {90, 45, {476, 680}, "Knob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bar << " / " << c.knob << " at " << c.pos.x << "," << c.pos.y);
        GameObject* bar = ImageBox("Bar", 500, 500, 400, 40);
        // The anchored position places the pivot, so moving the pivot to the middle makes (500,
        // 500) the bar's centre as well as the point it turns about.
        bar->Rect().pivot = {0.5f, 0.5f};
        bar->Rect().localRotation = c.bar;
        GameObject* knob = ImageBox("Knob", 380, 20, 40, 40, bar);
        knob->Rect().pivot = {0.5f, 0.5f};
        knob->Rect().localRotation = c.knob;
        Graphic* hit = EventSystem::Raycast(c.pos);
        // A miss is turned into a name as well, so hits and misses compare as text and a null
        // result is not dereferenced.
        EXPECT_EQ(hit ? hit->gameObject()->Name() : std::string("nothing"), c.hit ? c.hit : "nothing");
        Object::DestroyImmediate(bar);
    }
}

TEST_F(UiEventSystemTest, TouchOnALabelClicksTheButtonAboveIt) {
    auto* button = MakeButton("Button", 100, 100, 400, 200);
    // The label has an image of its own, covering 150 to 250 on screen, and so takes the touch at
    // (200, 200) in front of the button. It has no click handling, so the click has to go up the
    // hierarchy to its parent.
    ImageBox("Label", 50, 50, 100, 100, button->gameObject());
    Tap({200, 200});
    EXPECT_EQ(button->clicks, 1);
}

TEST_F(UiEventSystemTest, GroupThatBlocksNoTouchesPassesThemThrough) {
    struct Case {
        const char* name;
        bool outerBlocks;
        bool innerBlocks;
        bool innerIgnoresParents;
        bool topTakes;
    };
    // Top takes the touch when the inner group blocks and the outer one either blocks too or is
    // ignored. In the second case the inner group blocks, but the outer one does not and still
    // counts, so the touch goes through.
    const Case cases[] = {
        {"both block", true, true, false, true},
        {"outer passes", false, true, false, false},
        {"inner passes", true, false, false, false},
        {"inner ignores the outer group", false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* below = MakeButton("Below", 0, 0, 500, 500);
        // The groups sit on boxes without images, so they cannot take a touch themselves and only
        // their flags decide. Below is made first and therefore lies under this whole branch.
        GameObject* outer = Box("Outer", 0, 0, 500, 500);
        auto* og = outer->AddComponent<CanvasGroup>();
        og->blocksRaycasts = c.outerBlocks;
        GameObject* inner = Box("Inner", 0, 0, 500, 500, outer);
        auto* ig = inner->AddComponent<CanvasGroup>();
        ig->blocksRaycasts = c.innerBlocks;
        ig->SetIgnoreParentGroups(c.innerIgnoresParents);
        auto* top = MakeButton("Top", 0, 0, 500, 500, inner);
        Tap({250, 250});
        EXPECT_EQ(top->clicks, c.topTakes ? 1 : 0);
        // The touch must land on exactly one of the two buttons; a touch lost on the way would
        // fail here.
        EXPECT_EQ(below->clicks, c.topTakes ? 0 : 1);
        Object::DestroyImmediate(below->gameObject());
        Object::DestroyImmediate(outer);
    }
}

TEST_F(UiEventSystemTest, NotInteractableIsDisabledAndDoesNotClick) {
    auto* b = MakeButton("B", 0, 0, 200, 200);
    Frame(false, {});
    EXPECT_EQ(b->CurrentSelectionState(), State::Normal);

    int refused = 0;
    b->onRefusedClick.Add([&] { ++refused; });
    b->SetInteractable(false);
    // The control's own switch shows in its state at once, with no frame in between, unlike a
    // change to a group further down.
    EXPECT_EQ(b->CurrentSelectionState(), State::Disabled);
    Tap({100, 100});
    EXPECT_EQ(b->clicks, 0);
    EXPECT_EQ(refused, 1) << "the refused click is reported, so that a locked control can answer it";
    EXPECT_EQ(b->CurrentSelectionState(), State::Disabled);
    EXPECT_EQ(EventSystem::CurrentSelected(), nullptr);

    b->SetInteractable(true);
    EXPECT_EQ(b->CurrentSelectionState(), State::Normal);

    // A group above that is not interactable disables the control too (seen from the next input step on).
    auto* group = b->gameObject()->AddComponent<CanvasGroup>();
    // The group is on the button's own object: a group governs the object it sits on as well as
    // those beneath it.
    group->SetInteractable(false);
    Frame(false, {});
    EXPECT_EQ(b->CurrentSelectionState(), State::Disabled);
    Tap({100, 100});
    EXPECT_EQ(b->clicks, 0);
    group->SetInteractable(true);
    // No idle frame comes first, so the tap's own press frame must notice that the group has
    // opened and still accept the press.
    Tap({100, 100});
    EXPECT_EQ(b->clicks, 1);
    EXPECT_EQ(refused, 2); // one for the tap under the group that was not interactable
}

// Idle frames do not look at the controls again, so every route by which a group above can come to allow or
// forbid interaction must be seen by the next input step.
TEST_F(UiEventSystemTest, StatesFollowEveryChangeOfTheGroupsAbove) {
    struct Case {
        const char* name;
        // Makes the one change under test, on a scene where the button sits under a locked group
        // and has settled as disabled.
        std::function<void(GameObject& locked, GameObject& open, CanvasGroup& lock, RecordingButton& b)>
            change;
        State expected;
    };
    const std::vector<Case> cases = {
        {"nothing", [](GameObject&, GameObject&, CanvasGroup&, RecordingButton&) {}, State::Disabled},
        {"the group lets controls be used",
         [](GameObject&, GameObject&, CanvasGroup& lock, RecordingButton&) { lock.SetInteractable(true); },
         State::Normal},
        {"the group switched off",
         [](GameObject&, GameObject&, CanvasGroup& lock, RecordingButton&) { lock.SetEnabled(false); },
         State::Normal},
        {"the group destroyed",
         [](GameObject&, GameObject&, CanvasGroup& lock, RecordingButton&) { Object::Destroy(&lock); },
         State::Normal},
        {"the control moved out from under it",
         [](GameObject&, GameObject& open, CanvasGroup&, RecordingButton& b) {
             b.gameObject()->SetParent(&open);
         },
         State::Normal},
        {"a group above ignores its parents",
         [](GameObject&, GameObject&, CanvasGroup&, RecordingButton& b) {
             // The new group is on the button itself and keeps its default of being interactable,
             // so once the parents are ignored nothing locks the control.
             b.gameObject()->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
         },
         State::Normal},
        {"a locked group added over a free control",
         [](GameObject&, GameObject& open, CanvasGroup&, RecordingButton& b) {
             b.gameObject()->SetParent(&open);
             // Lets the button settle as usable under its new parent first, so that the added
             // group is the only change the final frame has to catch.
             Frame(false, {});
             open.AddComponent<CanvasGroup>()->SetInteractable(false);
         },
         State::Disabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand to give each case a fresh world. The framework has already run it once,
        // and it starts by shutting down whatever world is there.
        SetUp();
        GameObject* locked = Box("Locked", 0, 0, 500, 500);
        GameObject* open = Box("Open", 500, 0, 500, 500);
        auto* lock = locked->AddComponent<CanvasGroup>();
        lock->SetInteractable(false);
        RecordingButton* b = MakeButton("B", 0, 0, 100, 100, locked);
        // Several idle frames, so that the event system has stopped looking at the controls before
        // the change is made.
        for (int i = 0; i < 3; ++i)
            Frame(false, {});
        // Without this starting state a case that expects Normal could pass with no change noticed
        // at all.
        ASSERT_EQ(b->CurrentSelectionState(), State::Disabled);

        c.change(*locked, *open, *lock, *b);
        // A single frame is allowed for the change to show, and no pointer is down that could
        // prompt a fresh look at the control.
        Frame(false, {});
        EXPECT_EQ(b->CurrentSelectionState(), c.expected);
        EXPECT_EQ(b->IsInteractable(), c.expected != State::Disabled);
        TearDown();
    }
}

// A mask whose filter takes touches only on the left half of its rectangle.
class LeftHalfMask : public ComponentT<LeftHalfMask, Mask> {
  public:
    // The comparison is strict, so the middle line counts as the right half: for a mask from x =
    // 100 to 500, a touch at 299 is taken and one at 300 refused.
    bool IsRaycastLocationValid(Vec2 p) const override {
        Rect r = gameObject()->WorldRect();
        return r.Contains(p) && p.x < r.x + r.width / 2;
    }
};

TEST_F(UiEventSystemTest, MaskFiltersTouchesOnEverythingUnderIt) {
    auto* below = MakeButton("Below", 0, 0, 1000, 1000);
    GameObject* hole = ImageBox("Hole", 100, 100, 400, 400);
    auto* mask = hole->AddComponent<LeftHalfMask>();
    auto* inside = MakeButton("Inside", 0, 0, 400, 400, hole);

    Tap({150, 150}); // left half: taken
    EXPECT_EQ(inside->clicks, 1);
    Tap({450, 150}); // right half: refused, passes to what lies below
    EXPECT_EQ(inside->clicks, 1);
    // The hole's own image also lies over this point, in front of Below, so the click shows that
    // the mask filters its own graphic as well as its children.
    EXPECT_EQ(below->clicks, 1);

    // The plain mask clips touches to its rectangle; switched off it lets everything through.
    Object::DestroyImmediate(mask);
    auto* plain = hole->AddComponent<Mask>();
    // Inside now reaches from x = 100 to 900 while the hole still ends at 500, so (700, 150) is on
    // the button but outside the mask.
    inside->gameObject()->Rect().sizeDelta = {800, 400}; // sticks out of the mask on the right
    Tap({450, 150});
    EXPECT_EQ(inside->clicks, 2);
    Tap({700, 150});
    EXPECT_EQ(inside->clicks, 2);
    EXPECT_EQ(below->clicks, 2);
    plain->SetEnabled(false);
    Tap({700, 150});
    EXPECT_EQ(inside->clicks, 3);
}

TEST_F(UiEventSystemTest, SelectedAfterClickUntilAnotherPress) {
    auto* a = MakeButton("A", 0, 0, 200, 200);
    auto* b = MakeButton("B", 400, 0, 200, 200);
    ImageBox("Background", 0, 1000, 1080, 900);
    // Lets the starting states settle, so that the log cleared next holds only what the pointer
    // causes.
    Frame(false, {});
    a->transitions.clear();

    Frame(true, {100, 100});
    EXPECT_EQ(a->CurrentSelectionState(), State::Pressed);
    // Nothing lies at this point, as the background starts at y = 1000. The press has already made
    // A the selected object, so sliding off shows Selected and not Normal.
    Frame(true, {900, 900}); // slides off while held
    EXPECT_EQ(a->CurrentSelectionState(), State::Selected);
    Frame(true, {100, 100});
    EXPECT_EQ(a->CurrentSelectionState(), State::Pressed);
    Frame(false, {100, 100});
    EXPECT_EQ(a->CurrentSelectionState(), State::Selected);
    EXPECT_EQ(EventSystem::CurrentSelected(), a->gameObject());
    Frame(false, {100, 100});
    EXPECT_EQ(a->CurrentSelectionState(), State::Selected) << "stays selected while nothing else is pressed";

    Frame(true, {500, 100}); // another control is pressed
    // A loses its selection on the press of B, before any release.
    EXPECT_EQ(a->CurrentSelectionState(), State::Normal);
    EXPECT_EQ(b->CurrentSelectionState(), State::Pressed);
    Frame(false, {500, 100});
    EXPECT_EQ(EventSystem::CurrentSelected(), b->gameObject());
    Tap({500, 1500}); // a press on something that is not a control ends the selection too
    EXPECT_EQ(b->CurrentSelectionState(), State::Normal);
    EXPECT_EQ(EventSystem::CurrentSelected(), nullptr);

    // Frames that leave the state as it was add no entry: the idle frame after the release is not
    // in the list.
    const std::vector<State> expected = {State::Pressed, State::Selected, State::Pressed, State::Selected,
                                         State::Normal};
    EXPECT_EQ(a->transitions, expected);
    for (State s : b->transitions)
        EXPECT_NE(s, State::Highlighted) << "touches never highlight";
}

TEST_F(UiEventSystemTest, MouseHoverHighlights) {
    // Hovering counts for a mouse only. The fixture sets touch input before each test and again
    // after it, so this does not leak into others.
    EventSystem::SetPointerIsMouse(true);
    auto* a = MakeButton("A", 0, 0, 200, 200);
    Frame(false, {100, 100});
    EXPECT_EQ(a->CurrentSelectionState(), State::Highlighted);
    EXPECT_TRUE(EventSystem::IsPointerOverElement());
    Frame(false, {500, 500});
    EXPECT_EQ(a->CurrentSelectionState(), State::Normal);
    EXPECT_FALSE(EventSystem::IsPointerOverElement());
    Frame(true, {100, 100});
    EXPECT_EQ(a->CurrentSelectionState(), State::Pressed);
    Frame(false, {100, 100});
    // The pointer is still over the button here, so being selected takes precedence over being
    // highlighted.
    EXPECT_EQ(a->CurrentSelectionState(), State::Selected);
    EXPECT_EQ(a->clicks, 1);
}

TEST_F(UiEventSystemTest, DisablingAPressedControlEndsItsStateAtOnce) {
    auto* a = MakeButton("A", 0, 0, 200, 200);
    Frame(true, {100, 100});
    ASSERT_EQ(a->CurrentSelectionState(), State::Pressed);
    a->transitions.clear();
    a->gameObject()->SetActive(false);
    // No frame has run since the object was switched off, so the transition must come from the
    // deactivation itself, and just once.
    EXPECT_EQ(a->transitions, std::vector<State>{State::Normal});
    EXPECT_EQ(EventSystem::CurrentSelected(), nullptr);
    // The release lands where the press began, yet the press ended with the deactivation, so it
    // must not count as a click.
    Frame(false, {100, 100});
    EXPECT_EQ(a->clicks, 0);
    a->gameObject()->SetActive(true);
    EXPECT_EQ(a->CurrentSelectionState(), State::Normal);
}

TEST_F(UiEventSystemTest, ColourTintFollowsTheState) {
    auto* a = MakeButton("A", 0, 0, 200, 200);
    auto* g = a->GetComponent<Graphic>();
    Frame(false, {});
    // Compared exactly after a single frame, so a value still part of the way through a fade would
    // fail.
    EXPECT_EQ(g->TransitionTint(), a->colors.normalColor);
    Frame(true, {100, 100});
    EXPECT_EQ(g->TransitionTint(), a->colors.pressedColor);
    // Done while the pointer is still held, so the disabled colour has to win over the pressed
    // one, and without waiting for a frame.
    a->SetInteractable(false);
    EXPECT_EQ(g->TransitionTint(), a->colors.disabledColor);
}

} // namespace
} // namespace uitest
