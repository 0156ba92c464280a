#pragma once
// A fresh engine world for the service tests: empty menu and game scenes, an in-memory store, a catalogue
// held in memory, the analytics stand-in writing into a temporary folder, and every SDK back to its stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/AllLevelsData.h"
#include "data/PlayerData.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "game/GameTestSupport.h"
#include "services/analytics/AnalyticsSdk.h"
#include "services/analytics/LocalAnalyticsSdk.h"
#include "services/review/LocalReviewClient.h"
#include "services/review/ReviewClient.h"
#include "services/social/SocialSdk.h"
#include "utils/AnalyticsHelper.h"

namespace servicestest {

class ServicesWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        gametest::ResetGameState();
        engine::Store::OpenInMemory();
        m_Dir = std::filesystem::temp_directory_path() /
                ("memodraw-services-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Dir);
        services::LocalAnalyticsSdk::SetDataDir(m_Dir);
        RegisterScenes();
    }

    // Scene 0 (menu) and 1 (game): a marker object and m_SceneContents. World::Shutdown forgets them.
    void RegisterScenes() {
        engine::SceneManager::RegisterScene(0, [this] { Build(0); });
        engine::SceneManager::RegisterScene(1, [this] { Build(1); });
    }

    void TearDown() override {
        gametest::ResetGameState();
        engine::Store::Close();
        services::LocalAnalyticsSdk::SetDataDir({});
        std::filesystem::remove_all(m_Dir);
    }

    // What each scene's builder adds besides its marker object.
    std::function<void(int scene)> m_SceneContents;

    void Boot(int scene) {
        engine::World::Boot(scene);
        engine::EventSystem::Install();
    }
    static void Frames(int n = 1, engine::PointerState pointer = {}) {
        for (int i = 0; i < n; ++i)
            engine::World::Frame(1.f / 60.f, pointer);
    }
    static void LoadScene(int scene) {
        engine::SceneManager::LoadScene(scene);
        Frames(); // takes effect at the end of the frame
    }
    // A press and a release in the middle of the named object.
    static void Click(const std::string& name) {
        engine::GameObject* obj = engine::GameObject::Find(name);
        ASSERT_NE(obj, nullptr) << name;
        engine::Vec2 at = obj->WorldRect().center();
        Frames(1, {true, at});
        Frames(1, {false, at});
    }

    // The analytics stand-in's file, one line each.
    std::vector<std::string> AnalyticsLines() const {
        std::vector<std::string> lines;
        std::ifstream in(m_Dir / services::LocalAnalyticsSdk::c_FileName);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // A catalogue of these levels in this order, without onboarding.
    static void Catalogue(const std::vector<gametest::TestLevel>& levels) { gametest::PutCatalogue(levels); }
    static PieceData* Piece(int level, int index) {
        return AllLevelsData::Instance()->AllLevels().at(size_t(level))->Pieces().at(size_t(index));
    }

    std::filesystem::path m_Dir;

  private:
    void Build(int scene) {
        engine::GameObject::Create(scene == 0 ? "MenuScene" : "GameScene");
        if (m_SceneContents) m_SceneContents(scene);
    }
};

} // namespace servicestest
