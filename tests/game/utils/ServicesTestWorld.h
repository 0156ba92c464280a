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
        engine::World::Shutdown();
        engine::Time::Reset();
        engine::Resources::Clear();
        AllLevelsData::Reset();
        AnalyticsHelper::Reset();
        engine::Store::OpenInMemory();
        PlayerData::ResetSelection();
        engine::Screen::SetSize(1080, 1920);
        m_Dir = std::filesystem::temp_directory_path() /
                ("memodraw-services-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Dir);
        services::LocalAnalyticsSdk::SetDataDir(m_Dir);
        services::AnalyticsSdk::SetInstance(nullptr);
        services::SocialSdk::SetInstance(nullptr);
        services::ReviewClient::SetFactory({});
        services::LocalReviewClient::Reset();
        RegisterScenes();
    }

    // Scene 0 (menu) and 1 (game): a marker object and m_SceneContents. World::Shutdown forgets them.
    void RegisterScenes() {
        engine::SceneManager::RegisterScene(0, [this] { Build(0); });
        engine::SceneManager::RegisterScene(1, [this] { Build(1); });
    }

    void TearDown() override {
        engine::World::Shutdown();
        AnalyticsHelper::Reset();
        AllLevelsData::Reset();
        engine::Resources::Clear();
        engine::Store::Close();
        services::LocalAnalyticsSdk::SetDataDir({});
        services::LocalReviewClient::Reset();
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

    // A catalogue of levels (name, ID, columns, rows) in this order.
    struct LevelSpec {
        std::string name;
        int id, columns, rows;
        std::vector<int> reviewPieces = {}; // array indices marked for a review
    };
    static void Catalogue(const std::vector<LevelSpec>& levels) {
        nlohmann::json names = nlohmann::json::array();
        engine::Resources::AddData("zoning_a", {{"m_Patterns", {{{"m_PatternName", "waves"}}}}});
        for (const auto& l : levels) {
            nlohmann::json pieces = nlohmann::json::array();
            for (int i = 0; i < l.columns * l.rows; ++i) {
                bool review =
                    std::find(l.reviewPieces.begin(), l.reviewPieces.end(), i) != l.reviewPieces.end();
                pieces.push_back(
                    {{"m_PieceIndex", {i / l.columns, i % l.columns}}, {"m_RequestReview", review}});
            }
            engine::Resources::AddData(l.name, {{"m_ID", l.id},
                                                {"m_ImageName", l.name},
                                                {"m_ImageSize", {l.columns, l.rows}},
                                                {"m_ZoningData", "zoning_a"},
                                                {"m_Pieces", pieces}});
            names.push_back(l.name);
        }
        engine::Resources::AddData("AllLevelsData", {{"m_AllLevels", names}});
        engine::Resources::AddData("GameConfig", {{"m_Threshold3Stars", 0.85f},
                                                  {"m_Threshold2Stars", 0.65f},
                                                  {"m_Threshold1Star", 0.4f},
                                                  {"m_OnboardingLevels", nlohmann::json::array()}});
    }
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
