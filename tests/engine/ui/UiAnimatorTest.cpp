/*
 * Drives keyframe animators frame by frame and checks the pose they write, the state they are in
 * and when they stop updating. The main fixture builds a state machine from JSON, puts it on a
 * root image with a child named Star and steps it a quarter of a second at a time; parameters set
 * between steps are acted on in the next one. Sampling a track is tested by itself, without a
 * scene. The last two tests let a state run out until its animator sleeps, change something, and
 * expect the frames to come out as if it had never slept.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"

namespace uitest {
namespace {

// Happy is a clip of one second, entered by a trigger and left by itself at its end. On loops over
// two seconds until the bool Filled turns false. Idle has neither tracks nor a duration.
class UiAnimatorTest : public UiFixture {
  protected:
    Animator* anim = nullptr;
    GameObject* root = nullptr;
    Image* star = nullptr;

    void SetUp() override {
        UiFixture::SetUp();
        // A key is a time followed by its values: [0.5, 2, 2] is a scale of 2 by 2 at half a
        // second. An empty path means the animator's own object. The transition from Happy to Idle
        // has no condition and waits for the end of the clip.
        auto desc = nlohmann::json::parse(R"({
          "parameters": [ {"name": "Happy_End", "kind": "trigger"}, {"name": "Filled", "kind": "bool"} ],
          "states": [
            {"name": "Idle"},
            {"name": "Happy", "duration": 1, "tracks": [
              {"path": "", "property": "scale", "keys": [[0, 1, 1], [0.5, 2, 2], [1, 1, 1]]},
              {"path": "Star", "property": "color", "keys": [[0, 1, 0, 0, 1], [1, 0, 0, 1, 1]]} ]},
            {"name": "On", "duration": 2, "loop": true, "tracks": [
              {"path": "Star", "property": "alpha", "keys": [[0, 0.5], [2, 1]]},
              {"path": "Star", "property": "position", "keys": [[0, 0, 0], [2, 20, 40]]} ]}
          ],
          "transitions": [
            {"from": "*", "to": "Happy", "trigger": "Happy_End"},
            {"from": "Happy", "to": "Idle"},
            {"from": "*", "to": "On", "bool": "Filled", "value": true},
            {"from": "On", "to": "Idle", "bool": "Filled", "value": false}
          ]})");
        root = ImageBox("Root", 0, 0, 100, 100);
        // The tracks find this object by its name below root, so both the name and the parent have
        // to match the JSON.
        star = ImageBox("Star", 0, 0, 10, 10, root)->GetComponent<Image>();
        anim = root->AddComponent<Animator>();
        anim->SetController(AnimatorController::FromJson(desc));
    }
    // A quarter has an exact binary form, so the steps add up to 0.5 or 1 without rounding error.
    void Step() { Frame(false, {}, 0.25f); }
    float ScaleX() const { return root->GetRectTransform().localScale.x; }
};

TEST(AnimationSampling, AnyTimeGivesAValueOfTheTrackAndReadsNoKeyPastItsEnds) {
    AnimationTrack track;
    // At 0.25, halfway between the first two keys, the values are 1 + 0.5 * 1 = 1.5 and 10 + 0.5 *
    // 10 = 15. Times before the first key or after the last give that key's values.
    track.keys = {{0, {1, 10, 0, 0}}, {0.5f, {2, 20, 0, 0}}, {1, {3, 30, 0, 0}}};
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float time;
        float first, second;
    } cases[] = {
        {0.25f, 1.5f, 15},
        {0.75f, 2.5f, 25},
        {-1, 1, 10},
        {1e38f, 3, 30},
        {-1e38f, 1, 10},
        {inf, 3, 30},
        {-inf, 1, 10},
        {std::nanf(""), 1, 10},                            // NaN fails every comparison: the first key
        {std::numeric_limits<float>::denorm_min(), 1, 10}, // too close to 0 to move the value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        // No key holds -9, so a sample that wrote nothing would be noticed.
        float out[4] = {-9, -9, -9, -9};
        track.Sample(c.time, out);
        EXPECT_FLOAT_EQ(out[0], c.first);
        EXPECT_FLOAT_EQ(out[1], c.second);
    }
    // A single key leaves no pair to interpolate between: its value must come back for a time
    // before it, on it or after it, and for NaN.
    AnimationTrack one;
    one.keys = {{0.5f, {7, 0, 0, 0}}};
    for (float t : {std::nanf(""), 0.0f, 0.5f, inf}) {
        float out[4] = {};
        one.Sample(t, out);
        EXPECT_EQ(out[0], 7);
    }
}

TEST_F(UiAnimatorTest, ANonNumberFrameTimeLeavesThePoseWhereItWas) {
    anim->SetTrigger("Happy_End");
    // The first step enters the state at time 0 and only the other two move its clock, by 2 * 0.25
    // s.
    for (int i = 0; i < 3; ++i)
        Step(); // half a second into the state: scale 2
    // Neither may reach the clock: a NaN added to it would stay there for good, and infinity would
    // run the clip to its end.
    anim->Advance(std::nanf(""));
    anim->Advance(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(ScaleX(), 2);
    EXPECT_FLOAT_EQ(anim->CurrentStateTime(), 0.5f);
    // 0.75 s is halfway between the keys at 0.5 s and 1 s, so the scale is halfway from 2 to 1.
    Step();
    EXPECT_FLOAT_EQ(ScaleX(), 1.5f) << "the state's clock still runs";
}

TEST_F(UiAnimatorTest, TriggerPlaysTheStateAndKeysInterpolate) {
    Step();
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->SetTrigger("Happy_End");
    // The step that takes the transition shows time 0, so these are the scales at 0, 0.25, 0.5,
    // 0.75 and 1 s.
    const float expectedScale[] = {1, 1.5f, 2, 1.5f, 1};
    for (int i = 0; i < 5; ++i) {
        Step();
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(ScaleX(), expectedScale[i]);
        // In the fifth step the clip reaches its end and the machine moves on within that same
        // step. The scale is still the last key's, but the name is already Idle.
        if (i < 4) {
            EXPECT_EQ(anim->CurrentStateName(), "Happy");
        }
        // Three quarters of the way from red to blue: r is 1 - 0.75.
        if (i == 3) {
            EXPECT_FLOAT_EQ(star->color().r, 0.25f);
            EXPECT_FLOAT_EQ(star->color().b, 0.75f);
        }
    }
    // The clip has ended: back to Idle by the transition without a condition, the trigger used up.
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    EXPECT_FALSE(anim->GetBool("Happy_End"));
    // A trigger that was not used up would start Happy again in this step.
    Step();
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
}

TEST_F(UiAnimatorTest, TriggerRestartsItsStateButABoolDoesNot) {
    anim->SetTrigger("Happy_End");
    Step();
    Step();
    Step();
    EXPECT_FLOAT_EQ(anim->CurrentStateTime(), 0.5f);
    anim->SetTrigger("Happy_End");
    // The transition from any state also applies to Happy itself, so the clip is entered again and
    // its clock stands at 0 instead of 0.75.
    Step();
    EXPECT_FLOAT_EQ(anim->CurrentStateTime(), 0.0f);

    // Set by hash here and by name further down; both have to reach the same parameter.
    anim->SetBool(Animator::StringToHash("Filled"), true);
    Step();
    EXPECT_EQ(anim->CurrentStateName(), "On");
    // One second after the entry, half of the clip: alpha is 0.5 + 0.5 * 0.5 = 0.75 and y is 40 *
    // 0.5 = 20.
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_FLOAT_EQ(anim->CurrentStateTime(), 1.0f) << "the bool holds but does not restart the state";
    EXPECT_FLOAT_EQ(star->color().a, 0.75f);
    EXPECT_FLOAT_EQ(star->gameObject()->GetRectTransform().anchoredPosition.y, 20);
    // 2.25 s wraps round to 0.25 s, an eighth of the clip, so x is 20 / 8 = 2.5.
    for (int i = 0; i < 5; ++i)
        Step(); // loops: 2.25 s into a 2 s clip
    EXPECT_FLOAT_EQ(star->gameObject()->GetRectTransform().anchoredPosition.x, 2.5f);

    anim->SetBool("Filled", false);
    Step();
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
}

TEST_F(UiAnimatorTest, UnknownParametersAndResetTriggers) {
    // Setting a name that the controller does not declare is ignored and does not add the
    // parameter.
    anim->SetBool("NoSuchThing", true);
    anim->SetTrigger("NoSuchThing");
    EXPECT_FALSE(anim->GetBool("NoSuchThing"));
    EXPECT_FALSE(anim->HasParameter("NoSuchThing"));
    anim->SetTrigger("Filled"); // a bool is not a trigger
    EXPECT_FALSE(anim->GetBool("Filled"));

    anim->SetTrigger("Happy_End");
    // Taken back before a step has seen it, the trigger must have no effect.
    anim->ResetTrigger("Happy_End");
    Step();
    EXPECT_EQ(anim->CurrentStateName(), "Idle");

    // An animator without a controller does nothing at all.
    auto* bare = ImageBox("Bare", 0, 0, 10, 10)->AddComponent<Animator>();
    bare->SetTrigger("Happy_End");
    Step();
    EXPECT_EQ(bare->CurrentStateName(), "");
}

TEST_F(UiAnimatorTest, ReactivationStartsOverButKeepsAPendingTrigger) {
    anim->SetTrigger("Happy_End");
    Step();
    Step();
    // Happy is 0.25 s in at this point. Switching the object off and on drops that state at once,
    // without waiting for a step.
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->SetTrigger("Happy_End"); // set while the card becomes active, before the animator's next step
    root->SetActive(false);
    root->SetActive(true);
    // The pending trigger has outlived the restart and is acted on here.
    Step();
    EXPECT_EQ(anim->CurrentStateName(), "Happy");
}

// Sets a bool of an animator in its own update, on the frame it is armed for.
class BoolSetter : public ComponentT<BoolSetter> {
  public:
    Animator* target = nullptr;
    bool armed = false;
    int updates = 0;
    void Update() override {
        // Counted to show that waking another component in the middle of the update step does not
        // make this one run twice.
        ++updates;
        if (armed && target) target->SetBool("On", true);
        // Disarmed after one update, so the bool is set in a single, known frame.
        armed = false;
    }
};

// An ended state with no transition ready leaves the update step; everything that would have made a later
// frame differ must wake it in time, so that the frames come out as if it had run at every one.
TEST_F(UiAnimatorTest, AnEndedStateSleepsAndWakesForEveryChangeThatMatters) {
    struct Card {
        GameObject* card;
        Image* star;
        Animator* a;
        BoolSetter *early, *late; // before and after the animator in creation order
        float Scale() const { return card->GetRectTransform().localScale.x; }
    };
    struct Case {
        const char* name;
        // With a CanvasGroup on the star the alpha track drives the group instead of the image's
        // colour. Once the group is gone, the colour has to take over.
        bool groupOnStar;
        // Runs once the animator is asleep. One more frame follows, and then check looks at the
        // result.
        std::function<void(Card&)> change;
        std::function<void(Card&)> check;
    };
    const std::vector<Case> cases = {
        {"a target's rectangle written", false,
         [](Card& c) {
             // An ended state still holds its last pose, so the foreign value lasts only until the
             // animator has been woken and has written 3 again.
             c.card->Rect().localScale = {5, 5};
         },
         [](Card& c) { EXPECT_FLOAT_EQ(c.Scale(), 3); }},
        {"a target's colour set", false,
         [](Card& c) {
             c.star->SetColor({1, 1, 1, 1});
         },
         [](Card& c) { EXPECT_FLOAT_EQ(c.star->color().a, 0.2f); }},
        {"the group that took the alpha destroyed", true,
         [](Card& c) {
             Object::Destroy(c.star->gameObject()->GetComponent<CanvasGroup>());
             Frame(false, {}, 0.25f); // the destroy takes effect at the frame's end
         },
         [](Card& c) { EXPECT_FLOAT_EQ(c.star->color().a, 0.2f); }},
        {"a trigger", false, [](Card& c) { c.a->SetTrigger("Go"); },
         [](Card& c) { EXPECT_EQ(c.a->CurrentStateName(), "Spin"); }},
        {"a bool set earlier in the same update step", false, [](Card& c) { c.early->armed = true; },
         [](Card& c) {
             // Early was created before the animator and updates before it, so the animator, once
             // woken, still gets its turn in this step.
             EXPECT_EQ(c.a->CurrentStateName(), "Spin");
             EXPECT_FLOAT_EQ(c.a->CurrentStateTime(), 0) << "entered in this frame, not the next";
         }},
        {"a bool set later in the same update step", false, [](Card& c) { c.late->armed = true; },
         [](Card& c) {
             EXPECT_EQ(c.a->CurrentStateName(), "Rest") << "its update had passed already";
             // Four frames before the change and one after it.
             EXPECT_EQ(c.late->updates, 5) << "one update a frame for the component that woke it";
             // The wake must carry over into the next frame, where the transition is taken.
             Frame(false, {}, 0.25f);
             EXPECT_EQ(c.a->CurrentStateName(), "Spin");
         }},
        {"nothing: its state's time still counts", false, [](Card&) {},
         [](Card& c) {
             // All five frames count, 5 * 0.25 = 1.25 s, although the clip ended at 0.5 s and the
             // animator no longer updates.
             EXPECT_TRUE(c.a->UpdatesAsleep());
             EXPECT_NEAR(c.a->CurrentStateTime(), 1.25f, 1e-5f);
         }},
    };
    // Rest neither loops nor has a transition without a condition, so at its end there is nothing
    // left to do until Go or On is set. Its last pose is scale 3 and alpha 0.2.
    const auto desc = nlohmann::json::parse(R"({
      "parameters": [ {"name": "Go", "kind": "trigger"}, {"name": "On", "kind": "bool"} ],
      "states": [
        {"name": "Rest", "duration": 0.5, "tracks": [
          {"path": "", "property": "scale", "keys": [[0, 1, 1], [0.5, 3, 3]]},
          {"path": "Star", "property": "alpha", "keys": [[0, 0.2]]} ]},
        {"name": "Spin", "duration": 1, "tracks": [ {"path": "", "property": "rotation", "keys": [[0, 0], [1, 90]]} ]}
      ],
      "transitions": [ {"from": "*", "to": "Spin", "trigger": "Go"}, {"from": "*", "to": "Spin", "bool": "On", "value": true} ]
    })");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Called by hand to give each case a fresh scene. The fixture's own animator is made again
        // too, but is not looked at.
        SetUp();
        Card c{};
        // Objects update in the order they are made: Early, then the card's animator, then Late.
        // The two cases with a bool depend on it.
        c.early = Box("Early", 0, 0, 1, 1)->AddComponent<BoolSetter>();
        c.card = ImageBox("Card", 0, 0, 100, 100);
        c.star = ImageBox("Star", 0, 0, 10, 10, c.card)->GetComponent<Image>();
        if (k.groupOnStar) c.star->gameObject()->AddComponent<CanvasGroup>();
        c.a = c.card->AddComponent<Animator>();
        c.a->SetController(AnimatorController::FromJson(desc));
        c.late = Box("Late", 0, 0, 1, 1)->AddComponent<BoolSetter>();
        c.early->target = c.late->target = c.a;
        // One second, twice the length of Rest. The asserts below make sure that the case starts
        // from an animator asleep in its last pose.
        for (int i = 0; i < 4; ++i)
            Frame(false, {}, 0.25f);
        ASSERT_TRUE(c.a->UpdatesAsleep());
        ASSERT_FLOAT_EQ(c.Scale(), 3);

        k.change(c);
        Frame(false, {}, 0.25f);
        k.check(c);
        TearDown();
    }
}

// A target found by a path through the hierarchy: replacing an object on the way there (all at once, or a
// piece at a time over later frames) must wake the sleeping animation and have it drive the new target.
TEST_F(UiAnimatorTest, AnEndedStateFollowsAPathTargetWhoseMiddleIsReplaced) {
    struct Case {
        const char* name;
        std::function<void(GameObject* holder, GameObject* frame)> replace;
    };
    const std::vector<Case> cases = {
        {"destroyed and made again in one frame",
         [](GameObject* holder, GameObject* frame) {
             // The destroy takes effect only at the frame's end, so until then the holder has two
             // children named Frame. The path must lead to the new one once the old one is gone.
             Object::Destroy(frame);
             ImageBox("Pic", 0, 0, 10, 10, Box("Frame", 0, 0, 20, 20, holder));
         }},
        {"destroyed, made again a frame later",
         [](GameObject* holder, GameObject* frame) {
             Object::Destroy(frame);
             Frame(false, {}, 0.25f);
             ImageBox("Pic", 0, 0, 10, 10, Box("Frame", 0, 0, 20, 20, holder));
         }},
        {"destroyed, made empty, its child a frame later",
         [](GameObject* holder, GameObject* frame) {
             Object::Destroy(frame);
             // For one frame the path breaks off at an object that is itself new. Adding Pic to it
             // must be noticed as well.
             GameObject* fresh = Box("Frame", 0, 0, 20, 20, holder);
             Frame(false, {}, 0.25f);
             ImageBox("Pic", 0, 0, 10, 10, fresh);
         }},
        {"moved away, a new one put in its place",
         [](GameObject* holder, GameObject* frame) {
             // The old Frame and its Pic live on outside the holder, so watching for destroyed
             // targets alone would miss this case.
             frame->SetParent(nullptr);
             Frame(false, {}, 0.25f);
             ImageBox("Pic", 0, 0, 10, 10, Box("Frame", 0, 0, 20, 20, holder));
         }},
    };
    // A single state without transitions: only its targets can give the animator a reason to wake.
    // The new Pic has to end up with the last keys, alpha 0.2 and scale 3.
    const auto desc = nlohmann::json::parse(R"({
      "states": [ {"name": "Rest", "duration": 0.5, "tracks": [
          {"path": "Holder/Frame/Pic", "property": "alpha", "keys": [[0, 1], [0.5, 0.2]]},
          {"path": "Holder/Frame/Pic", "property": "scale", "keys": [[0, 1, 1], [0.5, 3, 3]]} ]} ]
    })");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        GameObject* card = ImageBox("Card", 0, 0, 100, 100);
        GameObject* holder = Box("Holder", 0, 0, 50, 50, card); // no components: nothing of its own wakes
        GameObject* frame = Box("Frame", 0, 0, 20, 20, holder);
        ImageBox("Pic", 0, 0, 10, 10, frame);
        Animator* a = card->AddComponent<Animator>();
        a->SetController(AnimatorController::FromJson(desc));
        for (int i = 0; i < 4; ++i)
            Frame(false, {}, 0.25f);
        ASSERT_TRUE(a->UpdatesAsleep());

        k.replace(holder, frame);
        // The first frame lets a pending destroy take effect at its end; by the end of the second,
        // the new target must have its pose and the animator must be asleep again.
        Frame(false, {}, 0.25f);
        Frame(false, {}, 0.25f);
        // The search reaches below the direct children, so the next line checks that Pic sits
        // exactly two levels under the holder.
        GameObject* pic = holder->FindChild("Pic");
        ASSERT_TRUE(pic && pic->Parent()->Parent() == holder);
        EXPECT_NE(pic->Parent(), frame) << "the test must look at the new one";
        EXPECT_FLOAT_EQ(pic->GetComponent<Image>()->color().a, 0.2f);
        EXPECT_FLOAT_EQ(pic->GetRectTransform().localScale.x, 3);
        EXPECT_TRUE(a->UpdatesAsleep()) << "asleep again once the new target has its pose";
        TearDown();
    }
}

} // namespace
} // namespace uitest
