#pragma once
// The menu scene as the game builds it, over a catalogue held in memory: levels made from a small table,
// final-picture templates with a "Happy_End" trigger, thumbnails of a chosen size, and a store that lives in
// a temporary folder so that a test can relaunch and find the progress again.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "MenuSceneBuilder.h"
#include "data/AllLevelsData.h"
#include "data/GameConfig.h"
#include "data/LevelData.h"
#include "data/PieceData.h"
#include "data/PlayerData.h"
#include "data/TransferData.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Animator.h"
#include "engine/ui/AnimatorController.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "ui/ExtendedButton.h"

namespace menutest {

struct LevelSpec {
    std::string asset; // "level_x"; the picture is the part after "level_"
    int id;
    int columns, rows;
    std::vector<int> prices = {}; // stars to unlock per piece (row-major), default 0
};

class MenuTestWorld : public ::testing::Test {
  protected:
    static constexpr float c_Dt = 0.1f;

    void SetUp() override {
        m_PreviousRoot = engine::Resources::AssetsRoot();
        m_StoreDir = std::filesystem::temp_directory_path() /
                     ("memodraw-menu-tests-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_StoreDir);
        ResetWorld();
        engine::Resources::SetAssetsRoot(std::filesystem::temp_directory_path() /
                                         "memodraw-menu-tests-no-assets");
        engine::Store::Open(m_StoreDir);
        TransferData::DeleteAll();
    }
    void TearDown() override {
        ResetWorld();
        engine::Store::Close();
        engine::Resources::SetAssetsRoot(m_PreviousRoot);
        std::filesystem::remove_all(m_StoreDir);
    }

    static void ResetWorld() {
        engine::World::Shutdown();
        engine::EventSystem::Reset();
        engine::Time::Reset();
        engine::Input::Reset();
        engine::Resources::Clear();
        AllLevelsData::Reset();
        PlayerData::ResetSelection();
        engine::Screen::SetSize(1080, 1920);
    }

    // The shipped shape of the catalogue in small: two onboarding levels, then regular ones.
    static std::vector<LevelSpec> DefaultLevels() {
        return {{"level_sun", 1, 1, 1},
                {"level_cone", 2, 1, 2},
                {"level_fish", 3, 2, 1},
                {"level_car", 4, 3, 2, {0, 0, 1, 2, 3, 4}},
                {"level_tree", 5, 2, 2, {50, 51, 52, 53}}};
    }

    void Catalogue(const std::vector<LevelSpec>& levels = DefaultLevels(),
                   const std::vector<std::string>& onboarding = {"level_sun", "level_cone"},
                   float thumbnailW = 100, float thumbnailH = 100) {
        m_Levels = levels;
        m_Onboarding = onboarding;
        m_ThumbnailSize = {thumbnailW, thumbnailH};
        AddResources();
    }

    // Resources are dropped with the world; a relaunch puts them back.
    void AddResources() {
        nlohmann::json names = nlohmann::json::array();
        for (const LevelSpec& l : m_Levels) {
            const std::string picture = l.asset.substr(6);
            nlohmann::json pieces = nlohmann::json::array();
            for (int i = 0; i < l.columns * l.rows; ++i) {
                const int price = i < int(l.prices.size()) ? l.prices[size_t(i)] : 0;
                pieces.push_back({{"m_PieceIndex", {i / l.columns, i % l.columns}},
                                  {"m_StarsToUnlock", price},
                                  {"m_MemorizeTime", 3}});
                AddSprite(picture + "_" + std::to_string(i / l.columns) + "_" +
                              std::to_string(i % l.columns) + "_thumbnail",
                          m_ThumbnailSize.x, m_ThumbnailSize.y);
            }
            engine::Resources::AddData(l.asset, {{"m_ID", l.id},
                                                 {"m_ImageName", picture},
                                                 {"m_ImageSize", {l.columns, l.rows}},
                                                 {"m_ZoningData", "zoning_a"},
                                                 {"m_Pieces", pieces}});
            names.push_back(l.asset);
            RegisterFinalPicture(picture, 256.0f * float(l.columns), 256.0f * float(l.rows));
        }
        engine::Resources::AddData("zoning_a", {{"m_Patterns", {{{"m_PatternName", "waves"}}}}});
        engine::Resources::AddData("AllLevelsData", {{"m_AllLevels", names}});
        engine::Resources::AddData("GameConfig", {{"m_Threshold3Stars", 0.85f},
                                                  {"m_Threshold2Stars", 0.65f},
                                                  {"m_Threshold1Star", 0.4f},
                                                  {"m_MatchIgnorePercentage", 0.1f},
                                                  {"m_MistakesIgnorePercentage", 0.05f},
                                                  {"m_OnboardingLevels", m_Onboarding}});
        AddSprite("pattern_hidden", 64, 32);
    }

    static void AddSprite(const std::string& name, float w, float h) {
        auto texture = std::make_shared<engine::Texture>(int(w), int(h), name);
        engine::Resources::AddSprite(name, engine::Sprite::Create(texture, {0, 0, w, h}, name));
    }

    // A final picture of the given size whose animator enters "Happy" on the "Happy_End" trigger.
    static void RegisterFinalPicture(const std::string& name, float w, float h) {
        engine::Resources::RegisterTemplate(name, [w, h](engine::GameObject& root) {
            root.Rect().sizeDelta = {w, h};
            root.AddComponent<engine::Image>();
            auto controller = std::make_shared<engine::AnimatorController>();
            const int trigger = controller->AddParameter("Happy_End", engine::AnimatorParameterKind::Trigger);
            engine::AnimatorState idle;
            idle.name = "Idle";
            const int idleIndex = controller->AddState(idle);
            engine::AnimatorState happy;
            happy.name = "Happy";
            happy.duration = 100;
            // Like the shipped pictures, the happy end animates the picture's own scale around 1.
            engine::AnimationTrack bounce;
            bounce.property = engine::AnimatedProperty::Scale;
            bounce.keys = {{0, {1, 1, 0, 0}}, {100, {1, 1, 0, 0}}};
            happy.tracks.push_back(bounce);
            const int happyIndex = controller->AddState(happy);
            controller->SetDefaultState(idleIndex);
            engine::AnimatorTransition t;
            t.from = -1;
            t.to = happyIndex;
            t.condition = engine::AnimatorTransition::Condition::Trigger;
            t.parameter = trigger;
            controller->AddTransition(t);
            root.AddComponent<engine::Animator>()->SetController(controller);
        });
    }

    static LevelData* Level(int id) { return AllLevelsData::Instance()->GetLevelByID(id); }
    // Plays a piece with a match (0.9: 3 stars, 0.7: 2, 0.5: 1, 0.1: none).
    static void Play(int levelID, int row, int column, float match) {
        PlayerData::SetLevelMatch(levelID, {row, column}, match);
    }
    static void CompleteLevel(int levelID, float match = 0.9f) {
        for (const PieceData* p : Level(levelID)->Pieces())
            Play(levelID, p->PieceIndex().x, p->PieceIndex().y, match);
    }
    void FinishOnboarding() {
        for (const std::string& asset : m_Onboarding)
            for (const LevelSpec& l : m_Levels)
                if (l.asset == asset) CompleteLevel(l.id);
    }

    // Builds the menu scene (and a stand-in game scene) and runs the first frame.
    void Launch() {
        engine::SceneManager::RegisterScene(0, [] { MenuSceneBuilder::Build(); });
        engine::SceneManager::RegisterScene(1, [] { engine::GameObject::Create("GameSceneStandIn"); });
        engine::EventSystem::SetPointerIsMouse(false);
        engine::EventSystem::Install();
        engine::World::Boot(0);
        Frame();
    }
    // Quits (without leaving the menu scene) and launches again with the same store folder.
    void Relaunch() {
        ResetWorld();
        engine::Store::Close();
        engine::Store::Open(m_StoreDir);
        AddResources();
        Launch();
    }

    void Frame(float dt = c_Dt) { engine::World::Frame(dt, m_Pointer); }
    void Frames(int n, float dt = c_Dt) {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }
    void Wait(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += c_Dt)
            Frame();
    }

    static engine::GameObject* Find(const std::string& name) { return engine::GameObject::Find(name); }
    static bool Active(const std::string& name) {
        engine::GameObject* o = Find(name);
        return o && o->ActiveInHierarchy();
    }
    // Presses and releases the pointer on the centre of the active object with that name.
    void Tap(const std::string& name) {
        engine::GameObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        const engine::Vec2 centre = o->WorldRect().center();
        m_Pointer = {true, centre};
        Frame();
        m_Pointer = {false, centre};
        Frame();
    }
    // Presses at the first point, holds at each next one for a frame, releases at the last.
    void Drag(const std::vector<engine::Vec2>& points) {
        for (const engine::Vec2& p : points) {
            m_Pointer = {true, p};
            Frame();
        }
        m_Pointer = {false, points.back()};
        Frame();
    }
    // A tap on a control that loads a scene or crosses pages: the shared cooldown asks for time before it.
    void TapAfterCooldown(const std::string& name) {
        const float last = TransferData::GetFloat(ExtendedButton::SHARED_COOLDOWN_TIME_KEY, 0.5f);
        while (engine::Time::time() < last + ExtendedButton::c_SharedCooldownTime + 0.05f)
            Frame();
        Tap(name);
    }

    engine::PointerState m_Pointer;
    std::filesystem::path m_StoreDir;
    std::filesystem::path m_PreviousRoot;
    std::vector<LevelSpec> m_Levels;
    std::vector<std::string> m_Onboarding;
    engine::Vec2 m_ThumbnailSize{100, 100};
};

} // namespace menutest
