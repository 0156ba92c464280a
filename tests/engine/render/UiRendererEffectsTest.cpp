// The UI renderer's material effects, the stencil pair, drawing layers, particles and live textures.
#include <optional>

#include "engine/render/UiRendererFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ParticleSystem.h"

using namespace uirender_test;

class UiRenderMaterial : public UiRenderFixture {};
class UiRenderStencil : public UiRenderFixture {};
class UiRenderParticles : public UiRenderFixture {};

namespace {

const Rgba c_BlackPx{0, 0, 0, 255};
const Rgba c_RedPx{255, 0, 0, 255};
const Rgba c_GreenPx{0, 255, 0, 255};

// A material that draws its element only outside the masks above it (the highlight overlay's background).
std::shared_ptr<Material> OutsideMasks() {
    auto m = std::make_shared<Material>();
    m->SetInt(Mask::c_StencilCompProperty, int(StencilComp::NotEqual));
    return m;
}

// A mask at (x, y, w, h) whose graphic is not shown.
Mask* Hole(float x, float y, float w, float h, GameObject* parent = nullptr,
           std::shared_ptr<Sprite> shape = nullptr, ImageType type = ImageType::Simple) {
    Image* img = UiRenderFixture::ImageBox("hole", x, y, w, h, c_White, parent);
    img->SetSprite(std::move(shape));
    img->SetType(type);
    Mask* m = img->gameObject()->AddComponent<Mask>();
    m->showMaskGraphic = false;
    return m;
}

} // namespace

TEST_F(UiRenderMaterial, MainTexReplacesTheSprite) {
    Image* img = ImageBox("background", 0, 0, 2, 2, c_White);
    img->SetSprite(MakeSprite({"RR", "RR"}));
    img->material()->SetTexture(Effects::c_MainTexProperty, MakeTexture({"GB", "GB"}));
    Image* bare = ImageBox("no sprite", 4, 0, 2, 1, c_White); // only the material's texture
    bare->material()->SetTexture(Effects::c_MainTexProperty, MakeTexture({"YC"}));
    Render();
    EXPECT_EQ(At(0, 0), c_GreenPx);
    EXPECT_EQ(At(1, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(4, 0), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(At(5, 0), (Rgba{0, 255, 255, 255}));
}

TEST_F(UiRenderMaterial, TiledCoverOffsetsJoinTilesIntoOnePattern) {
    // Four 2 x 1 tiles in two rows under one 4 x 2 pattern, each shifted by its place in the grid the way the
    // level cards do it: (tile width / pattern width * column, -(tile height / pattern height * row)).
    BootWorld(4, 2);
    auto pattern = MakeSprite({
        "RGBW",
        "CMY.",
    });
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            Image* cover = ImageBox("cover", float(col * 2), float(1 - row), 2, 1, c_White);
            cover->SetSprite(pattern);
            auto m = MakeMaterial(c_TiledEffect);
            m->SetVector(Effects::c_OffsetProperty,
                         {2.0f / 4.0f * float(col), -(1.0f / 2.0f * float(row)), 0, 0});
            cover->SetMaterial(m);
        }
    }
    Render();
    // Seamless: one tiling of the pattern from the top row's bottom-left corner.
    ExpectFrame({
        "CMY.",
        "RGBW",
    });
}

TEST_F(UiRenderMaterial, TiledCoverIgnoresTheImageType) {
    BootWorld(4, 2);
    Image* cover = ImageBox("cover", 0, 0, 4, 2, c_White);
    cover->SetSprite(MakeSprite({"RG", "BW"}));
    cover->SetType(ImageType::Simple);
    cover->SetMaterial(MakeMaterial(c_TiledEffect));
    cover->material()->SetVector(Effects::c_OffsetProperty, {0.5f, 0.5f, 0, 0}); // one texel each way
    Render();
    ExpectFrame({
        "WBWB",
        "GRGR",
    });
}

TEST_F(UiRenderMaterial, UncoverGoesFromCoveredToGone) {
    ImageBox("picture", 0, 0, 8, 8, c_Green);
    Image* cover = ImageBox("cover", 0, 0, 8, 8, c_Red);
    Material* m = cover->material();
    // The dissolve goes by the name the game gives it: a float of any other name is no dissolve.
    m->SetFloat("_Uncover", 1.0f);
    Render();
    EXPECT_EQ(raster_test::CountNot(m_Renderer.GetRaster(), c_RedPx), 0);

    UiRenderer::SetUncoverProperty("_Uncover");
    m->SetFloat("_Uncover", 0.0f);
    Render();
    EXPECT_EQ(raster_test::CountNot(m_Renderer.GetRaster(), c_RedPx), 0);

    m->SetFloat("_Uncover", 0.5f);
    Render();
    const int notRed = raster_test::CountNot(m_Renderer.GetRaster(), c_RedPx);
    EXPECT_GT(notRed, 0);
    EXPECT_LT(notRed, 64);

    m->SetFloat("_Uncover", 1.0f);
    Render();
    EXPECT_EQ(raster_test::CountNot(m_Renderer.GetRaster(), c_GreenPx), 0);
}

TEST_F(UiRenderMaterial, AlphaMultipliesTheElementAndTheGroupFade) {
    Image* alone = ImageBox("alone", 0, 0, 4, 8, c_White);
    alone->material()->SetFloat(Effects::c_AlphaProperty, 0.5f);
    GameObject* group = Box("group", 4, 0, 4, 8);
    group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Image* faded = ImageBox("faded", 0, 0, 4, 8, c_White, group);
    faded->material()->SetFloat(Effects::c_AlphaProperty, 0.5f);
    Image* gone = ImageBox("gone", 0, 0, 1, 1, c_Red);
    gone->material()->SetFloat(Effects::c_AlphaProperty, 0.0f);
    Render();
    EXPECT_NEAR(At(1, 1)[0], 128, 1);
    EXPECT_NEAR(At(5, 1)[0], 64, 1);
    EXPECT_NEAR(At(0, 0)[1], 128, 1); // the red one under it is not drawn at all
}

TEST_F(UiRenderStencil, PairDrawsTheOverlayEverywhereButTheHole) {
    Mask* hole = Hole(2, 2, 3, 3);
    // The overlay's background: under the hole in the hierarchy, spanning the screen, drawn outside the hole.
    Image* overlay = ImageBox("background", -2, -2, 8, 8, c_Red, hole->gameObject());
    overlay->SetMaterial(OutsideMasks());
    ImageBox("inside", -2, -2, 8, 8, c_Green, hole->gameObject()); // an ordinary child: only inside the hole
    Render();
    ExpectFrame({
        "RRRRRRRR",
        "RRRRRRRR",
        "RRRRRRRR",
        "RRGGGRRR",
        "RRGGGRRR",
        "RRGGGRRR",
        "RRRRRRRR",
        "RRRRRRRR",
    });

    // After the mask's children its shape is gone again: a later element outside all masks is drawn
    // everywhere.
    Image* later = ImageBox("later", 0, 0, 8, 8, c_Blue);
    later->SetMaterial(OutsideMasks());
    Render();
    EXPECT_EQ(raster_test::CountNot(m_Renderer.GetRaster(), {0, 0, 255, 255}), 0);
    const Raster& r = m_Renderer.GetRaster();
    for (int i = 0; i < r.Width() * r.Height(); ++i)
        ASSERT_EQ(r.StencilPlane()[i], 0) << i;
}

TEST_F(UiRenderStencil, FollowsTheMaskSpritesShape) {
    Mask* hole = Hole(2, 2, 4, 4, nullptr,
                      MakeSprite({
                          "_WW_",
                          "WWWW",
                          "WWWW",
                          "_WW_",
                      }));
    hole->showMaskGraphic = true;
    hole->GetComponent<Image>()->SetColor(c_Blue);
    ImageBox("background", -2, -2, 8, 8, c_Red, hole->gameObject())->SetMaterial(OutsideMasks());
    ImageBox("inside", 0, 1, 4, 1, c_Green, hole->gameObject());
    Render();
    ExpectFrame({
        "RRRRRRRR",
        "RRRRRRRR",
        "RRRBBRRR",
        "RRBBBBRR",
        "RRGGGGRR",
        "RRRBBRRR",
        "RRRRRRRR",
        "RRRRRRRR",
    });
}

TEST_F(UiRenderStencil, SlicedHoleKeepsItsCornersOut) {
    Mask* hole = Hole(1, 2, 6, 4, nullptr,
                      MakeSprite(
                          {
                              "_W_",
                              "WWW",
                              "_W_",
                          },
                          {1, 1, 1, 1}),
                      ImageType::Sliced);
    ImageBox("background", -1, -2, 8, 8, c_Red, hole->gameObject())->SetMaterial(OutsideMasks());
    Render();
    ExpectFrame({
        "RRRRRRRR",
        "RRRRRRRR",
        "RR....RR",
        "R......R",
        "R......R",
        "RR....RR",
        "RRRRRRRR",
        "RRRRRRRR",
    });
}

TEST_F(UiRenderStencil, NestedMasksDrawInsideBoth) {
    Mask* outer = Hole(0, 0, 6, 6);
    Mask* inner = Hole(3, 3, 5, 5, outer->gameObject()); // reaches past the outer mask
    ImageBox("background", -3, -3, 8, 8, c_Red, inner->gameObject())->SetMaterial(OutsideMasks());
    ImageBox("inside", -3, -3, 8, 8, c_Green, inner->gameObject());
    ImageBox("inside outer", 0, 0, 1, 8, c_Blue, outer->gameObject()); // after the inner mask is gone
    Render();
    ExpectFrame({
        "RRRRRRRR",
        "RRRRRRRR",
        "BRRGGGRR",
        "BRRGGGRR",
        "BRRGGGRR",
        "BRRRRRRR",
        "BRRRRRRR",
        "BRRRRRRR",
    });
}

TEST_F(UiRenderMaterial, DrawingLayerShowsThePaintedAreaInOneColour) {
    ImageBox("cover", 0, 0, 8, 8, c_Green)->SetSprite(MakeSprite({"GG", "GG"}));
    // The layer's texture holds the grade colours where the player painted.
    auto layerTex = std::make_shared<Texture>(8, 8);
    std::vector<Color32> px(64);
    px[1 + 1 * 8] = {0, 0, 255, 255}; // inside the shape
    px[2 + 1 * 8] = {255, 0, 0, 255}; // outside it
    layerTex->SetPixels32(px);
    layerTex->Apply();
    Image* layer = ImageBox("layer", 0, 0, 8, 8, c_White);
    layer->SetSprite(Sprite::Create(layerTex));
    layer->SetMaterial(MakeMaterial(c_InkEffect));
    layer->material()->SetVector(c_InkColourProperty, {1, 1, 1, 1});
    Render();
    EXPECT_EQ(At(1, 1), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(At(2, 1), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(raster_test::CountNot(m_Renderer.GetRaster(), c_GreenPx), 2);

    // Painting between frames shows at once: the renderer reads the texture's pixels when it draws.
    layerTex->MutablePixels()[3 + 3 * 8] = {0, 0, 255, 255};
    layerTex->MarkChanged({3, 3, 4, 4});
    layerTex->Apply();
    Render();
    EXPECT_EQ(At(3, 3), (Rgba{255, 255, 255, 255}));

    // Without a paint colour the element's colour is the ink.
    auto plain = MakeMaterial(c_InkEffect);
    layer->SetMaterial(plain);
    layer->SetColor(c_Yellow);
    Render();
    EXPECT_EQ(At(2, 1), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(At(0, 0), c_GreenPx);

    // The check layer: a plain material shows the texture's own grade colours.
    layer->SetMaterial(nullptr);
    layer->SetColor(c_White);
    Render();
    EXPECT_EQ(At(1, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(2, 1), c_RedPx);
    EXPECT_EQ(At(0, 0), c_GreenPx);
}

TEST_F(UiRenderMaterial, EffectsDrawAsTheirRegisteredDefinitionSays) {
    // The engine knows no effect by name: what a material's effect does is what was registered for it.
    auto layerTex = std::make_shared<Texture>(2, 1);
    layerTex->SetPixels32({{0, 0, 255, 255}, {0, 0, 0, 0}});
    layerTex->Apply();
    Image* layer = ImageBox("layer", 0, 0, 2, 1, c_White);
    layer->SetSprite(Sprite::Create(layerTex));
    const Rgba blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    struct Case {
        const char* what;
        const char* effect;
        std::optional<EffectDefinition> registered; // registered just before drawing; none: left as it is
        bool clearFirst;
        Rgba expected;
    };
    const Case cases[] = {
        {"registered one colour", c_InkEffect, std::nullopt, false, white},
        {"a name nobody registered", "drawing_layer", std::nullopt, false, blue},
        {"registered again as own colours", c_InkEffect, EffectDefinition{}, false, blue},
        {"back to one colour", c_InkEffect, EffectDefinition{EffectKind::OneColour, c_InkColourProperty},
         false, white},
        {"all forgotten", c_InkEffect, std::nullopt, true, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.clearFirst) UiRenderer::ClearEffects();
        if (c.registered) UiRenderer::RegisterEffect(c.effect, *c.registered);
        layer->SetMaterial(MakeMaterial(c.effect));
        layer->material()->SetVector(c_InkColourProperty, {1, 1, 1, 1});
        Render();
        EXPECT_EQ(At(0, 0), c.expected);
        EXPECT_EQ(At(1, 0), (Rgba{0, 0, 0, 255})); // unpainted: nothing drawn
    }
}

TEST_F(UiRenderMaterial, TextureChangesReachTheNextFrame) {
    // An opaque texture may be drawn as a plain copy; once it has a transparent pixel it must be blended.
    auto tex = MakeTexture({"RR", "RR"});
    ImageBox("picture", 0, 0, 2, 2, c_White)->SetSprite(Sprite::Create(tex));
    Render();
    EXPECT_EQ(At(0, 0), c_RedPx);
    std::vector<Color32> px = tex->GetPixels32();
    px[0] = {0, 255, 0, 0};
    px[1] = {0, 255, 0, 255};
    tex->SetPixels32(px);
    tex->Apply();
    Render();
    EXPECT_EQ(At(0, 0), c_BlackPx);
    EXPECT_EQ(At(1, 0), c_GreenPx);
    EXPECT_EQ(At(0, 1), c_RedPx);
}

TEST_F(UiRenderParticles, AreSquaresAtTheirPositionsTintedAndFaded) {
    GameObject* group = Box("group", 0, 0, 8, 8);
    GameObject* emitter = Box("emitter", 3, 3, 0, 0, group);
    ParticleSettings settings;
    settings.rate = 0;
    settings.speed = {0, 0};
    settings.size = {2, 2};
    settings.lifetime = {10, 10};
    settings.colors = {c_Red};
    settings.playOnAwake = false;
    auto* ps = emitter->AddComponent<ParticleSystem>();
    ps->SetSettings(settings);
    ps->Emit(1);
    ASSERT_EQ(ps->ParticleCount(), 1);
    Render();
    EXPECT_EQ(raster_test::CountNot(m_Renderer.GetRaster(), c_BlackPx), 4);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            EXPECT_EQ(At(x, y), c_RedPx) << x << "," << y;

    group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Render();
    EXPECT_NEAR(At(2, 2)[0], 128, 1);
    EXPECT_EQ(At(2, 2)[1], 0);
}
