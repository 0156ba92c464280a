#pragma once
// A catalogue held in memory (Resources::AddData) and an in-memory store, fresh for every test.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/AllLevelsData.h"
#include "data/GameConfig.h"
#include "data/PlayerData.h"
#include "data/TransferData.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "game/GameTestSupport.h"

namespace datatest {

// A level asset with a correct grid: pieces in row-major order, one price per piece.
inline nlohmann::json LevelJson(int id, const std::string& image, int columns, int rows,
                                const std::vector<int>& starsToUnlock = {},
                                const std::string& zoning = "zoning_a") {
    return gametest::LevelJson({.name = image,
                                .id = id,
                                .columns = columns,
                                .rows = rows,
                                .prices = starsToUnlock,
                                .zoning = zoning});
}

// The configuration with these onboarding level assets.
inline nlohmann::json ConfigJson(const std::vector<std::string>& onboarding = {}) {
    nlohmann::json config = gametest::ConfigJson({.matchIgnore = 0.1f, .mistakesIgnore = 0.05f});
    config["m_OnboardingLevels"] = onboarding;
    return config;
}

class DataFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        gametest::ResetGameState();
        // No assets folder: every resource a test needs is put into memory, whatever the working folder.
        m_PreviousRoot = engine::Resources::AssetsRoot();
        engine::Resources::SetAssetsRoot(std::filesystem::temp_directory_path() /
                                         "memodraw-data-tests-no-assets");
        engine::Store::OpenInMemory();
        engine::Resources::AddData("zoning_a", {{"m_Patterns", {{{"m_PatternName", "waves"}}}}});
    }
    void TearDown() override {
        gametest::ResetGameState();
        engine::Resources::SetAssetsRoot(m_PreviousRoot);
        engine::Store::Close();
    }

    std::filesystem::path m_PreviousRoot;

    // Puts a catalogue of the given level assets (name -> JSON) into memory, in that order.
    void Catalogue(const std::vector<std::pair<std::string, nlohmann::json>>& levels,
                   const std::vector<std::string>& onboarding = {}) {
        gametest::PutCatalogue(levels, ConfigJson(onboarding));
    }

    static LevelData* Level(int index) { return AllLevelsData::Instance()->AllLevels().at(index); }
    static PieceData* Piece(int level, int index) { return Level(level)->Pieces().at(index); }
    static void Play(const PieceData* piece, float match) {
        PlayerData::SetLevelMatch(piece->LevelID(), piece->PieceIndex(), match);
    }
};

} // namespace datatest
