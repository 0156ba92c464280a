#pragma once
// A small game scene built in code for the drawing tests and the drawing benchmark: a UI canvas holding the
// canvas element (DrawableImage or DrawableImageSmaller) with one to three layers, a control image, a check
// layer with its CheckImage, and, where a component reads it, the round controller with a level and a piece.
//
// Screen 1080 x 1920, so one UI unit is one screen pixel. The canvas element is the layer size plus a band of
// c_Band units above and below the picture; Screen(x, y) gives the screen position of pixel (x, y)'s centre
// for either mapping.
#include <functional>
#include <memory>
#include <vector>

#include "core/CheckImage.h"
#include "core/DrawableImage.h"
#include "core/DrawableImageChecker.h"
#include "core/DrawableImageSmaller.h"
#include "core/GameController.h"
#include "core/ScratchLimit.h"
#include "data/GameConfig.h"
#include "data/LevelData.h"
#include "data/PieceData.h"
#include "data/ZoningData.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/GameTestSupport.h"

namespace drawing_test {

using engine::Color32;
using engine::Vec2;

struct DrawingSceneSetup {
    int width = 32, height = 32;
    int layers = 1;
    bool smaller = false;       // DrawableImageSmaller instead of DrawableImage
    bool check = true;          // a CheckImage, attached to the canvas
    bool controlPicture = true; // the control element shows its picture from the start
    bool resetCanvasOnPlay = true;
    // Alpha of control pixel (x, y); by default the left half is the shape.
    std::function<uint8_t(int x, int y)> controlAlpha;
    // Initial texture pixels of a layer; empty entries keep the texture transparent.
    std::vector<std::vector<Color32>> layerPixels;
    float matchIgnore = 0.0f, mistakesIgnore = 0.0f;

    // The round controller with a level of `patterns` patterns and a piece with this ink limit.
    bool controller = false;
    int patterns = 3;
    float scratchLimit = 0.0f;
    bool scratchLimitComponent = false;
    // A DrawableImageChecker with this share (negative: none).
    float paintedEnoughShare = -1.0f;
};

class DrawingScene {
  public:
    static constexpr float c_Band = 10.0f;
    static constexpr float c_SmallerOrigin = 100.0f; // the smaller element's bottom-left corner
    static constexpr float c_SmallerScale = 2.0f;    // UI units per pixel of the smaller element's picture

    explicit DrawingScene(const DrawingSceneSetup& setup) : m_Setup(setup) {
        gametest::ResetGameState();
        engine::Resources::AddData("GameConfig", {{"m_Threshold3Stars", 0.9},
                                                  {"m_Threshold2Stars", 0.6},
                                                  {"m_Threshold1Star", 0.3},
                                                  {"m_MatchIgnorePercentage", setup.matchIgnore},
                                                  {"m_MistakesIgnorePercentage", setup.mistakesIgnore},
                                                  {"m_OnboardingLevels", nlohmann::json::array()}});
        for (int i = 0; i < setup.patterns; ++i)
            m_Zoning.m_Patterns.emplace_back("p" + std::to_string(i));
        m_Level.m_ZoningData = &m_Zoning;
        m_Piece.m_ScratchLimit = setup.scratchLimit;
        m_Piece.m_LevelData = &m_Level;

        engine::SceneManager::RegisterScene(1, [this] { Build(); });
        engine::World::Boot(1);
    }

    ~DrawingScene() { gametest::ResetGameState(); }

    // One frame with the pointer as given.
    void Frame(bool held, Vec2 screen, float dt = c_Dt) {
        m_Pointer = {held, screen};
        engine::World::Frame(dt, m_Pointer);
    }
    void Idle(float dt = c_Dt) { Frame(false, m_Pointer.position, dt); }
    void Hold(int x, int y) { Frame(true, Screen(float(x) + 0.5f, float(y) + 0.5f)); }
    void Release() { Frame(false, m_Pointer.position); }
    // Frames until the check is ready (at most `limit`); returns the frames run.
    int RunUntilReady(int limit = 100) {
        int frames = 0;
        while (check && !check->IsReady() && frames < limit) {
            Idle();
            ++frames;
        }
        return frames;
    }

    // Screen position of pixel coordinates (px, py) of the layers.
    Vec2 Screen(float px, float py) const {
        if (m_Setup.smaller)
            return {c_SmallerOrigin + px * c_SmallerScale, c_SmallerOrigin + py * c_SmallerScale};
        return {px, py + c_Band};
    }

    int Index(int x, int y) const { return x + y * m_Setup.width; }
    ImageToDraw& Layer(int i) { return canvas->m_ImagesToDraw[size_t(i)]; }
    const std::vector<Color32>& LayerTexturePixels(int i) const { return layerTextures[size_t(i)]->Pixels(); }

    static std::vector<Color32> Filled(int w, int h, Color32 c) {
        return std::vector<Color32>(size_t(w) * h, c);
    }

    static constexpr float c_Dt = 0.25f;

    DrawableImage* canvas = nullptr;
    CheckImage* check = nullptr;
    GameController* controller = nullptr;
    ScratchLimit* scratchLimit = nullptr;
    DrawableImageChecker* paintedEnough = nullptr;
    engine::Image* controlImage = nullptr;
    engine::Image* checkLayerImage = nullptr;
    engine::Image* inkBar = nullptr;
    engine::GameObject* inkDisplay = nullptr;
    std::vector<std::shared_ptr<engine::Texture>> layerTextures;
    std::shared_ptr<engine::Texture> controlTexture, checkTexture;
    std::shared_ptr<engine::Sprite> controlSprite;
    ZoningData m_Zoning;
    LevelData m_Level;
    PieceData m_Piece;

  private:
    static engine::GameObject* Element(const std::string& name, engine::GameObject* parent, Vec2 corner,
                                       Vec2 size) {
        engine::GameObject* o = engine::GameObject::Create(name, parent);
        engine::RectTransform& r = o->Rect();
        r.anchorMin = r.anchorMax = {0, 0};
        r.pivot = {0, 0};
        r.anchoredPosition = corner;
        r.sizeDelta = size;
        return o;
    }

    std::shared_ptr<engine::Sprite> Picture(const std::string& name, std::shared_ptr<engine::Texture>& keep) {
        keep = std::make_shared<engine::Texture>(m_Setup.width, m_Setup.height, name);
        return engine::Sprite::Create(keep, {}, name);
    }

    void Build() {
        const DrawingSceneSetup& s = m_Setup;
        const float w = float(s.width), h = float(s.height);
        if (s.controller) {
            engine::GameObject* o = engine::GameObject::Create("GameController");
            controller = o->AddComponent<GameController>();
            controller->SetLevelData(&m_Level);
            controller->SetPieceData(&m_Piece);
        }
        engine::GameObject* root = engine::GameObject::Create("Canvas");
        root->AddComponent<engine::Canvas>();
        root->Rect().anchorMin = {0, 0};
        root->Rect().anchorMax = {1, 1};
        root->Rect().sizeDelta = {0, 0};

        // Control picture and check layer.
        engine::GameObject* control = Element("Control", root, {0, c_Band}, {w, h});
        controlImage = control->AddComponent<engine::Image>();
        controlSprite = Picture("control", controlTexture);
        std::vector<Color32> controlPixels(size_t(s.width) * s.height);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const uint8_t a = s.controlAlpha ? s.controlAlpha(x, y) : uint8_t(x < s.width / 2 ? 255 : 0);
                controlPixels[size_t(x + y * s.width)] = {0, 0, 0, a};
            }
        controlTexture->SetPixels32(controlPixels);
        controlTexture->Apply();
        if (s.controlPicture) controlImage->SetSprite(controlSprite);

        engine::GameObject* checkLayer = Element("CheckLayer", root, {0, c_Band}, {w, h});
        checkLayerImage = checkLayer->AddComponent<engine::Image>();
        checkLayerImage->SetSprite(Picture("check", checkTexture));

        // The canvas element and its layers.
        engine::GameObject* element = s.smaller ? Element("Canvas", root, {c_SmallerOrigin, c_SmallerOrigin},
                                                          {w * c_SmallerScale, h * c_SmallerScale})
                                                : Element("Canvas", root, {0, 0}, {w, h + 2 * c_Band});
        if (s.smaller) {
            // The smaller canvas's pivot is its centre.
            engine::RectTransform& r = element->Rect();
            r.pivot = {0.5f, 0.5f};
            r.anchoredPosition = {c_SmallerOrigin + w * c_SmallerScale / 2,
                                  c_SmallerOrigin + h * c_SmallerScale / 2};
        }
        element->AddComponent<engine::Image>();
        canvas = s.smaller ? element->AddComponent<DrawableImageSmaller>()
                           : element->AddComponent<DrawableImage>();
        canvas->Reset_Canvas_On_Play = s.resetCanvasOnPlay;
        for (int i = 0; i < s.layers; ++i) {
            engine::GameObject* o = Element("Layer" + std::to_string(i), root, {0, c_Band}, {w, h});
            auto* image = o->AddComponent<engine::Image>();
            std::shared_ptr<engine::Texture> texture;
            image->SetSprite(Picture("layer" + std::to_string(i), texture));
            if (size_t(i) < s.layerPixels.size() && !s.layerPixels[size_t(i)].empty()) {
                texture->SetPixels32(s.layerPixels[size_t(i)]);
                texture->Apply();
            }
            layerTextures.push_back(texture);
            canvas->m_ImagesToDraw.emplace_back(engine::Ref<engine::Image>(image));
        }

        if (s.check) {
            engine::GameObject* o = engine::GameObject::Create("Check", root);
            check = o->AddComponent<CheckImage>();
            check->m_DrawableImage = canvas;
            check->m_Control = controlImage;
            check->m_CheckImage = checkLayerImage;
            canvas->m_CheckImage = check;
        }
        if (controller) {
            controller->m_DrawBehaviour = canvas;
            controller->m_ImageChecker = check;
        }
        if (s.scratchLimitComponent) {
            inkDisplay = engine::GameObject::Create("Ink", root);
            engine::GameObject* bar = engine::GameObject::Create("InkBar", inkDisplay);
            inkBar = bar->AddComponent<engine::Image>();
            scratchLimit = engine::GameObject::Create("ScratchLimit", root)->AddComponent<ScratchLimit>();
            scratchLimit->m_ScratchFill = inkBar;
            scratchLimit->m_ScratchUI = inkDisplay;
            scratchLimit->m_DrawableImage = canvas;
            scratchLimit->m_CheckImage = check;
        }
        if (s.paintedEnoughShare >= 0) {
            paintedEnough =
                engine::GameObject::Create("PaintedEnough", root)->AddComponent<DrawableImageChecker>();
            paintedEnough->m_DrawableImageToCheck = canvas;
            paintedEnough->m_PaintedPixelsPercentage = s.paintedEnoughShare;
        }
    }

    DrawingSceneSetup m_Setup;
    engine::PointerState m_Pointer;
};

} // namespace drawing_test
