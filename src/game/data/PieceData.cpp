/*
 * Answers questions about one piece by combining its authored fields with the store. Progress
 * starts from the match key: its presence means played, GameConfig turns its value into stars, and
 * mastery and most completion follow from the stars. Unlocking instead compares the player's total
 * over the catalogue with the piece's price. The store accessors take their key texts from one
 * cache in the piece, which is rebuilt when the level ID or the index changes.
 */
#include "PieceData.h"

#include "AllLevelsData.h"
#include "GameConfig.h"
#include "LevelData.h"
#include "PlayerData.h"
#include "engine/Format.h"
#include "engine/Resources.h"
#include "engine/Store.h"

int PieceData::LevelID() const {
    return m_LevelData ? m_LevelData->ID() : 0;
}

bool PieceData::HasPlayed() const {
    return PlayerData::HasPlayedLevel(this);
}

int PieceData::Stars() const {
    if (!HasPlayed()) return 0;
    return GameConfig::Instance()->GetStars(engine::Store::GetFloat(MatchKey()));
}

bool PieceData::IsCompleted() const {
    // An onboarding piece counts as completed once played, even when its match earned 0 stars.
    return Stars() > 0 || (GameConfig::Instance()->IsOnboarding(this) && HasPlayed());
}

bool PieceData::IsUnlocked() const {
    return PlayerData::TotalStars() >= m_StarsToUnlock;
}

bool PieceData::IsMastered() const {
    return Stars() == 3;
}

std::string PieceData::ImageToDrawName() const {
    return engine::Format("{0}_{1}_{2}", m_LevelData ? m_LevelData->ImageName() : std::string(),
                          m_PieceIndex.x, m_PieceIndex.y);
}

std::string PieceData::ImageThumbnailName() const {
    return engine::Format("{0}_{1}_{2}_thumbnail", m_LevelData ? m_LevelData->ImageName() : std::string(),
                          m_PieceIndex.x, m_PieceIndex.y);
}

std::shared_ptr<engine::Sprite> PieceData::ImageToDraw() const {
    return engine::Resources::LoadSprite(ImageToDrawName());
}

std::shared_ptr<engine::Sprite> PieceData::ImageThumbnail() const {
    return engine::Resources::LoadSprite(ImageThumbnailName());
}

std::shared_ptr<engine::Sprite> PieceData::Pattern() const {
    if (!m_LevelData) return nullptr;
    // Zoning() is never empty, and a level without patterns yields Pattern::None(), so this chain
    // needs no further test.
    return m_LevelData->Zoning()->MainPattern().Sprite();
}

int PieceData::GlobalID() const {
    int counter = 0;
    // The count runs on across levels: after a first level of 4 pieces, the second piece of the
    // next level returns 6.
    for (const ::LevelData* level : AllLevelsData::Instance()->AllLevels()) {
        for (const PieceData* piece : level->Pieces()) {
            ++counter;
            if (piece == this) return counter;
        }
    }
    return counter;
}

int PieceData::MatrixOrderPosition() const {
    int columns = m_LevelData ? m_LevelData->ImageSize().x : 0;
    // With 3 columns, piece (1, 2) gives 2 + 3 * 1 + 1 = 6. Without a level the row drops out,
    // since columns is 0.
    return m_PieceIndex.y + columns * m_PieceIndex.x + 1;
}

const PieceData::Keys& PieceData::StoredKeys() const {
    const int id = LevelID();
    // The index and the level can be set after the keys were built, so both are compared on each
    // call. The key accessors return references into m_Keys, so a rebuild changes the text behind
    // a reference still held.
    if (m_Keys.built && m_Keys.levelID == id && m_Keys.index == m_PieceIndex) return m_Keys;
    const int x = m_PieceIndex.x, y = m_PieceIndex.y;
    m_Keys.match = PlayerData::LevelMatchKey(id, x, y);
    m_Keys.attempts = engine::Format("Level{0}_Piece{1}_{2}_Attempts", id, x, y);
    m_Keys.playedOrder = engine::Format("Level{0}_Piece{1}_{2}_PlayedOrder", id, x, y);
    m_Keys.playedOrderGlobal = engine::Format("Level{0}_Piece{1}_{2}_PlayedOrderGlobal", id, x, y);
    m_Keys.levelID = id;
    m_Keys.index = m_PieceIndex;
    m_Keys.built = true;
    return m_Keys;
}

const std::string& PieceData::MatchKey() const {
    return StoredKeys().match;
}

const std::string& PieceData::LEVEL_ATTEMPS_KEY() const {
    return StoredKeys().attempts;
}

const std::string& PieceData::PLAYED_ORDER_KEY() const {
    return StoredKeys().playedOrder;
}

const std::string& PieceData::PLAYED_ORDER_GLOBAL_KEY() const {
    return StoredKeys().playedOrderGlobal;
}

int PieceData::Attempts() const {
    return engine::Store::GetInt(LEVEL_ATTEMPS_KEY(), 0);
}

void PieceData::SetAttempts(int attempts) const {
    engine::Store::SetInt(LEVEL_ATTEMPS_KEY(), attempts);
    engine::Store::Save();
}

int PieceData::PlayedOrderPosition() const {
    // The first read writes and saves the position; later reads find the key and leave it alone.
    if (!engine::Store::HasKey(PLAYED_ORDER_KEY())) UpdatePlayedOrder();
    return engine::Store::GetInt(PLAYED_ORDER_KEY());
}

void PieceData::UpdatePlayedOrder() const {
    // With 2 pieces of the level completed at this moment, 3 is stored. A direct call overwrites a
    // position stored earlier.
    int completed = m_LevelData ? m_LevelData->PiecesCompleted() : 0;
    engine::Store::SetInt(PLAYED_ORDER_KEY(), completed + 1);
    engine::Store::Save();
}

int PieceData::PlayedOrderGlobalPosition() const {
    if (!engine::Store::HasKey(PLAYED_ORDER_GLOBAL_KEY())) UpdatePlayedOrderGlobal();
    return engine::Store::GetInt(PLAYED_ORDER_GLOBAL_KEY());
}

void PieceData::UpdatePlayedOrderGlobal() const {
    int completed = 0;
    for (const ::LevelData* level : AllLevelsData::Instance()->AllLevels())
        completed += level->PiecesCompleted();
    engine::Store::SetInt(PLAYED_ORDER_GLOBAL_KEY(), completed + 1);
    engine::Store::Save();
}
