#pragma once
// A booted world with an empty scene on a tiny screen where one UI unit is one pixel, a renderer that clears
// to black, and helpers to build textures and elements and to compare frames with pictures drawn in
// characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/render/RasterFixtures.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"

namespace uirender_test {

using namespace engine;
using raster_test::Rgba;

class UiRenderFixture : public ::testing::Test {
  public:
    static constexpr int c_Size = 8;
    // Effects registered by every test, as a game would register its own.
    static constexpr const char* c_TiledEffect = "tiles";
    static constexpr const char* c_InkEffect = "ink";
    static constexpr const char* c_InkColourProperty = "_Ink";
    // Ink as a smooth shape, blurred two texels far, with a rim and grain.
    static constexpr const char* c_SmoothInkEffect = "smooth ink";
    static constexpr int c_SmoothInkRadius = 2;

    void SetUp() override { BootWorld(c_Size, c_Size); }
    void TearDown() override {
        UiRenderer::ClearEffects();
        World::Shutdown();
        Input::Reset();
        Time::Reset();
        Screen::SetSize(1080, 1920);
        CanvasScaler::SetReferenceResolution({1080, 1920});
    }

    // A screen of w x h pixels laid out for a reference of refW x refH units.
    void BootWorld(int w, int h, float refW = 0, float refH = 0) {
        World::Shutdown();
        Time::Reset();
        Input::Reset();
        Screen::SetSize(w, h);
        CanvasScaler::SetReferenceResolution({refW > 0 ? refW : float(w), refH > 0 ? refH : float(h)});
        SceneManager::RegisterScene(0, [] {});
        World::Boot(0);
        m_Renderer.SetBackground({0, 0, 0, 1});
        UiRenderer::ClearEffects();
        UiRenderer::RegisterEffect(c_TiledEffect, {EffectKind::Tiled, {}});
        UiRenderer::RegisterEffect(c_InkEffect, {EffectKind::OneColour, c_InkColourProperty});
        SmoothMaskStyle smooth;
        smooth.radius = c_SmoothInkRadius;
        smooth.rim = 0.3f;
        smooth.grain = 0.2f;
        UiRenderer::RegisterEffect(c_SmoothInkEffect, {EffectKind::SmoothMask, c_InkColourProperty, smooth});
    }

    // An object whose rectangle is (x, y, w, h) from its parent's bottom-left corner (the screen's at top
    // level).
    static GameObject* Box(const std::string& name, float x, float y, float w, float h,
                           GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        RectTransform& t = go->Rect();
        t.anchorMin = t.anchorMax = {0, 0};
        t.pivot = {0, 0};
        t.anchoredPosition = {x, y};
        t.sizeDelta = {w, h};
        return go;
    }
    static Image* ImageBox(const std::string& name, float x, float y, float w, float h, Color color,
                           GameObject* parent = nullptr) {
        Image* img = Box(name, x, y, w, h, parent)->AddComponent<Image>();
        img->SetColor(color);
        return img;
    }

    // A texture from rows given top row first, one character per pixel, through the palette.
    static std::shared_ptr<Texture> MakeTexture(const std::vector<std::string>& rowsTopDown) {
        const int w = int(rowsTopDown[0].size()), h = int(rowsTopDown.size());
        auto tex = std::make_shared<Texture>(w, h);
        std::vector<Color32> px(size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba c = Palette().at(rowsTopDown[size_t(h - 1 - y)][size_t(x)]);
                px[size_t(x + y * w)] = {c[0], c[1], c[2], c[3]};
            }
        tex->SetPixels32(px);
        tex->Apply();
        return tex;
    }
    static std::shared_ptr<Sprite> MakeSprite(const std::vector<std::string>& rowsTopDown, Vec4 border = {}) {
        auto s = Sprite::Create(MakeTexture(rowsTopDown));
        s->border = border;
        return s;
    }
    static std::shared_ptr<Material> MakeMaterial(const std::string& effect = Material::c_DefaultEffect) {
        return std::make_shared<Material>(effect);
    }

    // '.' black (the background), R G B W Y C M opaque colours, '_' transparent, 'r' half-transparent red.
    static const std::map<char, Rgba>& Palette() {
        static const std::map<char, Rgba> p = {
            {'.', {0, 0, 0, 255}},     {'R', {255, 0, 0, 255}},     {'G', {0, 255, 0, 255}},
            {'B', {0, 0, 255, 255}},   {'W', {255, 255, 255, 255}}, {'Y', {255, 255, 0, 255}},
            {'C', {0, 255, 255, 255}}, {'M', {255, 0, 255, 255}},   {'_', {0, 0, 0, 0}},
            {'r', {255, 0, 0, 128}},
        };
        return p;
    }

    const Raster& Render() {
        m_Renderer.Render(Screen::width(), Screen::height());
        return m_Renderer.GetRaster();
    }
    Rgba At(int x, int y) const { return raster_test::At(m_Renderer.GetRaster(), x, y); }

    // The frame against a picture (top row first, Palette characters).
    void ExpectFrame(const std::vector<std::string>& rowsTopDown) const {
        const Raster& r = m_Renderer.GetRaster();
        ASSERT_EQ(int(rowsTopDown.size()), r.Height());
        std::string got;
        for (int y = r.Height() - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < r.Width(); ++x) {
                char ch = '?';
                for (const auto& [k, v] : Palette())
                    if (v == raster_test::At(r, x, y)) ch = k;
                row += ch;
            }
            got += row + "\n";
        }
        std::string want;
        for (const std::string& row : rowsTopDown)
            want += row + "\n";
        EXPECT_EQ(got, want);
    }

    UiRenderer m_Renderer;
};

// With the shipped assets folder (the default font), whatever folder an earlier test left set.
class UiRenderWithAssets : public UiRenderFixture {
  protected:
    void SetUp() override {
        UiRenderFixture::SetUp();
        m_PreviousRoot = Resources::AssetsRoot();
        Resources::SetAssetsRoot(MEMODRAW_ASSETS_DIR);
    }
    void TearDown() override {
        Resources::SetAssetsRoot(m_PreviousRoot);
        UiRenderFixture::TearDown();
    }
    std::filesystem::path m_PreviousRoot;
};

constexpr Color c_Red{1, 0, 0, 1};
constexpr Color c_Green{0, 1, 0, 1};
constexpr Color c_Blue{0, 0, 1, 1};
constexpr Color c_White{1, 1, 1, 1};
constexpr Color c_Yellow{1, 1, 0, 1};

} // namespace uirender_test
