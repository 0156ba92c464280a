// The damaged redraw against a full redraw: a small scene of magnified, masked, faded, tiled and text
// elements is changed step by step at random (rotations too), and after each step the two frames must be the
// same bytes.
#include <random>

#include "engine/render/UiRendererFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Text.h"

namespace uirender_test {
namespace {

class DamagedRedraw : public UiRenderFixture {
  protected:
    void SetUp() override {
        BootWorld(c_W, c_H);
        m_Full.SetFullRedraw(true);
        m_Full.SetBackground({0, 0, 0, 1});
    }

    // Both renderers draw the frame; the damaged one must match byte for byte.
    void ExpectSameFrame(const std::string& step) {
        m_Renderer.Render(c_W, c_H);
        m_Full.Render(c_W, c_H);
        const Raster& a = m_Renderer.GetRaster();
        const Raster& b = m_Full.GetRaster();
        for (int y = 0; y < c_H; ++y)
            for (int x = 0; x < c_W; ++x)
                if (raster_test::At(a, x, y) != raster_test::At(b, x, y)) {
                    ADD_FAILURE() << "after " << step << ": first difference at " << x << "," << y;
                    return;
                }
    }

    static constexpr int c_W = 96, c_H = 64;
    UiRenderer m_Full;
};

TEST_F(DamagedRedraw, RandomChangesDrawWhatAFullRedrawDraws) {
    std::mt19937 rng(20261224);
    const auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    // Sprites magnified with the bilinear filter, one with holes (a shaped mask), one opaque.
    const std::vector<std::shared_ptr<Sprite>> sprites = {
        MakeSprite({"RGBW", "YCMR", "rrGG", "BWYC"}), MakeSprite({"_RR_", "RWWR", "RWWR", "_RR_"}),
        MakeSprite({"GGGGGGGG", "G______G", "GGGGGGGG"}), nullptr};
    auto paint = std::make_shared<Texture>(16, 16); // a drawing layer written in small parts
    auto layer = std::make_shared<Material>(c_InkEffect);
    auto tiled = std::make_shared<Material>(c_TiledEffect);

    GameObject* root = Box("root", 0, 0, c_W, c_H);
    root->AddComponent<CanvasGroup>();
    std::vector<GameObject*> objects{root};
    std::vector<Image*> images;
    for (int i = 0; i < 6; ++i) {
        Image* img = ImageBox("img" + std::to_string(i), uniform(0, 70), uniform(0, 40), uniform(6, 40),
                              uniform(6, 30), {uniform(0, 1), uniform(0, 1), uniform(0, 1), 1},
                              objects[size_t(pick(int(objects.size())))]);
        img->SetSprite(sprites[size_t(i % 3)]);
        objects.push_back(img->gameObject());
        images.push_back(img);
    }
    images[1]->gameObject()->AddComponent<Mask>(); // a shaped mask with the others' children under it
    images[2]->SetType(ImageType::Sliced);
    images[3]->SetMaterial(tiled);
    Image* drawing = ImageBox("drawing", 10, 8, 48, 48, c_White, root);
    drawing->SetMaterial(layer);
    drawing->material()->SetTexture("_MainTex", paint);
    objects.push_back(drawing->gameObject());
    // The same paint as smooth ink, magnified more: a written texel reaches as far as the blur.
    Image* smooth = ImageBox("smooth", 30, 4, 60, 56, c_White, root);
    smooth->SetMaterial(std::make_shared<Material>(c_SmoothInkEffect));
    smooth->material()->SetTexture("_MainTex", paint);
    smooth->material()->SetVector(c_InkColourProperty, {0.3f, 0.2f, 0.7f, 1});
    objects.push_back(smooth->gameObject());
    GameObject* view = Box("view", 50, 10, 40, 30, root); // a scroll view: content moved under a mask
    view->AddComponent<Image>()->SetColor({0.2f, 0.2f, 0.3f, 1});
    view->AddComponent<Mask>();
    Image* content = ImageBox("content", 0, 0, 80, 30, c_White, view);
    content->SetSprite(sprites[0]);
    Text* label = Box("label", 4, 40, 60, 20, root)->AddComponent<Text>();
    label->fontSize = 12;
    label->SetText("Hi");
    objects.push_back(label->gameObject());
    ExpectSameFrame("building");

    const char* const c_Steps[] = {"move",     "fade",   "reparent", "deactivate", "re-sprite",
                                   "re-text",  "scroll", "reorder",  "paint",      "colour",
                                   "material", "rotate", "resize"};
    const int stepCount = int(std::size(c_Steps));
    for (int step = 0; step < 400; ++step) {
        const int kind = pick(stepCount);
        GameObject* o = objects[size_t(1 + pick(int(objects.size()) - 1))];
        Image* img = images[size_t(pick(int(images.size())))];
        switch (kind) {
        case 0:
            o->Rect().anchoredPosition = {uniform(-10, 80), uniform(-10, 50)};
            break;
        case 1:
            root->GetComponent<CanvasGroup>()->SetAlpha(uniform(0, 1) < 0.2f ? 0.0f : uniform(0.3f, 1));
            break;
        case 2: {
            GameObject* parent = objects[size_t(pick(int(objects.size())))];
            o->SetParent(parent == o ? root : parent); // a cycle is refused
            break;
        }
        case 3:
            o->SetActive(!o->ActiveSelf());
            break;
        case 4:
            img->SetSprite(sprites[size_t(pick(int(sprites.size())))]);
            break;
        case 5:
            label->SetText(pick(2) ? "Hello there" : std::to_string(step));
            break;
        case 6:
            content->gameObject()->Rect().anchoredPosition = {uniform(-40, 0), 0};
            break;
        case 7:
            o->SetSiblingIndex(pick(4));
            break;
        case 8: {
            const int x = pick(15), y = pick(15);
            paint->MutablePixels()[size_t(x + y * 16)] = {255, uint8_t(pick(256)), 0, 255};
            paint->MarkChanged({x, y, x + 1, y + 1});
            paint->Apply();
            break;
        }
        case 9:
            img->SetColor({uniform(0, 1), uniform(0, 1), uniform(0, 1), uniform(0.2f, 1)});
            break;
        case 10:
            images[3]->material()->SetVector("_Offset", {uniform(0, 1), uniform(0, 1), 0, 0});
            img->material()->SetFloat("_Alpha", uniform(0.2f, 1));
            break;
        case 11: // about the element's own pivot, turning its subtree with it (masks and text included)
            o->Rect().pivot = {uniform(0, 1), uniform(0, 1)};
            o->Rect().localRotation = pick(4) == 0 ? 0.0f : uniform(-200, 200);
            break;
        default:
            o->Rect().sizeDelta = {uniform(4, 50), uniform(4, 40)};
            o->Rect().localScale = {uniform(0.5f, 1.5f), uniform(0.5f, 1.5f)};
            break;
        }
        ExpectSameFrame(std::string(c_Steps[kind]) + " at step " + std::to_string(step));
        if (HasFailure()) return;
    }
}

TEST_F(DamagedRedraw, AFrameWithoutChangesDrawsNothingAndAStrokeRedrawsOnlyAroundIt) {
    auto paint = std::make_shared<Texture>(32, 32);
    Image* drawing = ImageBox("drawing", 0, 0, 64, 64, c_White); // magnified x2
    drawing->SetMaterial(std::make_shared<Material>(c_InkEffect));
    drawing->material()->SetTexture("_MainTex", paint);
    ExpectSameFrame("building");
    EXPECT_EQ(m_Renderer.PixelsDrawn(), c_W * c_H); // the first frame is drawn whole

    ExpectSameFrame("nothing");
    EXPECT_TRUE(m_Renderer.DamageRects().empty());
    EXPECT_EQ(m_Renderer.PixelsDrawn(), 0);

    paint->MutablePixels()[10 + 10 * 32] = {255, 0, 0, 255};
    paint->MarkChanged({10, 10, 11, 11});
    ExpectSameFrame("one texel");
    ASSERT_EQ(m_Renderer.DamageRects().size(), 1u);
    const IntRect r = m_Renderer.DamageRects()[0];
    EXPECT_LE(r.x0, 20);
    EXPECT_GE(r.x1, 22);
    EXPECT_LE(r.Area(), 10 * 10); // the texel's two pixels and the filter's reach, not the layer
}

TEST_F(DamagedRedraw, ParticlesFarFromAStrokeDamageOnlyWhereEachOneIs) {
    auto paint = std::make_shared<Texture>(32, 32);
    Image* drawing = ImageBox("drawing", 0, 0, 64, 64, c_White); // magnified x2
    drawing->SetMaterial(std::make_shared<Material>(c_InkEffect));
    drawing->material()->SetTexture("_MainTex", paint);
    drawing->material()->SetVector(c_InkColourProperty, {0.2f, 0.1f, 0.6f, 1});
    ParticleSettings settings;
    settings.rate = 0;
    settings.speed = {40, 40};
    settings.direction = 0; // to the right
    settings.spread = 0;
    settings.size = {3, 3};
    settings.lifetime = {10, 10};
    settings.colors = {c_Red};
    settings.playOnAwake = false;
    // Two emitters in opposite corners: one particle system's particles are far apart too.
    auto* ps = Box("trail", 0, 0, 0, 0)->AddComponent<ParticleSystem>();
    ps->SetSettings(settings);
    for (const Vec2 at : {Vec2{70, 56}, Vec2{4, 4}}) {
        ps->gameObject()->Rect().anchoredPosition = at;
        ps->Emit(1);
    }
    ASSERT_EQ(ps->ParticleCount(), 2);
    ExpectSameFrame("building");

    paint->MutablePixels()[10 + 20 * 32] = {255, 255, 255, 255};
    paint->MarkChanged({10, 20, 11, 21});
    ps->Simulate(0.05f); // two pixels to the right
    ExpectSameFrame("a texel and moving particles");
    const std::vector<IntRect>& rects = m_Renderer.DamageRects();
    ASSERT_EQ(rects.size(), 3u) << "the stroke and each particle apart";
    for (const IntRect& r : rects)
        EXPECT_LE(r.Area(), 10 * 10);
}

TEST_F(DamagedRedraw, AMovingOpaquePanelRedrawsOnlyAlongItsEdges) {
    Image* below = ImageBox("below", 20, 20, 10, 10, {0, 1, 0, 1});
    Image* panel = ImageBox("panel", 4, 2, 72, 60, {0.9f, 0.8f, 0.7f, 1}); // a plain opaque rectangle
    ImageBox("above", 30, 30, 12, 12, {1, 0, 0, 0.5f});                    // stays where it is
    ExpectSameFrame("building");

    panel->gameObject()->Rect().anchoredPosition = {6, 2};
    below->SetColor({0, 0, 1, 1}); // hidden under the panel before and after
    ExpectSameFrame("the panel two pixels to the right");
    EXPECT_LT(m_Renderer.PixelsDrawn(), 72 * 60 / 4) << "its edges and what changed under it, not all of it";

    panel->SetColor({0.2f, 0.3f, 0.4f, 1}); // another colour: all of it
    ExpectSameFrame("another colour");
    EXPECT_GE(m_Renderer.PixelsDrawn(), 72 * 60);
}

TEST_F(DamagedRedraw, SmoothInkRedrawsAroundAStrokeAsFarAsItsBlurAndThenRestsAgain) {
    auto paint = std::make_shared<Texture>(32, 32);
    Image* drawing = ImageBox("drawing", 0, 0, 64, 64, c_White); // magnified x2
    drawing->SetMaterial(std::make_shared<Material>(c_SmoothInkEffect));
    drawing->material()->SetTexture("_MainTex", paint);
    ExpectSameFrame("building");
    ExpectSameFrame("nothing");
    EXPECT_TRUE(m_Renderer.DamageRects().empty());

    for (int y = 10; y < 14; ++y)
        for (int x = 10; x < 14; ++x)
            paint->MutablePixels()[size_t(x + y * 32)] = {0, 0, 255, 255};
    paint->MarkChanged({10, 10, 14, 14});
    paint->Apply();
    ExpectSameFrame("a stamp");
    ASSERT_EQ(m_Renderer.DamageRects().size(), 1u);
    const IntRect r = m_Renderer.DamageRects()[0];
    const int reach = c_SmoothInkRadius * 2; // texels of blur, in pixels
    EXPECT_LE(r.x0, 20 - reach);
    EXPECT_GE(r.x1, 28 + reach);
    EXPECT_LE(r.Area(), 24 * 24); // the stamp, the blur and the filter's reach, not the layer
    EXPECT_NE(At(24, 24), (Rgba{0, 0, 0, 255}));

    // The field the renderer wrote for the stamp is not a change still to draw.
    const long long renders = m_Renderer.Renders();
    ExpectSameFrame("nothing after the stamp");
    EXPECT_EQ(m_Renderer.Renders(), renders);
    EXPECT_TRUE(m_Renderer.DamageRects().empty());
}

TEST_F(DamagedRedraw, AFrontEndIsHandedTheFrameAndOnlyWhatChangedInIt) {
    Image* box = ImageBox("box", 10, 10, 8, 8, c_White);
    // No frame step drew (no render hook here): the front end's call draws, the first time all of it.
    const std::vector<IntRect>& first = m_Renderer.FrameForPresent(c_W, c_H);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Area(), c_W * c_H);
    EXPECT_TRUE(m_Renderer.FrameForPresent(c_W, c_H).empty()); // nothing changed: nothing to hand over

    box->SetColor({1, 0, 0, 1});
    const std::vector<IntRect> changed = m_Renderer.FrameForPresent(c_W, c_H);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].Area(), 8 * 8);
    EXPECT_EQ(raster_test::At(m_Renderer.GetRaster(), 12, 12), (Rgba{255, 0, 0, 255}));
}

} // namespace
} // namespace uirender_test
