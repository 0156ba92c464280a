/*
 * Checks the highlight overlay: a hole that moves and resizes, the background around it, delayed
 * changes of mask and mode, and the filter that decides which touches pass. Calls on the highlight
 * either act at once or start a routine, which then advances with the frames the test runs. Time
 * moves in fixed quarter seconds, so delays and eased values can be worked out by hand. The last
 * tests let a Demo component make the same calls from its settings.
 */
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Mask.h"
#include "engine/ui/UiFixture.h"
#include "highlight/Demo.h"
#include "highlight/InvertedMask.h"
#include "highlight/InvertedMaskedImage.h"
#include "highlight/UIHighlight.h"
#include "ui/ControlFactory.h"

namespace {

using namespace engine;
using uitest::UiFixture;

constexpr float c_Dt = 0.25f; // exact in binary, so times add up exactly

// The name goes to both the texture and the sprite, so a test can tell by it which sprite ended up
// on an image.
std::shared_ptr<Sprite> MakeSprite(const std::string& name) {
    return Sprite::Create(std::make_shared<Texture>(8, 8, name), {}, name);
}

// The overlay as the scenes build it: a screen-sized root, the hole at the centre (540, 960), 200 x 200.
class HighlightTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        canvas = Box("Canvas", 0, 0, 1080, 1920);
        canvas->AddComponent<Canvas>();
        highlight = controls::MakeHighlight(canvas, "Highlight", MakeSprite("circle"), {0, 0, 0, 0.4f});
        hole = highlight->m_MaskTransform.Get();
        // The highlight keeps its background as a more general type. The cast is unchecked and
        // relies on the factory having built an InvertedMaskedImage.
        background = static_cast<InvertedMaskedImage*>(highlight->m_Background.Get());
        highlight->Show();
    }

    // Runs frames of a quarter second with the finger up, so Run(4) is one second.
    static void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            Frame(false, {}, c_Dt);
    }
    Vec2 HolePosition() const { return hole->WorldPosition(); }
    Vec2 HoleSize() const { return hole->GetRectTransform().sizeDelta; }
    float Alpha() const { return background->color().a; }

    GameObject* canvas = nullptr;
    UIHighlight* highlight = nullptr;
    GameObject* hole = nullptr;
    InvertedMaskedImage* background = nullptr;
    int finished = 0;
};

TEST_F(HighlightTest, SizedFocusWithDurationZeroJumpsAtOnceAndNeverFinishes) {
    highlight->Focus({100, 200}, {50, 60}, 0.0f, 1.0f, {}, [this] { ++finished; });
    EXPECT_EQ(HolePosition(), (Vec2{100, 200})) << "no delay";
    EXPECT_EQ(HoleSize(), (Vec2{50, 60}));
    // Two seconds, twice the delay that was passed in, so a callback that was merely late would
    // have shown up.
    Run(8);
    EXPECT_EQ(finished, 0);
    // An immediate jump leaves no routine behind, so nothing can move the hole later.
    EXPECT_FALSE(highlight->m_FocusRoutine);
}

TEST_F(HighlightTest, UnsizedFocusWithDurationZeroWaitsTheDelayThenJumpsAndFinishes) {
    // The overload without a size behaves differently at duration 0: it does honour the delay and
    // does call back. The 0.5 s delay takes two frames.
    highlight->Focus({100, 200}, 0.0f, 0.5f, {}, [this] { ++finished; });
    Run(1);
    EXPECT_EQ(HolePosition(), (Vec2{540, 960})) << "still waiting at 0.25 s";
    Run(1);
    EXPECT_EQ(HolePosition(), (Vec2{100, 200}));
    EXPECT_EQ(HoleSize(), (Vec2{200, 200})) << "keeps its size";
    EXPECT_EQ(finished, 1);
    // Another second shows that the callback isn't repeated.
    Run(4);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(highlight->m_FocusRoutine);
}

TEST_F(HighlightTest, AnimatedFocusFollowsTheCurveAndASecondOneTakesOverFromWhereTheHoleIs) {
    int firstFinished = 0;
    auto square = [](float t) { return t * t; };
    highlight->Focus({940, 960}, {600, 200}, 1.0f, 0.0f, square, [&] { ++firstFinished; });
    Run(2); // t = 0.5 after two frames, eased to 0.25
    // The eased 0.25 applies to position and size alike: 540 + 0.25 x 400 = 640 and 200 + 0.25 x
    // 400 = 300.
    EXPECT_FLOAT_EQ(HolePosition().x, 640.0f);
    EXPECT_FLOAT_EQ(HoleSize().x, 300.0f);

    highlight->Focus({640, 460}, 0.5f, 0.0f, {}, [this] { ++finished; });
    Run(1); // from (640, 960), halfway
    EXPECT_FLOAT_EQ(HolePosition().x, 640.0f);
    // One frame is 0.25 of 0.5 s, and without a curve the movement is linear: halfway from 960 to
    // 460 is 710. Had the second focus started from the first one's target, x would be off as
    // well.
    EXPECT_FLOAT_EQ(HolePosition().y, 710.0f);
    EXPECT_FLOAT_EQ(HoleSize().x, 300.0f) << "the size caught at the call is the target";
    Run(4);
    EXPECT_EQ(HolePosition(), (Vec2{640, 460}));
    EXPECT_EQ(firstFinished, 0) << "the stopped animation never finishes";
    EXPECT_EQ(finished, 1);
}

TEST_F(HighlightTest, BackgroundAlphaAtOnceOrAnimatedKeepsTheColour) {
    int instant = 0;
    highlight->ChangeBackgroundAlpha(0.2f, 0.0f, 1.0f, {}, [&] { ++instant; });
    EXPECT_FLOAT_EQ(Alpha(), 0.2f) << "duration 0 ignores the delay";

    highlight->ChangeBackgroundAlpha(0.8f, 0.5f, 0.25f, {}, [this] { ++finished; });
    Run(1); // the delay is over; first step: 0.25 of 0.5
    // Delay and first step fall into the same frame: 0.25 / 0.5 is half the way, so 0.2 + 0.5 x
    // 0.6 = 0.5.
    EXPECT_FLOAT_EQ(Alpha(), 0.5f);
    Run(3);
    EXPECT_FLOAT_EQ(Alpha(), 0.8f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(instant, 0);
    const Color c = background->color();
    // The alpha is replaced by 1 on purpose, so that this compares only red, green and blue with
    // the black the overlay was built with.
    EXPECT_EQ((Color{c.r, c.g, c.b, 1}), (Color{0, 0, 0, 1}));
    EXPECT_FALSE(highlight->m_AlphaBackgroundRoutine);
}

TEST_F(HighlightTest, DelayedChangesRunOnTheirOwnTimers) {
    auto star = MakeSprite("star");
    auto heart = MakeSprite("heart");
    Image* holeImage = highlight->m_MaskImage.Get();
    highlight->ChangeMask(star, 0.5f);                      // type at the call: simple
    highlight->ChangeMask(heart, ImageType::Sliced, 0.75f); // not cancelled by the first
    highlight->ChangeInteractionMode(MaskInteractionMode::FULL, 0.25f);
    // Set after the calls and before any timer ends. The first change must still bring back
    // Simple, the type in force when it was requested.
    holeImage->SetType(ImageType::Tiled);
    // The timers end one frame apart: the mode at 0.25 s, the star at 0.5 s, the heart at 0.75 s.
    // A shared timer would lose all but the last.
    Run(1);
    EXPECT_EQ(highlight->m_InvertedMask->m_InteractionMode, MaskInteractionMode::FULL);
    EXPECT_EQ(holeImage->sprite()->name, "circle");
    Run(1);
    EXPECT_EQ(holeImage->sprite(), star);
    EXPECT_EQ(holeImage->type(), ImageType::Simple);
    Run(1);
    EXPECT_EQ(holeImage->sprite(), heart);
    EXPECT_EQ(holeImage->type(), ImageType::Sliced);
}

TEST_F(HighlightTest, TouchFilterDecidesWhichTouchesReachTheInterfaceBelow) {
    // A button over the whole screen below the overlay, drawn before it.
    GameObject* below = ImageBox("Below", 0, 0, 1080, 1920, canvas);
    // First among its siblings, the button is drawn below the overlay, which therefore gets to
    // decide about a touch first.
    below->SetSiblingIndex(0);
    int clicks = 0;
    below->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
    const Vec2 inside{540, 960}, outside{100, 100};

    struct Case {
        MaskInteractionMode mode;
        bool insideReaches, outsideReaches;
    };
    // NORMAL blocks the hole and lets the rest through, INVERTED does the opposite; FULL lets both
    // through and NONE neither.
    const Case cases[] = {
        {MaskInteractionMode::NORMAL, false, true},
        {MaskInteractionMode::INVERTED, true, false},
        {MaskInteractionMode::FULL, true, true},
        {MaskInteractionMode::NONE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        highlight->ChangeInteractionMode(c.mode);
        clicks = 0;
        Tap(inside);
        EXPECT_EQ(clicks, c.insideReaches ? 1 : 0) << "inside the hole";
        clicks = 0;
        Tap(outside);
        EXPECT_EQ(clicks, c.outsideReaches ? 1 : 0) << "outside the hole";
    }

    highlight->Hide();
    // NONE has just been shown to block this very point, so the click that follows is owed to the
    // overlay being hidden.
    highlight->ChangeInteractionMode(MaskInteractionMode::NONE);
    clicks = 0;
    Tap(outside);
    EXPECT_EQ(clicks, 1) << "a hidden overlay takes nothing";
}

TEST_F(HighlightTest, BackgroundIsDrawnOutsideTheHoleAndStaysOverTheWholeCanvas) {
    EXPECT_EQ(Mask::StencilComparison(*background), StencilComp::NotEqual);
    EXPECT_EQ(background->sharedMaterial(), nullptr) << "only its own copy carries the comparison";

    highlight->Focus({200, 1500}, {120, 80});
    Run(1);
    const RectTransform& r = background->gameObject()->GetRectTransform();
    const Vec2 offset = hole->GetRectTransform().anchoredPosition;
    // The background moves by the opposite of the hole's offset, so the two cancel out. Without
    // this it would travel with the hole and uncover part of the canvas.
    EXPECT_EQ(r.anchoredPosition, (Vec2{-offset.x, -offset.y}));
    EXPECT_EQ(background->gameObject()->WorldRect(), (Rect{0, 0, 1080, 1920}));

    // A new material drops the copy; the comparison comes back before the next draw.
    background->SetMaterial(std::make_shared<Material>());
    Run(1);
    EXPECT_EQ(Mask::StencilComparison(*background), StencilComp::NotEqual);
}

class HighlightDemoTest : public HighlightTest {
  protected:
    // Places a target and a Demo that is to fit the hole to it, with every optional change
    // switched on. The fields can be set after AddComponent because the demo acts only when it
    // starts, on the next frame.
    Demo* MakeDemo(bool animate) {
        // Pivot at the corner, so that the element's centre (250, 375) differs from its position.
        GameObject* target = ImageBox("Target", 100, 300, 300, 150);
        target->GetComponent<Image>()->SetSprite(MakeSprite("rounded"));
        target->GetComponent<Image>()->SetType(ImageType::Sliced);
        Demo* demo = GameObject::Create("Demo")->AddComponent<Demo>();
        demo->m_Highlight = highlight;
        demo->m_ObjectToHighlight = target;
        demo->m_Animate = animate;
        demo->m_Duration = 0.5f;
        demo->m_Delay = 0.25f;
        demo->m_ChangeMask = demo->m_ChangeAlpha = demo->m_ChangeSize = demo->m_ChangeInteractionMode = true;
        demo->m_Alpha = 0.9f;
        demo->m_ChangeInteractionModeTo = MaskInteractionMode::INVERTED;
        return demo;
    }
    // The end state both demos must reach: the hole has the target's centre, size, sprite and
    // image type, and the background has the demo's alpha.
    void ExpectOnTarget() const {
        EXPECT_EQ(HolePosition(), (Vec2{250, 375}));
        EXPECT_EQ(HoleSize(), (Vec2{300, 150}));
        EXPECT_EQ(highlight->m_MaskImage->sprite()->name, "rounded");
        EXPECT_EQ(highlight->m_MaskImage->type(), ImageType::Sliced);
        EXPECT_FLOAT_EQ(Alpha(), 0.9f);
    }
};

TEST_F(HighlightDemoTest, AnimatedDemoFocusesTheTargetThenLogsAndChangesTheMode) {
    MakeDemo(true);
    LogCapture log;
    Run(1); // starts
    EXPECT_EQ(HolePosition(), (Vec2{540, 960}));
    // Delay and duration take 0.25 + 0.5 = 0.75 s; five frames give 1.25 s, enough for the finish
    // callback as well.
    Run(5);
    ExpectOnTarget();
    EXPECT_EQ(log.Infos(), std::vector<std::string>{"Animation Finished"});
    // The mode changes only with the end of the animation, together with the logged line.
    EXPECT_EQ(highlight->m_InvertedMask->m_InteractionMode, MaskInteractionMode::INVERTED);
}

TEST_F(HighlightDemoTest, DemoWithoutAnimationJumpsAndLeavesTheModeAlone) {
    MakeDemo(false);
    LogCapture log;
    Run(1);
    ExpectOnTarget();
    EXPECT_TRUE(log.Infos().empty());
    // m_ChangeInteractionMode is set here too, but the jump doesn't bring the finish that the log
    // line and the mode change depend on.
    EXPECT_EQ(highlight->m_InvertedMask->m_InteractionMode, MaskInteractionMode::NORMAL);
}

} // namespace
