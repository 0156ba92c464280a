#pragma once
// Whole rounds in the game scene as the game builds it (GameSceneBuilder), on a small catalogue held in
// memory, with an in-memory store, the analytics stand-in writing into a temporary folder, and a fake frame
// step of 1/16 s (exact in binary, so times add up without drift).
//
// The test catalogue's pictures are 128 x 128 pixels whose shape is the left half (x < 64): 8192 shape
// pixels. On the 1080 x 1920 screen the picture spans the width and is centred vertically, so pixel (x, y)
// has its centre at screen (x + 0.5, y + 0.5) * 1080 / 128 + (0, 420).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "GameSceneBuilder.h"
#include "GameSetup.h"
#include "core/CheckImage.h"
#include "core/DrawableImage.h"
#include "core/GameController.h"
#include "data/AllLevelsData.h"
#include "data/GameConfig.h"
#include "data/LevelData.h"
#include "data/PieceData.h"
#include "data/PlayerData.h"
#include "data/TransferData.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "game/GameTestSupport.h"
#include "services/analytics/AnalyticsSdk.h"
#include "services/analytics/LocalAnalyticsSdk.h"
#include "services/review/LocalReviewClient.h"
#include "services/review/ReviewClient.h"
#include "services/social/SocialSdk.h"
#include "ui/EndScreen.h"
#include "utils/AnalyticsHelper.h"
#include "utils/ServiceStartup.h"

namespace roundtest {

using gametest::Picture;
using gametest::TestConfig;
using gametest::TestLevel;

class RoundFixture : public ::testing::Test {
  protected:
    static constexpr float c_Dt = 1.0f / 16.0f;
    static constexpr int c_Picture = 128;

    void SetUp() override {
        gametest::ResetGameState();
        // Tests that run several rounds call SetUp again: the root to give back is the one from before the first.
        if (!m_PreviousRoot) m_PreviousRoot = engine::Resources::AssetsRoot();
        // Nothing from the shipped content: every resource a round needs is put into memory.
        engine::Resources::SetAssetsRoot(std::filesystem::temp_directory_path() / "memodraw-round-no-assets");
        engine::Store::OpenInMemory();
        engine::Random::Seed(7);
        m_Dir = std::filesystem::temp_directory_path() /
                ("memodraw-round-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Dir);
        services::LocalAnalyticsSdk::SetDataDir(m_Dir);
    }

    void TearDown() override {
        gametest::ResetGameState();
        if (m_PreviousRoot) engine::Resources::SetAssetsRoot(*m_PreviousRoot);
        engine::Store::Close();
        services::LocalAnalyticsSdk::SetDataDir({});
        std::filesystem::remove_all(m_Dir);
    }

    // ------------------------------------------------------------------------------------------ content

    // Puts the levels and the configuration into memory, in catalogue order, with the pictures of a round.
    static void Catalogue(const std::vector<TestLevel>& levels, const TestConfig& config = {}) {
        gametest::PutCatalogue(levels, config);
        gametest::AddRoundPictures(levels, c_Picture);
    }

    static LevelData* Level(int id) { return AllLevelsData::Instance()->GetLevelByID(id); }
    static PieceData* Piece(int id, int row, int column) { return Level(id)->GetPiece(row, column); }
    // Stores a best match for a piece, as an earlier round would have.
    static void Played(int id, int row, int column, float match) {
        PlayerData::SetLevelMatch(id, {row, column}, match);
    }

    // ------------------------------------------------------------------------------------------ running

    // Starts the game scene with this selection (a level ID below 0: none), as the runner does.
    void Boot(int level, int row = 0, int column = 0) {
        GameLaunchOptions options;
        options.level = level;
        options.pieceRow = row;
        options.pieceColumn = column;
        options.hasPiece = true;
        RegisterGame(options);
        RegisterServiceStartup();
        engine::World::Boot(GameSceneBuilder::c_BuildIndex);
        engine::EventSystem::Install();
    }

    void Frame() { engine::World::Frame(c_Dt, m_Pointer); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Frames until at least `seconds` of game time have passed.
    void RunFor(float seconds) {
        const double until = engine::Time::timeAsDouble() + seconds - 1e-6;
        while (engine::Time::timeAsDouble() < until)
            Frame();
    }
    // Frames until the condition holds (at most `limit` seconds); returns whether it did.
    bool RunUntil(const std::function<bool()>& condition, float limit = 30) {
        const double until = engine::Time::timeAsDouble() + limit;
        while (!condition()) {
            if (engine::Time::timeAsDouble() > until) return false;
            Frame();
        }
        return true;
    }
    static float Now() { return engine::Time::time(); }

    // Screen position of the centre of picture pixel (x, y).
    static engine::Vec2 Screen(float x, float y) {
        const float scale = 1080.0f / c_Picture;
        return {(x + 0.5f) * scale, 420.0f + (y + 0.5f) * scale};
    }
    // One drag over picture pixels, one frame per point, then a release.
    void Drag(const std::vector<engine::Vec2>& pixels) {
        for (engine::Vec2 p : pixels) {
            m_Pointer = {true, Screen(p.x, p.y)};
            Frame();
        }
        m_Pointer.held = false;
        Frame();
    }
    // Paints the shape (the left half) with horizontal drags 16 pixels apart.
    void PaintShape() {
        for (int y = 8; y < c_Picture; y += 16)
            Drag({{4, float(y)}, {32, float(y)}, {59, float(y)}});
    }
    // A press and a release in the middle of the named active object.
    void Tap(const std::string& name) {
        engine::GameObject* obj = engine::GameObject::Find(name);
        ASSERT_NE(obj, nullptr) << name;
        const engine::Vec2 at = obj->WorldRect().center();
        m_Pointer = {true, at};
        Frame();
        m_Pointer.held = false;
        Frame();
    }
    static bool Shown(const std::string& name) { return engine::GameObject::Find(name) != nullptr; }

    static GameController* Controller() { return GameController::Instance(); }
    static EndScreen* Result() { return engine::FindObjectOfType<EndScreen>(); }
    // Runs the round until the canvas takes strokes.
    void ToDrawing() {
        Frame();
        ASSERT_TRUE(RunUntil([] {
            auto* canvas = engine::FindObjectOfType<DrawableImage>();
            auto* check = engine::FindObjectOfType<CheckImage>();
            return canvas && check && canvas->IsCanvasEnabled() && check->IsReady();
        }));
    }
    // Ends the round and runs until the end screen shows its result.
    void ToResult() {
        Controller()->EndGame();
        ASSERT_TRUE(RunUntil([&] { return Result() && Result()->IsShowingResult(); }));
    }

    // The analytics stand-in's lines.
    std::vector<std::string> AnalyticsLines() const {
        std::vector<std::string> lines;
        std::ifstream in(m_Dir / services::LocalAnalyticsSdk::c_FileName);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    engine::PointerState m_Pointer;
    std::filesystem::path m_Dir;
    std::optional<std::filesystem::path> m_PreviousRoot;
};

} // namespace roundtest
