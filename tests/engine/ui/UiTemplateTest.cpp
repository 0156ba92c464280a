/*
 * Checks that templates built from JSON files, from code and from particle files turn into working
 * objects, and that each copy stands alone. Resources builds a template once per test here,
 * Instantiate copies it, and the tests follow references, listeners, layout and animation to see
 * that they lead to parts of the same copy and not to the template or a sibling. The fixture gives
 * each test a fresh assets folder, which must be filled before the matching load call. The last
 * test needs none of this: it feeds the JSON number readers with values at and beyond the limits
 * of int and float.
 */
#include <climits>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "UiFixture.h"
#include "engine/Log.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiJson.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

// One card that touches many component types. Links are written as object names: the button names
// Face, and both toggles name Toggles, their own parent. The Bogus child is wrong on purpose, with
// an unknown type and a text where fillAmount needs a number, and the rest of the card must load
// all the same. Changing sizes, padding or keys here changes the numbers expected in the
// round-trip test.
const char* c_CardJson = R"({
  "name": "card",
  "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [400, 600] },
  "components": [
    { "type": "Image", "sprite": "dot", "color": [1, 0.5, 0.25, 1], "imageType": "sliced",
      "material": { "effect": "uncover", "floats": { "_Uncover": 0.25 }, "vectors": { "_Offset": [1, 2] },
                    "ints": { "_StencilComp": 6 } } },
    { "type": "Button", "targetGraphic": "Face" },
    { "type": "CanvasGroup", "alpha": 0.5 },
    { "type": "Animator",
      "parameters": [ { "name": "Happy_End", "kind": "trigger" } ],
      "states": [ { "name": "Idle" },
                  { "name": "Happy", "duration": 1,
                    "tracks": [ { "path": "Face", "property": "scale", "keys": [ [0, 1, 1], [1, 3, 3] ] } ] } ],
      "transitions": [ { "from": "*", "to": "Happy", "trigger": "Happy_End" } ] }
  ],
  "children": [
    { "name": "Face", "rect": { "size": [50, 50] },
      "components": [ { "type": "Image", "raycastTarget": false, "fillMethod": "radial", "fillAmount": 0.3 } ] },
    { "name": "Grid", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [300, 300] },
      "components": [ { "type": "GridLayoutGroup", "cellSize": [100, 100], "constraintCount": 2,
                        "padding": [10, 0, 20, 0] } ],
      "children": [ { "name": "T0" }, { "name": "T1" }, { "name": "T2" } ] },
    { "name": "Label", "components": [ { "type": "Text", "text": "7/18", "size": 50, "align": "left" } ] },
    { "name": "Toggles", "components": [ { "type": "ToggleGroup" } ],
      "children": [ { "name": "A", "components": [ { "type": "Image" }, { "type": "Toggle", "group": "Toggles", "isOn": true } ] },
                    { "name": "B", "components": [ { "type": "Image" }, { "type": "Toggle", "group": "Toggles" } ] } ] },
    { "name": "Hole", "active": false, "components": [ { "type": "Image" }, { "type": "Mask", "showMaskGraphic": false } ] },
    { "name": "Sparks", "components": [ { "type": "ParticleSystem", "rate": 10, "loop": false,
                                           "children": [ { "name": "Inner", "rate": 5 } ] } ] },
    { "name": "Bogus", "components": [ { "type": "NoSuchType" }, { "type": "Image", "fillAmount": "lots" } ] }
  ]
})";

class UiTemplateTest : public UiFixture {
  protected:
    fs::path dir;
    void SetUp() override {
        UiFixture::SetUp();
        // The process id keeps test processes that run side by side out of each other's folders;
        // remove_all then clears what an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("memodraw-ui-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "templates");
        fs::create_directories(dir / "particles");
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before a test can load it.
        std::ofstream(dir / "templates" / "card.json") << c_CardJson;
        Resources::SetAssetsRoot(dir);
        auto tex = std::make_shared<Texture>(8, 8, "dot");
        // The JSON refers to this sprite by name, so it has to be registered before a template
        // that uses it is loaded.
        Resources::AddSprite("dot", Sprite::Create(tex, {}, "dot"));
    }
    void TearDown() override {
        UiFixture::TearDown();
        Resources::Clear();
        fs::remove_all(dir);
    }
};

TEST_F(UiTemplateTest, JsonTemplateRoundTripAndCopiesPointAtTheirOwnParts) {
    // Must exist before LoadTemplate, because the message about the unknown type is written while
    // the template is built.
    LogCapture log;
    GameObject* tpl = Resources::LoadTemplate("card");
    ASSERT_NE(tpl, nullptr);
    EXPECT_TRUE(tpl->IsTemplate());
    EXPECT_TRUE(log.Contains("Resources: unknown component type NoSuchType"))
        << "an unknown type is named in the log and left out";

    GameObject* parent = Box("Parent", 0, 0, 1080, 1920);
    GameObject* one = Instantiate(tpl, parent);
    GameObject* two = Instantiate(tpl, parent);

    // Values as written.
    auto* img = one->GetComponent<Image>();
    ASSERT_NE(img, nullptr);
    ASSERT_NE(img->sprite(), nullptr);
    EXPECT_EQ(img->sprite()->name, "dot");
    EXPECT_EQ(img->color(), (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(img->type(), ImageType::Sliced);
    ASSERT_NE(img->sharedMaterial(), nullptr);
    EXPECT_EQ(img->sharedMaterial()->Effect(), "uncover");
    EXPECT_FLOAT_EQ(img->sharedMaterial()->GetFloat("_Uncover"), 0.25f);
    // The file gives two numbers for the vector; the missing ones are filled with 0.
    EXPECT_EQ(img->sharedMaterial()->GetVector("_Offset"), (Vec4{1, 2, 0, 0}));
    EXPECT_EQ(Mask::StencilComparison(*img), StencilComp::NotEqual);
    auto* face = one->FindChild("Face")->GetComponent<Image>();
    EXPECT_FALSE(face->raycastTarget);
    EXPECT_EQ(face->fillMethod, FillMethod::Radial360);
    EXPECT_FLOAT_EQ(face->FillAmount(), 0.3f);
    // Face has no CanvasGroup itself; the 0.5 comes from the one on the card's root above it.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*face->gameObject()), 0.5f);
    auto* label = one->FindChild("Label")->GetComponent<Text>();
    EXPECT_EQ(label->text(), "7/18");
    EXPECT_EQ(label->fontSize, 50);
    EXPECT_EQ(label->alignment, TextAlignment::Left);
    EXPECT_FALSE(one->FindChild("Hole")->ActiveSelf());
    EXPECT_FALSE(one->FindChild("Hole")->GetComponent<Mask>()->showMaskGraphic);
    EXPECT_FLOAT_EQ(one->FindChild("Bogus")->GetComponent<Image>()->FillAmount(), 1.0f)
        << "mistyped: default";

    // References resolve inside each copy.
    auto* button = one->GetComponent<Button>();
    // The file says only "Face", a name that both copies contain, so each button has to end up
    // with the Image below its own root.
    EXPECT_EQ(button->targetGraphic.Get(), face);
    EXPECT_EQ(two->GetComponent<Button>()->targetGraphic.Get(),
              two->FindChild("Face")->GetComponent<Image>());
    // FindChild also looks below the direct children: A and B lie under Toggles.
    auto* ta = one->FindChild("A")->GetComponent<Toggle>();
    auto* tb = one->FindChild("B")->GetComponent<Toggle>();
    EXPECT_EQ(ta->group(), one->FindChild("Toggles")->GetComponent<ToggleGroup>());
    // Runs the first frame for both copies, which also does the layout that the grid check below
    // relies on.
    Frame(false, {});
    tb->SetIsOn(true);
    EXPECT_FALSE(ta->isOn());
    // Turning on B in the first copy switched off A there; A in the second copy would be off too
    // if both copies shared one group.
    EXPECT_TRUE(two->FindChild("A")->GetComponent<Toggle>()->isOn()) << "the other copy's group is its own";

    // The copy's grid lays out in the layout step like any grid.
    GameObject* t1 = one->FindChild("T1");
    // T1 is the second cell of the top row. Its x is the left padding of 10 plus one cell of 100;
    // its y, counted from the bottom, is 300 - 20 - 100 = 180, with 20 as the top padding.
    EXPECT_FLOAT_EQ(t1->WorldRect().x, 110);
    EXPECT_FLOAT_EQ(t1->WorldRect().y, 180);

    // The animation of one copy moves that copy's face only.
    one->GetComponent<Animator>()->SetTrigger("Happy_End");
    Frame(false, {}, 0.5f);
    Frame(false, {}, 0.5f);
    // The track runs from scale 1 at 0 s to 3 at 1 s, so 2 is its value at 0.5 s: of the two
    // frames, only one frame's worth of time shows in the track.
    EXPECT_FLOAT_EQ(face->gameObject()->GetRectTransform().localScale.x, 2.0f);
    EXPECT_FLOAT_EQ(two->FindChild("Face")->GetRectTransform().localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(tpl->FindChild("Face")->GetRectTransform().localScale.x, 1.0f);

    // Child particle systems come along as child objects.
    GameObject* sparks = one->FindChild("Sparks");
    ASSERT_NE(sparks->FindChild("Inner"), nullptr);
    EXPECT_NE(sparks->FindChild("Inner")->GetComponent<ParticleSystem>(), nullptr);
    EXPECT_FALSE(sparks->GetComponent<ParticleSystem>()->Settings().loop);

    // A name that finds nothing gives nothing.
    EXPECT_EQ(Resources::LoadTemplate("missing"), nullptr);
}

// A component of the game's own, bound to a button in a template made in code.
class ClickCounter : public ComponentT<ClickCounter> {
  public:
    int count = 0;
    void Count() { ++count; }
};

TEST_F(UiTemplateTest, CodeTemplateRemapsReferencesAndBoundListeners) {
    // The function receives an empty root and adds to it; parts must exist before they can be
    // linked, so the icon and the counter are made ahead of the button.
    Resources::RegisterTemplate("coded", [](GameObject& root) {
        RectTransform& t = root.Rect();
        // With anchors and pivot at the lower left corner and a size of 200 by 200, the tap at
        // (100, 100) lands in the middle.
        t.anchorMin = t.anchorMax = t.pivot = {0, 0};
        t.sizeDelta = {200, 200};
        root.AddComponent<Image>();
        GameObject* icon = GameObject::Create("Icon", &root);
        auto* iconImage = icon->AddComponent<Image>();
        auto* counter = root.AddComponent<ClickCounter>();
        auto* button = root.AddComponent<Button>();
        button->targetGraphic = iconImage;
        // A persistent listener keeps its target and method name, which lets Instantiate point it
        // at the counter of the copy. A plain function given to Add has no such target and stays
        // behind with the template.
        button->onClick.AddPersistentListener(counter, &ClickCounter::Count, "Count");
        button->onClick.Add([] { FAIL() << "run-time listeners of the template are not copied"; });
        GameObject* content = GameObject::Create("Content", &root);
        auto* scroll = root.AddComponent<ScrollRect>();
        scroll->content = content;
    });
    GameObject* tpl = Resources::LoadTemplate("coded");
    ASSERT_NE(tpl, nullptr);
    GameObject* copy = Instantiate(tpl);
    auto* button = copy->GetComponent<Button>();
    EXPECT_EQ(button->targetGraphic.Get(), copy->FindChild("Icon")->GetComponent<Image>());
    EXPECT_EQ(copy->GetComponent<ScrollRect>()->content.Get(), copy->FindChild("Content"));
    // Has to be exactly one before index 0 is read below.
    ASSERT_EQ(button->onClick.PersistentListenerCount(), 1);
    EXPECT_EQ(button->onClick.PersistentTarget(0), copy->GetComponent<ClickCounter>());
    EXPECT_EQ(button->onClick.PersistentMethodName(0), "Count");

    // One tap proves two things: the bound method runs on the copy's counter, and the failing
    // listener above was not carried over.
    Tap({100, 100});
    EXPECT_EQ(copy->GetComponent<ClickCounter>()->count, 1);
    EXPECT_EQ(tpl->GetComponent<ClickCounter>()->count, 0);
}

TEST_F(UiTemplateTest, ParticleFileBecomesATemplateWithChildSystems) {
    std::ofstream(dir / "particles" / "FX_brush_waves.json") << R"({
      "sprite": "dot", "loop": true, "rate": 60, "maxParticles": 200, "lifetime": [0.3, 0.7],
      "speed": [40, 160], "size": [10, 26], "sizeEnd": 0.2, "gravity": [0, -300], "spread": 360,
      "colors": [ [1, 0.5, 0.2, 1], [1, 0.9, 0.3, 1] ], "fadeOut": true,
      "children": [ { "rate": 20, "lifetime": 1 } ] })";
    GameObject* tpl = Resources::LoadParticles("FX_brush_waves");
    ASSERT_NE(tpl, nullptr);
    auto* ps = tpl->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->Settings().maxParticles, 200);
    EXPECT_EQ(ps->Settings().colors.size(), 2u);
    EXPECT_EQ(ps->Settings().lifetime, (Vec2{0.3f, 0.7f}));
    EXPECT_TRUE(ps->Settings().fadeOut);
    ASSERT_NE(ps->sprite(), nullptr);
    ASSERT_EQ(tpl->ChildCount(), 1);
    // The child has no name in the file, so it is reached by index. Its lifetime is a single
    // number, which becomes a range with equal ends: 1 gives (1, 1).
    EXPECT_EQ(tpl->Child(0)->GetComponent<ParticleSystem>()->Settings().lifetime, (Vec2{1, 1}));

    GameObject* fx = Instantiate(tpl);
    auto* copy = fx->GetComponent<ParticleSystem>();
    // Stopping first makes the check on the child meaningful: the whole tree is silent, so the
    // child can only be emitting again because of Play() on the parent. No frame has run, so no
    // particles are left over either.
    copy->Stop();
    EXPECT_FALSE(copy->IsAlive());
    copy->Play();
    EXPECT_TRUE(fx->Child(0)->GetComponent<ParticleSystem>()->IsEmitting())
        << "children play with their parent";
}

TEST(UiJsonNumbers, NumbersATypeCannotHoldGiveTheDefaultAndOneErrorLine) {
    // Fractions are cut toward zero before the range is judged, so 2.9 gives 2 and 2147483647.5
    // still fits as INT_MAX. The default of -7 differs from each valid result in the table, and
    // also from the -1 that the largest unsigned 64-bit value would give if it were simply cast.
    const struct {
        const char* value;
        int asInt; // with a default of -7
        bool intError;
    } ints[] = {
        {"5", 5, false},
        {"2.9", 2, false},
        {"-2147483648", INT_MIN, false},
        {"2147483647", INT_MAX, false},
        {"2147483647.5", INT_MAX, false},
        {"2147483648", -7, true},
        {"-2147483649", -7, true},
        {"99999999999", -7, true},
        {"18446744073709551615", -7, true},
        {"1e300", -7, true},
        {"-1e300", -7, true},
        {"\"7\"", -7, false}, // not a number: no line
        {"true", -7, false},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.value);
        LogCapture log;
        const auto j = nlohmann::json::parse(std::string(R"({"n": )") + c.value + "}");
        EXPECT_EQ(uijson::Int(j, "n", -7), c.asInt);
        // An assertion that ends the test on failure, because the first error line is read next.
        ASSERT_EQ(log.Errors().size(), c.intError ? 1u : 0u);
        if (c.intError) {
            EXPECT_NE(log.Errors()[0].find("\"n\""), std::string::npos) << log.Errors()[0];
        }
    }
    // A float ends near 3.4e38, so 3e38 passes while -1e39 and 1e300 do not. A value too small for
    // a float is accepted as 0, unlike one too large.
    const struct {
        const char* value;
        float asFloat; // with a default of -7
        bool floatError;
    } floats[] = {
        {"0.5", 0.5f, false}, {"3e38", 3e38f, false},  {"1e300", -7, true},
        {"-1e39", -7, true},  {"1e-300", 0.0f, false}, // too small to tell from 0: that is no fault
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(c.value);
        LogCapture log;
        // The same value is placed once as a plain member and once in an array, so both readers
        // face it.
        const auto j =
            nlohmann::json::parse(std::string(R"({"f": )") + c.value + ", \"v\": [" + c.value + "]}");
        EXPECT_EQ(uijson::Float(j, "f", -7), c.asFloat);
        float v[1] = {-7};
        // The result is how many numbers were stored. A number out of range gives 0 and leaves
        // v[0] at -7, the value it held before.
        EXPECT_EQ(uijson::Numbers(j["v"], v, 1), c.floatError ? 0 : 1);
        EXPECT_EQ(v[0], c.asFloat);
        // Two lines for one bad value, as each of the two readers reports it.
        EXPECT_EQ(log.Errors().size(), c.floatError ? 2u : 0u);
    }
}

} // namespace
} // namespace uitest
