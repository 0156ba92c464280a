/*
 * Drives extended buttons with simulated pointer frames and reads back which clicks acted, where
 * the content under each button stands and which selection state the button is in. A press moves
 * the content through a receiver component on it, and the release lets the click listeners run
 * unless the shared cooldown drops the click. That cooldown lives in TransferData under one key,
 * outside any single button, so clicks on different buttons affect each other. The later tests
 * cover receivers that wake up late, the listing of bound listeners and the way a receiver finds
 * its button.
 */
#include <string>
#include <vector>

#include "data/TransferData.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/UiFixture.h"
#include "ui/ControlFactory.h"
#include "ui/ExtendedButton.h"
#include "ui/ExtendedButtonReceiver.h"

namespace {

using namespace engine;
using uitest::UiFixture;

// Buttons made as the scenes make them, 200 x 100 from (x, 0). Their content stretches over them, so its
// recorded place is (0, 0) with a size delta of (0, 0).
class ControlsButtonTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The cooldown stamp is shared state that outlives a button, so it is removed before and
        // after each test. A stamp left by one test could otherwise drop the first click of the
        // next.
        TransferData::DeleteKey(ExtendedButton::SHARED_COOLDOWN_TIME_KEY);
    }
    void TearDown() override {
        TransferData::DeleteKey(ExtendedButton::SHARED_COOLDOWN_TIME_KEY);
        UiFixture::TearDown();
    }

    // With anchors and pivot at (0, 0) the anchored position is the lower left corner and the size
    // delta the full size, so a button made at x = 300 has its centre at (400, 50). Each click
    // that gets through appends the button's name to clicks, which therefore shows both which
    // buttons acted and in what order.
    ExtendedButton* Make(const std::string& name, float x, bool cooldown = false,
                         controls::PressLook look = {}) {
        ExtendedButton* b = controls::MakeExtendedButton(nullptr, name, nullptr, cooldown, look);
        RectTransform& r = b->gameObject()->Rect();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.anchoredPosition = {x, 0};
        r.sizeDelta = {200, 100};
        b->onClick.Add([this, name] { clicks.push_back(name); });
        return b;
    }
    static Vec2 Centre(const ExtendedButton* b) { return b->gameObject()->WorldRect().center(); }
    static Vec2 ContentPosition(const ExtendedButton* b) {
        return controls::ControlContent(b)->GetRectTransform().anchoredPosition;
    }
    static Vec2 ContentSize(const ExtendedButton* b) {
        return controls::ControlContent(b)->GetRectTransform().sizeDelta;
    }
    static ExtendedButtonReceiver* Receiver(const ExtendedButton* b) {
        return controls::ControlContent(b)->GetComponent<ExtendedButtonReceiver>();
    }

    // A press and a release on the button; the release (and so the click) lands at game time `time`.
    void ClickAt(const ExtendedButton* b, double time, float* pressedY = nullptr) {
        // The press frame is stretched to end 1/16 s before the wanted time, and the release frame
        // fills the rest. At game time 0.5 a click at 1.0 takes a press frame of 0.4375 s and then
        // 0.0625 s. The wanted time must lie more than 1/16 s ahead, so successive clicks need
        // rising times. 1/16 is exact in binary, which keeps times such as 1.5 free of rounding.
        constexpr float c_Release = 0.0625f;
        Frame(true, Centre(b), float(time - c_Release - Time::timeAsDouble()));
        // Read between the two frames, the only moment at which the content is down.
        if (pressedY) *pressedY = ContentPosition(b).y;
        Frame(false, Centre(b), c_Release);
    }

    // Names of the buttons whose click acted, oldest first.
    std::vector<std::string> clicks;
};

constexpr Vec2 c_Up{0, 0};
// The default press look lowers the content by 16; y grows upwards, so down is negative.
constexpr Vec2 c_Down{0, -16};

struct CooldownCase {
    // Game times at which the clicks on A and on B are released, followed by whether each of them
    // reaches its listener.
    double first, second;
    bool firstActs, secondActs;
};

class ControlsCooldownTest : public ControlsButtonTest, public ::testing::WithParamInterface<CooldownCase> {};

// A and B are different buttons, so B's click can only be dropped because of the stamp both of
// them use. The press look does not depend on the cooldown: the content goes down and comes up
// even when the click is dropped.
TEST_P(ControlsCooldownTest, SharedCooldownLetsOneClickActPerHalfSecond) {
    const CooldownCase& c = GetParam();
    ExtendedButton* a = Make("A", 0, true);
    ExtendedButton* b = Make("B", 300, true);
    ClickAt(a, c.first);
    float pressedY = 0;
    ClickAt(b, c.second, &pressedY);
    std::vector<std::string> expected;
    if (c.firstActs) expected.push_back("A");
    if (c.secondActs) expected.push_back("B");
    EXPECT_EQ(clicks, expected);
    EXPECT_EQ(pressedY, c_Down.y) << "a dropped click still shows the press";
    EXPECT_EQ(ContentPosition(b), c_Up) << "and the release";
}

// A gap of exactly 0.5 s is enough, so the limit itself counts as over. With no stamp yet, a click
// at 0.5 has a gap of 0 and one at 0.9375 a gap of 0.4375, both too short, while one at 1.0 has
// the full 0.5 and acts.
INSTANTIATE_TEST_SUITE_P(Controls, ControlsCooldownTest,
                         ::testing::Values(CooldownCase{1.0, 1.3, true, false}, // 0.3 s apart
                                           CooldownCase{1.0, 1.5, true, true},  // exactly 0.5 s apart
                                           CooldownCase{1.25, 2.5, true, true}, // further apart
                                           CooldownCase{0.5, 0.9375, false,
                                                        false}, // first second: absent is 0.5
                                           CooldownCase{0.5, 1.0, false, true}));

// The plain click at 0.25 falls in the time when a cooled button would still drop it, yet it acts
// and writes no stamp. The one at 1.125 comes only 0.125 s after the cooled click and acts as
// well.
TEST_F(ControlsButtonTest, ButtonsWithoutTheCooldownNeitherWaitNorBlock) {
    ExtendedButton* plain = Make("Plain", 0);
    ExtendedButton* cooled = Make("Cooled", 300, true);
    ClickAt(plain, 0.25);
    EXPECT_FALSE(TransferData::HasKey(ExtendedButton::SHARED_COOLDOWN_TIME_KEY));
    ClickAt(cooled, 1.0);
    ClickAt(plain, 1.125);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Plain", "Cooled", "Plain"}));
    // Still the release time of the cooled click, not the 1.125 of the plain one after it.
    EXPECT_FLOAT_EQ(TransferData::GetFloat(ExtendedButton::SHARED_COOLDOWN_TIME_KEY), 1.0f);
}

TEST_F(ControlsButtonTest, ContentMovesWhilePressedAndHighlightedMovesNothing) {
    // The look holds the vertical shift, the change in height and whether the content stays down
    // when disabled.
    ExtendedButton* b = Make("B", 0, false, {-16, -8, false});
    Frame(true, Centre(b));
    EXPECT_EQ(b->CurrentSelectionState(), ExtendedButton::SelectionState::Pressed);
    EXPECT_EQ(ContentPosition(b), c_Down);
    EXPECT_EQ(ContentSize(b), (Vec2{0, -8}));
    Frame(false, Centre(b));
    // A button released under the pointer ends up Selected, not Normal, and Selected has to lift
    // the content too.
    EXPECT_EQ(b->CurrentSelectionState(), ExtendedButton::SelectionState::Selected);
    EXPECT_EQ(ContentPosition(b), c_Up);
    EXPECT_EQ(ContentSize(b), c_Up);

    ExtendedButton* hovered = Make("Hovered", 300);
    EventSystem::SetPointerIsMouse(true);
    // Puts the content down by hand, with no press involved. If Highlighted moved the content, it
    // would leave this place and the check would show it.
    Receiver(hovered)->SetPressed();
    Frame(false, Centre(hovered));
    EXPECT_EQ(hovered->CurrentSelectionState(), ExtendedButton::SelectionState::Highlighted);
    EXPECT_EQ(ContentPosition(hovered), c_Down) << "Highlighted moves nothing";
}

TEST_F(ControlsButtonTest, StayDownWhenDisabledHoldsThePressedLookUntilInteractableAgain) {
    ExtendedButton* stays = Make("Stays", 0, false, {-16, 0, true});
    ExtendedButton* plain = Make("Plain", 300);
    // No frame runs in this test, so the state and the content must both follow SetInteractable at
    // once.
    stays->SetInteractable(false);
    plain->SetInteractable(false);
    EXPECT_EQ(stays->CurrentSelectionState(), ExtendedButton::SelectionState::Disabled);
    EXPECT_EQ(ContentPosition(stays), c_Down);
    EXPECT_EQ(ContentPosition(plain), c_Up);
    stays->SetInteractable(true);
    EXPECT_EQ(stays->CurrentSelectionState(), ExtendedButton::SelectionState::Normal);
    EXPECT_EQ(ContentPosition(stays), c_Up);
}

TEST_F(ControlsButtonTest, SwitchingThePressedButtonOffReleasesItsContent) {
    ExtendedButton* b = Make("B", 0);
    Frame(true, Centre(b));
    ASSERT_EQ(ContentPosition(b), c_Down);
    // The pointer is still held and no release frame follows, so switching the button off has to
    // lift the content by itself.
    b->SetEnabled(false);
    EXPECT_EQ(ContentPosition(b), c_Up);
}

// A receiver whose object is inactive misses the changes of its button and catches up when it
// becomes active. Only Pressed and Normal have a place to catch up to; in the other states the
// content stays put.
TEST_F(ControlsButtonTest, ReceiverBecomingActiveMatchesOnlyPressedAndNormal) {
    using S = ExtendedButton::SelectionState;
    struct Case {
        S state;
        Vec2 expected; // c_Marker: left where it was
    };
    // Neither the up nor the down place, so content that was left alone can be told from content
    // that was moved.
    constexpr Vec2 c_Marker{5, 5};
    const Case cases[] = {{S::Normal, c_Up},
                          {S::Highlighted, c_Marker},
                          {S::Pressed, c_Down},
                          {S::Selected, c_Marker},
                          {S::Disabled, c_Marker}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        ExtendedButton* b = Make("B", x);
        // The buttons stay in the scene, so each gets its own place with a gap of 10; the fifth
        // ends at 840 + 200 = 1040.
        x += 210;
        GameObject* content = controls::ControlContent(b);
        // Switched off before the state changes, so the receiver sees none of it.
        content->SetActive(false);
        EventSystem::SetPointerIsMouse(c.state == S::Highlighted);
        if (c.state == S::Highlighted) Frame(false, Centre(b));
        if (c.state == S::Pressed) Frame(true, Centre(b));
        if (c.state == S::Selected) Tap(Centre(b));
        if (c.state == S::Disabled) b->SetInteractable(false);
        ASSERT_EQ(b->CurrentSelectionState(), c.state);
        // Written after the state is reached and before the content wakes, so only the waking can
        // replace it.
        content->Rect().anchoredPosition = c_Marker;
        content->SetActive(true);
        EXPECT_EQ(ContentPosition(b), c.expected);
        // Lets go of the pointer to the right of and far above the buttons, so the next case
        // starts with none of them pressed or hovered.
        Frame(false, {1070, 1910});
    }
}

TEST_F(ControlsButtonTest, ShowEventsListsTheListenersBoundInTheScene) {
    struct Menu : ComponentT<Menu> {
        void Open() {}
        void Close() {}
    };
    Menu* menu = GameObject::Create("MainMenu")->AddComponent<Menu>();
    // Make has already added a run-time listener here, the one that fills clicks. The log must
    // hold only the two persistent ones, each as the name of its object followed by the name of
    // its method.
    ExtendedButton* b = Make("B", 0);
    b->onClick.AddPersistentListener(menu, &Menu::Open, "Open");
    b->onClick.AddPersistentListener(menu, &Menu::Close, "Close");
    LogCapture log;
    b->ShowEvents();
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{"MainMenu", "Open", "MainMenu", "Close"}))
        << "run-time listeners are not listed";
}

// The button sits two levels above the label, with a plain box between them, so looking at the
// direct parent alone would not find it. The other receiver is added to an object that is already
// inactive and must have its button by the end of the build too.
TEST_F(ControlsButtonTest, ReceiversFindTheirButtonWhileTheSceneIsBuiltAndInTemplateCopies) {
    World::BeginBuild();
    GameObject* root = ImageBox("Root", 0, 0, 200, 100);
    auto* button = root->AddComponent<ExtendedButton>();
    GameObject* face = Box("Face", 0, 0, 200, 100, root);
    GameObject* label = Box("Label", 0, 0, 200, 100, face);
    auto* labelReceiver = label->AddComponent<ExtendedButtonReceiver>();
    GameObject* hidden = Box("Hidden", 0, 0, 200, 100, root);
    hidden->SetActive(false);
    auto* hiddenReceiver = hidden->AddComponent<ExtendedButtonReceiver>();
    World::EndBuild();
    EXPECT_EQ(labelReceiver->m_Button.Get(), button) << "nearest ancestor";
    EXPECT_EQ(hiddenReceiver->m_Button.Get(), button) << "inactive: the parent's";

    // The copied receiver must point at the copied button. If it kept the original's, pressing the
    // copy would leave the copy's label up.
    GameObject* copy = Instantiate(root);
    auto* copiedButton = copy->GetComponent<ExtendedButton>();
    auto* copiedReceiver = copy->FindChild("Label")->GetComponent<ExtendedButtonReceiver>();
    EXPECT_EQ(copiedReceiver->m_Button.Get(), copiedButton);
    Frame(true, {100, 50}); // the copy is drawn last, so it takes the press
    EXPECT_EQ(copy->FindChild("Label")->GetRectTransform().anchoredPosition, c_Down);
    EXPECT_EQ(label->GetRectTransform().anchoredPosition, c_Up) << "the original follows its own button only";
}

} // namespace
