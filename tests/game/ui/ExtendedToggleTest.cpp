/*
 * Drives extended toggles with simulated taps and checks where their content stands. Being on and
 * being pressed share one lowered place, so the content's position depends on the on value as well
 * as on the selection state. The tests go through a single toggle's life, a group that allows one
 * toggle on at a time, and a receiver that becomes active after its toggle has already changed.
 */
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiFixture.h"
#include "ui/ControlFactory.h"
#include "ui/ExtendedToggle.h"
#include "ui/ExtendedToggleReceiver.h"

namespace {

using namespace engine;
using uitest::UiFixture;

constexpr Vec2 c_Up{0, 0};
// Used both for a pressed toggle and for one that is on.
constexpr Vec2 c_Down{0, -16};

// Toggles made as the scenes make them, 200 x 100 from (x, 0), with content stretched over them.
class ControlsToggleTest : public UiFixture {
  protected:
    ExtendedToggle* Make(const std::string& name, float x, ToggleGroup* group = nullptr, bool on = false) {
        // A toggle in a group is made as a child of the group's object, so x then counts from that
        // object's corner.
        ExtendedToggle* t =
            controls::MakeExtendedToggle(group ? group->gameObject() : nullptr, name, nullptr, group, on);
        RectTransform& r = t->gameObject()->Rect();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.anchoredPosition = {x, 0};
        r.sizeDelta = {200, 100};
        return t;
    }
    static Vec2 Centre(const ExtendedToggle* t) { return t->gameObject()->WorldRect().center(); }
    static Vec2 ContentPosition(const ExtendedToggle* t) {
        return controls::ControlContent(t)->GetRectTransform().anchoredPosition;
    }
};

TEST_F(ControlsToggleTest, ToggleThatIsOnKeepsItsContentDownUntilTurnedOff) {
    ExtendedToggle* t = Make("T", 0);
    // Gives the pointer something else to select. A tap at its centre, (600, 600), takes the
    // selection away from the toggle without changing its on value.
    ImageBox("Elsewhere", 500, 500, 200, 200)->AddComponent<Button>();
    int normals = 0;
    t->OnStateChangeNormal.Add([&] { ++normals; });

    Frame(true, Centre(t));
    EXPECT_EQ(ContentPosition(t), c_Down) << "pressed";
    Frame(false, Centre(t));
    ASSERT_TRUE(t->isOn());
    EXPECT_EQ(t->CurrentSelectionState(), ExtendedToggle::SelectionState::Selected);
    EXPECT_EQ(ContentPosition(t), c_Down) << "on and selected";
    EXPECT_EQ(normals, 1) << "Selected announces normal";

    Tap({600, 600});
    EXPECT_EQ(t->CurrentSelectionState(), ExtendedToggle::SelectionState::Normal);
    EXPECT_EQ(normals, 1) << "Normal announces nothing";
    EXPECT_EQ(ContentPosition(t), c_Down);

    EventSystem::SetPointerIsMouse(true);
    Frame(false, Centre(t));
    EXPECT_EQ(t->CurrentSelectionState(), ExtendedToggle::SelectionState::Highlighted);
    EXPECT_EQ(ContentPosition(t), c_Down);

    // The second tap turns the toggle off, and only that lifts the content; losing the selection
    // and being hovered did not.
    Tap(Centre(t));
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(ContentPosition(t), c_Up);

    // Switched on from code first, then selected: Selected does not lift it.
    Tap({600, 600});
    // The order matters: Selected announces normal, which would lift the content if the on value
    // were not taken into account.
    t->SetIsOn(true);
    t->Select();
    EXPECT_EQ(t->CurrentSelectionState(), ExtendedToggle::SelectionState::Selected);
    EXPECT_EQ(ContentPosition(t), c_Down);
}

TEST_F(ControlsToggleTest, TurningAnotherToggleOfTheGroupOnBringsTheFirstBack) {
    GameObject* root = Box("Group", 0, 0, 1000, 200);
    auto* group = root->AddComponent<ToggleGroup>();
    ExtendedToggle* a = Make("A", 0, group, true);
    ExtendedToggle* b = Make("B", 300, group);
    // Runs one frame with the pointer clear of the group, so the starting looks are in place
    // without any press.
    Frame(false, {900, 900});
    EXPECT_EQ(ContentPosition(a), c_Down);
    EXPECT_EQ(ContentPosition(b), c_Up);
    // Only B is touched. The group turns A off, and A's content must rise without any pointer
    // event of its own.
    Tap(Centre(b));
    EXPECT_EQ(ContentPosition(a), c_Up);
    EXPECT_EQ(ContentPosition(b), c_Down);
}

// In the cases that are on, the content goes down whatever the state. When off, Pressed lowers it,
// Normal lifts it and the other states leave it at the marker.
TEST_F(ControlsToggleTest, ReceiverBecomingActiveMatchesPressedOnOrNormal) {
    using S = ExtendedToggle::SelectionState;
    struct Case {
        S state;
        bool on;
        Vec2 expected; // c_Marker: left where it was
    };
    constexpr Vec2 c_Marker{5, 5};
    const Case cases[] = {
        {S::Normal, false, c_Up},       {S::Normal, true, c_Down},   {S::Pressed, false, c_Down},
        {S::Selected, false, c_Marker}, {S::Selected, true, c_Down}, {S::Highlighted, false, c_Marker},
        {S::Disabled, false, c_Marker}, {S::Disabled, true, c_Down},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.state)) + (c.on ? " on" : " off"));
        ExtendedToggle* t = Make("T", x, nullptr, c.on);
        // The places run 0, 210, 420, 630 and then start again at 0, which keeps the eight toggles
        // in one row.
        x = x > 600 ? 0 : x + 210;
        GameObject* content = controls::ControlContent(t);
        content->SetActive(false);
        EventSystem::SetPointerIsMouse(c.state == S::Highlighted);
        if (c.state == S::Highlighted) Frame(false, Centre(t));
        if (c.state == S::Pressed) Frame(true, Centre(t));
        if (c.state == S::Selected) {
            // The on value is put back after selecting, and without notifying, so the case is sure
            // to have its own value and no listener hears of it.
            t->Select();
            t->SetIsOnWithoutNotify(c.on);
        }
        if (c.state == S::Disabled) t->SetInteractable(false);
        ASSERT_EQ(t->CurrentSelectionState(), c.state);
        ASSERT_EQ(t->isOn(), c.on);
        content->Rect().anchoredPosition = c_Marker;
        content->SetActive(true);
        EXPECT_EQ(ContentPosition(t), c.expected);
        // The pointer leaves before the toggle is destroyed. The toggle goes at once because a
        // later case uses the same place.
        Frame(false, {1070, 1910});
        Object::DestroyImmediate(t->gameObject());
    }
}

} // namespace
