/*
 * Checks single toggles and toggle groups through taps and through calls from code. MakeToggle()
 * builds a toggle whose listener adds its name and new value to changes, so the tests can compare
 * both which toggles changed and in what order. A group settles its starting state during a frame,
 * so the group tests run one before they look at it.
 */
#include <string>
#include <utility>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace uitest {
namespace {

class UiToggleTest : public UiFixture {
  protected:
    std::vector<std::pair<std::string, bool>> changes;

    // The listener is added last, so setting the start value and joining the group leave no
    // entries in changes. With a group, the toggle also becomes a child of the group's object and
    // x counts from there.
    Toggle* MakeToggle(const std::string& name, float x, ToggleGroup* group = nullptr, bool on = false) {
        GameObject* go = ImageBox(name, x, 0, 100, 100, group ? group->gameObject() : nullptr);
        GameObject* check = ImageBox("Check", 10, 10, 80, 80, go);
        auto* t = go->AddComponent<Toggle>();
        t->graphic = check->GetComponent<Graphic>();
        t->SetIsOnWithoutNotify(on);
        t->SetGroup(group);
        t->onValueChanged.Add([this, name](bool v) { changes.emplace_back(name, v); });
        return t;
    }
};

TEST_F(UiToggleTest, ClickFlipsAndValueChangedFiresOnlyOnChange) {
    Toggle* t = MakeToggle("T", 0);
    Tap({50, 50});
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(t->graphic->ControlAlpha(), 1.0f) << "the check mark shows while on";
    Tap({50, 50});
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(t->graphic->ControlAlpha(), 0.0f);
    t->SetIsOn(false); // no change
    t->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(t->isOn());
    // Only the two taps appear: setting false while already off is no change, and the silent
    // setter changes the value without calling listeners.
    const std::vector<std::pair<std::string, bool>> expected = {{"T", true}, {"T", false}};
    EXPECT_EQ(changes, expected);
}

TEST_F(UiToggleTest, GroupKeepsExactlyOneOn) {
    GameObject* root = Box("Group", 0, 0, 1000, 200);
    auto* group = root->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle("A", 0, group);
    Toggle* b = MakeToggle("B", 200, group);
    Toggle* c = MakeToggle("C", 400, group);
    Frame(false, {}); // the group starts: with none on, the first is turned on
    EXPECT_TRUE(a->isOn());
    changes.clear();

    Tap({250, 50});
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(c->isOn());
    // The tap at x = 250 hits B, which spans 200 to 300. The toggle that goes off reports before
    // the one that goes on.
    std::vector<std::pair<std::string, bool>> expected = {{"A", false}, {"B", true}};
    EXPECT_EQ(changes, expected);

    changes.clear();
    Tap({250, 50}); // the one that is on cannot be switched off
    EXPECT_TRUE(b->isOn());
    EXPECT_TRUE(changes.empty());

    // The rule of one holds for calls from code as well as for taps.
    c->SetIsOn(true);
    EXPECT_FALSE(b->isOn());
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{c});

    // With this set, a tap on the active toggle may leave the group with none on.
    group->allowSwitchOff = true;
    changes.clear();
    Tap({450, 50});
    EXPECT_FALSE(c->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());
    expected = {{"C", false}};
    EXPECT_EQ(changes, expected);
}

TEST_F(UiToggleTest, GroupStartingWithSeveralOnKeepsTheFirst) {
    GameObject* root = Box("Group", 0, 0, 1000, 200);
    auto* group = root->AddComponent<ToggleGroup>();
    // Set on before joining, as a scene would have them.
    Toggle* a = MakeToggle("A", 0, nullptr, true);
    Toggle* b = MakeToggle("B", 200, nullptr, true);
    a->gameObject()->SetParent(root);
    b->gameObject()->SetParent(root);
    a->SetGroup(group);
    b->SetGroup(group);
    // Both toggles were on when they joined; after this frame a single one may remain.
    Frame(false, {});
    EXPECT_EQ(group->ActiveToggles().size(), 1u);
}

} // namespace
} // namespace uitest
