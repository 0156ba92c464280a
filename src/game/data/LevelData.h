#pragma once
// One level: a picture cut into a grid of pieces (columns x rows) with its patterns. Level assets are loaded
// once by name and shared, so the catalogue and the onboarding list hold the same objects.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "JsonReader.h"
#include "PieceData.h"
#include "ZoningData.h"
#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine {
class GameObject;
}

class LevelData {
  public:
    LevelData() = default;
    LevelData(const LevelData&) = delete;
    LevelData& operator=(const LevelData&) = delete;

    int ID() const { return m_ID; }
    const std::string& ImageName() const { return m_ImageName; }
    // The name players see: the picture's name, capitalised ("fish" -> "Fish").
    std::string Title() const;
    // (columns, rows).
    engine::Vector2Int ImageSize() const { return m_ImageSize; }
    // Row-major: index i is row i / columns, column i % columns.
    const std::vector<PieceData*>& Pieces() const { return m_Pieces; }
    // Never empty: a level whose zoning asset is missing gets ZoningData::Empty() (no patterns).
    ZoningData* Zoning() const;
    const std::string& BackgroundName() const { return m_Background; }

    // The HUD's background texture; empty when missing.
    std::shared_ptr<engine::Texture> Background() const;
    // The trigger of the final picture's celebration, on the level list, the piece grid and the end screen.
    static constexpr const char* c_HappyEndTrigger = "Happy_End";
    // The assembled final picture (template named ImageName, with the c_HappyEndTrigger); empty when missing.
    engine::GameObject* FinalImage() const;

    // Progress, from the store.
    int StarsToUnlock() const; // the cheapest piece's price
    int Stars() const;
    int TotalStars() const { return TotalPieces() * 3; }
    int TotalPieces() const { return (int)m_Pieces.size(); }
    int PiecesCompleted() const;
    bool HasPlayedAll() const;
    bool HasMoreUnlockedAndUnplayedPieces() const;
    bool IsCompleted() const;
    bool IsUnlocked() const;
    bool IsMastered() const;

    // The first piece at (row x, column y); empty when none.
    PieceData* GetPiece(int x, int y) const;
    PieceData* GetPiece(engine::Vector2Int index) const { return GetPiece(index.x, index.y); }
    PieceData* operator()(int x, int y) const { return GetPiece(x, y); }
    PieceData* operator[](engine::Vector2Int index) const { return GetPiece(index); }

    // The data asset this level was loaded from ("level_fish").
    const std::string& AssetName() const { return m_AssetName; }
    // What was wrong in its file (the loader used defaults); the validator reports these.
    const JsonReader::Issues& LoadIssues() const { return m_LoadIssues; }

    // Parses a level asset (see docs/content.md); never throws. Pieces get this level as back reference.
    static std::unique_ptr<LevelData> FromJson(const nlohmann::json& json, const std::string& assetName);
    // The level asset of that name, loaded once and shared for the process; empty when it does not exist.
    static LevelData* Load(const std::string& assetName);
    // Drops every loaded level (tests; AllLevelsData::Reset calls it).
    static void UnloadAll();

    // Authoring only (the content tool; never during play). Resizes the pieces array to columns x rows,
    // keeping entries by array position (new entries are empty), and re-addresses every piece to
    // (i / columns, i % columns) with this level as owner.
    void FixUpPieces();
    // Authoring: a new piece owned by this level, put at index i of the pieces array (which must exist).
    PieceData* CreatePieceAt(int i);
    // Authoring: the level as a level asset; empty piece entries are written as null.
    nlohmann::json ToJson() const;

    int m_ID = 0;
    std::string m_ImageName;
    engine::Vector2Int m_ImageSize{1, 1};
    std::vector<PieceData*> m_Pieces;
    ZoningData* m_ZoningData = nullptr;
    std::string m_Background;

  private:
    std::string m_AssetName;
    std::string m_ZoningName;
    JsonReader::Issues m_LoadIssues;
    std::vector<std::unique_ptr<PieceData>> m_OwnedPieces;
};
