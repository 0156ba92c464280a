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
#include "game/GameTestSupport.h"
#include "ui/ExtendedButton.h"

namespace menutest {

using gametest::TestLevel;

class MenuTestWorld : public ::testing::Test {
  protected:
    static constexpr float c_Dt = 0.1f;

    void SetUp() override {
        m_PreviousRoot = engine::Resources::AssetsRoot();
        m_StoreDir = std::filesystem::temp_directory_path() /
                     ("memodraw-menu-tests-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_StoreDir);
        gametest::ResetGameState();
        engine::Resources::SetAssetsRoot(std::filesystem::temp_directory_path() /
                                         "memodraw-menu-tests-no-assets");
        engine::Store::Open(m_StoreDir);
        TransferData::DeleteAll();
    }
    void TearDown() override {
        gametest::ResetGameState();
        engine::Store::Close();
        engine::Resources::SetAssetsRoot(m_PreviousRoot);
        std::filesystem::remove_all(m_StoreDir);
    }

    // The shipped shape of the catalogue in small: two onboarding levels, then regular ones.
    static std::vector<TestLevel> DefaultLevels() {
        return {{"sun", 1, 1, 1},
                {"cone", 2, 1, 2},
                {"fish", 3, 2, 1},
                {.name = "car", .id = 4, .columns = 3, .rows = 2, .prices = {0, 0, 1, 2, 3, 4}},
                {.name = "tree", .id = 5, .columns = 2, .rows = 2, .prices = {50, 51, 52, 53}}};
    }

    // The levels, the onboarding (level names) and the size of every thumbnail.
    void Catalogue(const std::vector<TestLevel>& levels = DefaultLevels(),
                   const std::vector<std::string>& onboarding = {"sun", "cone"}, float thumbnailW = 100,
                   float thumbnailH = 100) {
        m_Levels = levels;
        for (TestLevel& l : m_Levels) {
            l.thumbnailWidth = int(thumbnailW);
            l.thumbnailHeight = int(thumbnailH);
        }
        m_Config.matchIgnore = 0.1f;
        m_Config.mistakesIgnore = 0.05f;
        m_Config.onboarding = onboarding;
        AddResources();
    }

    // Resources are dropped with the world; a relaunch puts them back.
    void AddResources() {
        gametest::PutCatalogue(m_Levels, m_Config);
        gametest::AddMenuArt(m_Levels);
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
        for (const std::string& name : m_Config.onboarding)
            for (const TestLevel& l : m_Levels)
                if (l.name == name) CompleteLevel(l.id);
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
        gametest::ResetGameState();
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
    std::vector<TestLevel> m_Levels;
    gametest::TestConfig m_Config;
};

} // namespace menutest
