/*
 * Drives the touch feedback components with scripted pointer frames and checks the effect each one
 * leaves behind: vibration pops in the log, a particle effect that emits or not, the canvas's pen
 * width, a float in a material. Some tests need just a bare interface world, others a whole
 * drawing scene with a canvas and, on request, a round controller. Components start on a frame
 * after their creation, so fields are set first and the first press usually comes after a frame
 * with the finger up. The logged pops add up over a test, so the expected counts are running
 * totals.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "data/PlayerData.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiFixture.h"
#include "feedback/CanvasGroupAlphaReplicator.h"
#include "feedback/ChangeBrushToggle.h"
#include "feedback/DrawHaptic.h"
#include "feedback/ScratchFeedback.h"
#include "game/core/DrawingScene.h"
#include "services/haptics/LocalVibration.h"
#include "ui/ControlFactory.h"
#include "ui/ExtendedToggle.h"

namespace {

using namespace engine;
using drawing_test::DrawingScene;
using drawing_test::DrawingSceneSetup;
using uitest::UiFixture;

// Counts the log entries equal to the whole pop line, since the capture began. The entries are
// copied into a local first, so that both iterators belong to the same list.
int Pops(const LogCapture& log) {
    const auto infos = log.Infos();
    return int(std::count(infos.begin(), infos.end(), std::string(services::LocalVibration::c_PopLine)));
}

// ---------------------------------------------------------------------------------------------- DrawHaptic

TEST(FeedbackHapticStandIn, OnlyTheHeadlessStandInLogsItsPops) {
    // The pop counter is static and shared by every instance in the process. It is reset before
    // the test so that earlier pops don't count, and again at the end so that these don't reach
    // later tests.
    services::LocalVibration::Reset();
    LogCapture log;
    services::LocalVibration headless;
    services::LocalVibration window(false);
    headless.VibratePop();
    window.VibratePop();
    window.VibratePop();
    // One headless pop and two from the window variant: the log shows 1, while the shared counter
    // has 1 + 2 = 3.
    EXPECT_EQ(Pops(log), 1);
    EXPECT_EQ(services::LocalVibration::PopCount(), 3);
    services::LocalVibration::Reset();
}

class FeedbackHapticTest : public UiFixture {};

TEST_F(FeedbackHapticTest, WithoutACheckEveryPressAndEveryEighthOfTheScreenWidthVibrates) {
    DrawHaptic* haptic = GameObject::Create("Haptic")->AddComponent<DrawHaptic>();
    LogCapture log;
    Frame(false, {100, 100}); // starts: on, outside a round
    // An eighth of the 1080 px screen width: 1080 / 8 = 135.
    EXPECT_FLOAT_EQ(haptic->Threshold, 135.0f);
    Frame(true, {100, 100});
    EXPECT_EQ(Pops(log), 1) << "the press";
    // A slow drag of 15 px a frame: 540 px are four eighths of the width, not 36 frames' worth.
    for (int i = 1; i <= 36; ++i)
        Frame(true, {100.0f + 15.0f * float(i), 100});
    // 36 steps of 15 px are 540 px, and 540 / 135 = 4 pops on top of the one for the press. The
    // finger is now at x = 640.
    EXPECT_EQ(Pops(log), 5);
    // Travel is the path's length: back and forth adds up.
    for (int i = 1; i <= 9; ++i)
        Frame(true, {640.0f + (i % 2 ? 15.0f : 0.0f), 100});
    // The x alternates between 655 and 640, so each of the 9 frames moves 15 px: 9 x 15 = 135,
    // exactly one more threshold, though the finger ends only 15 px from where it began.
    EXPECT_EQ(Pops(log), 6);
    Frame(false, {640, 100});
    Frame(false, {100, 100}); // moving without the finger down is no travel
    Frame(true, {100, 100});
    // The jump back from 640 to 100 is 540 px with the finger up. Had it counted, four more pops
    // would show here; the single new one is the press.
    EXPECT_EQ(Pops(log), 7);
}

TEST_F(FeedbackHapticTest, VibrationSwitchedOffInTheSettingsPopsNothing) {
    // The setting lives in the player's data, so a store must be open before it is written. An
    // in-memory one keeps the test away from data on disk.
    Store::OpenInMemory();
    PlayerData::SetVibrationOff(true);
    GameObject::Create("Haptic")->AddComponent<DrawHaptic>();
    LogCapture log;
    Frame(false, {100, 100});
    // The first pass is the press and the other 39 travel 585 px, more than four thresholds, so
    // both the press and the travel are shown to stay silent.
    for (int i = 0; i < 40; ++i)
        Frame(true, {100.0f + 15.0f * float(i), 100});
    Frame(false, {700, 100});
    EXPECT_EQ(Pops(log), 0);
    // The same component vibrates again without being rebuilt, so the setting has to be looked up
    // while it runs and not kept from its start. The release above makes the next frame a new
    // press.
    PlayerData::SetVibrationOff(false);
    Frame(true, {100, 100});
    EXPECT_EQ(Pops(log), 1);
    Store::Close();
}

class FeedbackHapticSceneTest : public ::testing::Test {
  protected:
    // With a controller the scene plays a round, and the haptic waits for its pre-start event;
    // without one it is active from the start.
    static DrawingSceneSetup Setup(bool controller) {
        DrawingSceneSetup s;
        s.controller = controller;
        return s;
    }
};

TEST_F(FeedbackHapticSceneTest, VibratesOnlyWhenTheLatestStampPaintsTheShape) {
    DrawingScene scene(Setup(false));
    scene.canvas->SetBrushSizeMultiplier(0.25f); // a 7 x 7 stamp
    DrawHaptic* haptic = GameObject::Create("Haptic")->AddComponent<DrawHaptic>();
    // Both references are set before the scene runs its first frames, so the component already has
    // them when it starts. With them it judges paint on the shape and not the bare press.
    haptic->m_Draw = scene.canvas;
    haptic->m_CheckImage = scene.check;
    scene.RunUntilReady();
    LogCapture log;

    scene.Hold(6, 16); // the shape is the left half
    // The stamp reaches 3 pixels to each side of its centre, so at x = 6 it paints columns 3 to 9,
    // all on the shape.
    EXPECT_EQ(Pops(log), 1) << "new paint on the shape";
    scene.Hold(8, 16); // a short stroke paints columns 3 to 11
    scene.Release();
    scene.Hold(7, 16); // the stamp covers columns 4 to 10
    // Columns 4 to 10 lie inside the 3 to 11 already painted, so the latest stamp colours no new
    // pixel, and that is what keeps the haptic silent.
    EXPECT_TRUE(scene.canvas->LastPixelsColored().empty());
    EXPECT_EQ(Pops(log), 1) << "paint that is already there";
    scene.Release();
    scene.Hold(26, 16);
    // Centred on 26 the stamp covers columns 23 to 29. These pixels are new paint, but they lie in
    // the right half, off the shape.
    EXPECT_EQ(Pops(log), 1) << "paint outside the shape";
}

TEST_F(FeedbackHapticSceneTest, InARoundItWaitsForTheEndOfTheMemorisingTime) {
    DrawingScene scene(Setup(true));
    DrawHaptic* haptic = GameObject::Create("Haptic")->AddComponent<DrawHaptic>();
    LogCapture log;
    // The component starts in this frame, finds the round and switches itself off until the
    // pre-start event.
    scene.Idle();
    EXPECT_FALSE(haptic->Enabled());
    scene.Frame(true, {50, 50});
    scene.Release();
    EXPECT_EQ(Pops(log), 0);

    scene.controller->OnGamePreStarted.Invoke();
    EXPECT_TRUE(haptic->Enabled());
    EXPECT_FALSE(scene.controller->OnGamePreStarted.Contains(haptic, &DrawHaptic::EnableHaptic))
        << "it leaves the event once woken";
    // A new press is needed to hear a pop; the earlier one was released while the haptic was still
    // off and is not made up for.
    scene.Frame(true, {50, 50});
    EXPECT_EQ(Pops(log), 1);
}

// ----------------------------------------------------------------------------------------------
// ScratchFeedback

class FeedbackScratchTest : public ::testing::Test {
  protected:
    // The assets root is global state. It is pointed at the real assets, where the brush effects
    // are loaded from, and the old value is kept for TearDown to put back.
    void SetUp() override {
        m_PreviousRoot = Resources::AssetsRoot();
        Resources::SetAssetsRoot(MEMODRAW_ASSETS_DIR);
    }
    void TearDown() override { Resources::SetAssetsRoot(m_PreviousRoot); }

    std::filesystem::path m_PreviousRoot;
};

TEST_F(FeedbackScratchTest, PlaysTheLevelBrushFromPreStartUntilTheRoundEndsAndAlwaysFollowsTheFinger) {
    DrawingSceneSetup setup;
    setup.controller = true;
    DrawingScene scene(setup);
    // The pattern's name picks the effect, here \"dots\" for FX_brush_dots. It has to be set
    // before the first frame, when the component looks the effect up.
    scene.m_Zoning.m_Patterns[0].m_PatternName = "dots";
    GameObject* follower = GameObject::Create("ScratchFeedback");
    auto* feedback = follower->AddComponent<ScratchFeedback>();
    feedback->m_DrawableImage = scene.canvas;

    scene.Frame(false, {300, 400});
    ParticleSystem* effect = feedback->BrushEffect.Get();
    ASSERT_NE(effect, nullptr) << "FX_brush_dots under the object";
    EXPECT_EQ(effect->gameObject()->Parent(), follower);
    // The object follows the pointer even with the finger up, and the effect moves with it as its
    // child.
    EXPECT_EQ(effect->gameObject()->WorldPosition(), (Vec2{300, 400}));
    EXPECT_FALSE(effect->IsEmitting());

    scene.Frame(true, {300, 400});
    EXPECT_FALSE(effect->IsEmitting()) << "not before the memorising time is over";
    scene.Release();

    scene.controller->OnGamePreStarted.Invoke();
    scene.Frame(true, {300, 400});
    EXPECT_TRUE(effect->IsEmitting());
    scene.Frame(true, {500, 600});
    EXPECT_EQ(effect->gameObject()->WorldPosition(), (Vec2{500, 600}));
    scene.Release();
    EXPECT_FALSE(effect->IsEmitting());

    // The finger is still down when the round ends, so the effect must be stopped by the event
    // itself and not by a release.
    scene.Frame(true, {500, 600});
    scene.controller->OnGameEnded.Invoke();
    EXPECT_FALSE(effect->IsEmitting());
    scene.Release();
    scene.Frame(true, {700, 800});
    EXPECT_FALSE(effect->IsEmitting()) << "not started again after the round";
    EXPECT_EQ(follower->WorldPosition(), (Vec2{700, 800}));
}

class FeedbackScratchMenuTest : public UiFixture {};

TEST_F(FeedbackScratchMenuTest, OutsideARoundItPlaysItsOwnEffectAtOnce) {
    GameObject* follower = Box("ScratchFeedback", 0, 0, 10, 10);
    ParticleSettings settings;
    // With play-on-awake left on, the effect could emit by itself and the check after the press
    // would prove nothing.
    settings.playOnAwake = false;
    auto* own = Box("Effect", 0, 0, 10, 10, follower)->AddComponent<ParticleSystem>(settings);
    auto* feedback = follower->AddComponent<ScratchFeedback>();
    Frame(false, {200, 200});
    // No pattern supplies a brush here, so the component takes the particle system it finds below
    // its own object. With no round to wait for, the first press plays it.
    EXPECT_EQ(feedback->BrushEffect.Get(), own);
    Frame(true, {200, 200});
    EXPECT_TRUE(own->IsEmitting());
    Frame(false, {200, 200});
    EXPECT_FALSE(own->IsEmitting());
}

// ----------------------------------------------------------------------------------------------
// ChangeBrushToggle

class FeedbackBrushToggleTest : public UiFixture {};

TEST_F(FeedbackBrushToggleTest, TheToggleThatIsSwitchedOnSetsTheBrushSize) {
    auto* canvas = GameObject::Create("Canvas")->AddComponent<DrawableImage>();
    canvas->Pen_Default_Width = 12;
    GameObject* root = Box("Sizes", 0, 0, 1000, 200);
    auto* group = root->AddComponent<ToggleGroup>();
    // Builds a 200 x 100 toggle of the group whose lower left corner sits at x; anchors and pivot
    // at zero make the anchored position that corner. The toggle's changes reach the brush
    // component through a listener, as they would in a scene.
    auto make = [&](const std::string& name, float x, float multiplier) {
        ExtendedToggle* t = controls::MakeExtendedToggle(root, name, nullptr, group);
        RectTransform& r = t->gameObject()->Rect();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.anchoredPosition = {x, 0};
        r.sizeDelta = {200, 100};
        auto* brush = t->gameObject()->AddComponent<ChangeBrushToggle>();
        brush->m_BrushSizeMultiplier = multiplier;
        brush->m_DrawableImage = canvas;
        t->onValueChanged.AddPersistentListener(brush, &ChangeBrushToggle::ToggleBrush, "ToggleBrush");
        return brush;
    };
    ChangeBrushToggle* small = make("Small", 0, 0.5f);
    ChangeBrushToggle* large = make("Large", 300, 1.3f);
    Frame(false, {900, 900}); // the group switches its first toggle on; the canvas starts
    EXPECT_EQ(canvas->Pen_Width(), 6);

    // Large spans x 300 to 500 and y 0 to 100, so this tap hits its centre.
    Tap({400, 50});
    EXPECT_FLOAT_EQ(canvas->pen_width_multiplier(), 1.3f);
    EXPECT_EQ(canvas->Pen_Width(), 15) << "12 x 1.3 truncated";

    // When one toggle goes on, the group switches the other off and that one is notified too. If
    // the handler acted on false, Small could set the width back to 6 just after Large was chosen.
    small->ToggleBrush(false);
    large->ToggleBrush(false);
    EXPECT_EQ(canvas->Pen_Width(), 15) << "switching off changes nothing";
}

// ----------------------------------------------------------------------------------------------
// CanvasGroupAlphaReplicator

class FeedbackAlphaReplicatorTest : public UiFixture {};

TEST_F(FeedbackAlphaReplicatorTest, CopiesTheGroupAlphaIntoItsOwnMaterialOnlyWhenItChanges) {
    GameObject* page = Box("Page", 0, 0, 500, 500);
    auto* group = page->AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    auto shared = std::make_shared<Material>("fade");
    // The element sits two levels below the group, so the replicator has to search its ancestors
    // and not just its parent.
    GameObject* element = Box("Element", 0, 0, 100, 100, Box("Inner", 0, 0, 200, 200, page));
    auto* image = element->AddComponent<Image>();
    image->SetMaterial(shared);
    auto* replicator = element->AddComponent<CanvasGroupAlphaReplicator>();

    Frame(false, {});
    ASSERT_TRUE(image->HasOwnMaterial());
    EXPECT_EQ(replicator->Material, image->RenderMaterial());
    EXPECT_FLOAT_EQ(replicator->Material->GetFloat("_Alpha"), 0.5f);
    EXPECT_FALSE(shared->HasFloat("_Alpha")) << "the shared material is left alone";

    // The revision rises with each write to the material, so it reveals a rewrite of the same
    // value, which the float alone would hide.
    const uint64_t revision = replicator->Material->Revision();
    for (int i = 0; i < 5; ++i)
        Frame(false, {});
    EXPECT_EQ(replicator->Material->Revision(), revision) << "an unchanged alpha writes nothing";

    group->SetAlpha(0.25f);
    Frame(false, {});
    Frame(false, {});
    EXPECT_FLOAT_EQ(replicator->Material->GetFloat("_Alpha"), 0.25f);
    // Two frames pass after the change, but only the first has something new to write, hence
    // exactly one more revision.
    EXPECT_EQ(replicator->Material->Revision(), revision + 1);
}

} // namespace
