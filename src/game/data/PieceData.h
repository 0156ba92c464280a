#pragma once
// One piece of a level, played as one round. The authored fields never change during play; everything about
// the player (stars, completion, unlocking, attempts, played order) is read from the store on every call.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine {
class GameObject;
}
class LevelData;

class PieceData {
  public:
    // Authored fields.
    int StarsToUnlock() const { return m_StarsToUnlock; }
    int MemorizeTime() const { return m_MemorizeTime; }
    float ScratchLimit() const { return m_ScratchLimit; }
    bool RequestReview() const { return m_RequestReview; }
    // (row, column): x is the row (0 = top), y the column (0 = left).
    engine::Vector2Int PieceIndex() const { return m_PieceIndex; }
    ::LevelData* LevelData() const { return m_LevelData; }
    // Only the loader and the authoring fix-up write these.
    void SetPieceIndex(engine::Vector2Int index) { m_PieceIndex = index; }
    void SetLevelData(::LevelData* level) { m_LevelData = level; }

    // The ID of the owning level (0 without one).
    int LevelID() const;

    // Progress, from the store.
    bool HasPlayed() const;
    int Stars() const; // 0 to 3; 0 when never played
    bool IsCompleted() const;
    bool IsUnlocked() const;
    bool IsMastered() const;

    // Resource names: "{image}_{row}_{column}" and the same with "_thumbnail".
    std::string ImageToDrawName() const;
    std::string ImageThumbnailName() const;
    // Empty when the resource is missing.
    std::shared_ptr<engine::Sprite> ImageToDraw() const;
    std::shared_ptr<engine::Sprite> ImageThumbnail() const;
    // The sprite of the level's main pattern.
    std::shared_ptr<engine::Sprite> Pattern() const;

    // 1-based position among all pieces of the catalogue, in catalogue order; the count of all pieces when
    // the piece is not in the catalogue.
    int GlobalID() const;
    // 1-based row-major position in the level's grid.
    int MatrixOrderPosition() const;

    // Stored per-piece values (keys formatted with level ID, row, column; built once per ID and index).
    const std::string& MatchKey() const;                // PlayerData::LevelMatchKey of this piece
    const std::string& LEVEL_ATTEMPS_KEY() const;       // "Level{0}_Piece{1}_{2}_Attempts"
    const std::string& PLAYED_ORDER_KEY() const;        // "Level{0}_Piece{1}_{2}_PlayedOrder"
    const std::string& PLAYED_ORDER_GLOBAL_KEY() const; // "Level{0}_Piece{1}_{2}_PlayedOrderGlobal"
    int Attempts() const;
    void SetAttempts(int attempts) const; // writes the store and saves
    // The order in which the player reached this piece within its level / over the catalogue: fixed at the
    // first read (completed pieces at that moment + 1) and never changed afterwards.
    int PlayedOrderPosition() const;
    void UpdatePlayedOrder() const;
    int PlayedOrderGlobalPosition() const;
    void UpdatePlayedOrderGlobal() const;

    int m_StarsToUnlock = 0;
    int m_MemorizeTime = 0;
    float m_ScratchLimit = 2.0f;
    bool m_RequestReview = false;
    engine::Vector2Int m_PieceIndex{0, 0};
    ::LevelData* m_LevelData = nullptr;

  private:
    // The key texts and the level ID and index they were built for: rebuilt only when those differ.
    struct Keys {
        bool built = false;
        int levelID = 0;
        engine::Vector2Int index{0, 0};
        std::string match, attempts, playedOrder, playedOrderGlobal;
    };
    const Keys& StoredKeys() const;
    mutable Keys m_Keys;
};
