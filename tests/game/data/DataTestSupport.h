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

namespace datatest {

// A level asset with a correct grid: pieces in row-major order, one price per piece.
inline nlohmann::json LevelJson(int id, const std::string& image, int columns, int rows,
                                const std::vector<int>& starsToUnlock = {},
                                const std::string& zoning = "zoning_a") {
    nlohmann::json pieces = nlohmann::json::array();
    for (int i = 0; i < columns * rows; ++i) {
        int price = i < (int)starsToUnlock.size() ? starsToUnlock[i] : 0;
        pieces.push_back({{"m_PieceIndex", {i / columns, i % columns}}, {"m_StarsToUnlock", price}});
    }
    return {{"m_ID", id},
            {"m_ImageName", image},
            {"m_ImageSize", {columns, rows}},
            {"m_ZoningData", zoning},
            {"m_Background", "bg_" + image},
            {"m_Pieces", pieces}};
}

inline nlohmann::json ConfigJson(const std::vector<std::string>& onboarding = {}) {
    return {{"m_Threshold3Stars", 0.85f},
            {"m_Threshold2Stars", 0.65f},
            {"m_Threshold1Star", 0.4f},
            {"m_MatchIgnorePercentage", 0.1f},
            {"m_MistakesIgnorePercentage", 0.05f},
            {"m_OnboardingLevels", onboarding}};
}

class DataFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // No assets folder: every resource a test needs is put into memory, whatever the working folder.
        m_PreviousRoot = engine::Resources::AssetsRoot();
        engine::Resources::SetAssetsRoot(std::filesystem::temp_directory_path() /
                                         "memodraw-data-tests-no-assets");
        AllLevelsData::Reset();
        engine::Store::OpenInMemory();
        PlayerData::ResetSelection();
        TransferData::DeleteAll();
        engine::Resources::AddData("zoning_a", {{"m_Patterns", {{{"m_PatternName", "waves"}}}}});
    }
    void TearDown() override {
        AllLevelsData::Reset();
        engine::Resources::SetAssetsRoot(m_PreviousRoot);
        engine::Store::Close();
        PlayerData::ResetSelection();
    }

    std::filesystem::path m_PreviousRoot;

    // Puts a catalogue of the given level assets (name -> JSON) into memory, in that order.
    void Catalogue(const std::vector<std::pair<std::string, nlohmann::json>>& levels,
                   const std::vector<std::string>& onboarding = {}) {
        nlohmann::json names = nlohmann::json::array();
        for (const auto& [name, json] : levels) {
            engine::Resources::AddData(name, json);
            names.push_back(name);
        }
        engine::Resources::AddData("AllLevelsData", {{"m_AllLevels", names}});
        engine::Resources::AddData("GameConfig", ConfigJson(onboarding));
    }

    static LevelData* Level(int index) { return AllLevelsData::Instance()->AllLevels().at(index); }
    static PieceData* Piece(int level, int index) { return Level(level)->Pieces().at(index); }
    static void Play(const PieceData* piece, float match) {
        PlayerData::SetLevelMatch(piece->LevelID(), piece->PieceIndex(), match);
    }
};

} // namespace datatest
