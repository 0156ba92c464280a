/*
 * Builds levels and their pieces from data assets, keeps one shared object per asset name, and
 * derives a level's progress from its pieces. Load returns the kept object or has FromJson parse
 * it, so pointer comparison identifies a level until UnloadAll. A level owns its pieces in
 * m_OwnedPieces, while m_Pieces holds the raw pointers in grid order. FixUpPieces can leave null
 * slots there, which is why the progress methods skip them. FixUpPieces and CreatePieceAt fit the
 * pieces to the image grid, and ToJson writes the fields FromJson reads.
 */
#include "LevelData.h"

#include <cctype>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "PlayerData.h"
#include "engine/Resources.h"

std::string LevelData::Title() const {
    std::string title = m_ImageName;
    // Only the first byte changes: "house" becomes "House". The cast is needed because toupper is
    // undefined for negative char values.
    if (!title.empty()) title[0] = char(std::toupper(static_cast<unsigned char>(title[0])));
    return title;
}

namespace {
// The map owns the levels through unique_ptr, so pointers handed out stay valid while further
// levels are added.
std::map<std::string, std::unique_ptr<LevelData>>& Loaded() {
    static std::map<std::string, std::unique_ptr<LevelData>> loaded;
    return loaded;
}
} // namespace

ZoningData* LevelData::Zoning() const {
    return m_ZoningData ? m_ZoningData : ZoningData::Empty();
}

std::shared_ptr<engine::Texture> LevelData::Background() const {
    return engine::Resources::LoadTexture(m_Background);
}

engine::GameObject* LevelData::FinalImage() const {
    return engine::Resources::LoadTemplate(m_ImageName);
}

// A level costs as much as its cheapest piece: pieces at 12, 5 and 9 stars give 5. Without pieces
// the result is 0. The flag is needed because 0 is also a real price and cannot mark "none seen
// yet".
int LevelData::StarsToUnlock() const {
    int cheapest = 0;
    bool any = false;
    for (const PieceData* piece : m_Pieces) {
        if (!piece) continue;
        if (!any || piece->StarsToUnlock() < cheapest) cheapest = piece->StarsToUnlock();
        any = true;
    }
    return cheapest;
}

int LevelData::Stars() const {
    int stars = 0;
    for (const PieceData* piece : m_Pieces)
        if (piece) stars += piece->Stars();
    return stars;
}

int LevelData::PiecesCompleted() const {
    int completed = 0;
    for (const PieceData* piece : m_Pieces)
        if (piece && piece->IsCompleted()) ++completed;
    return completed;
}

// True for a level without pieces, as all_of is on an empty range; IsCompleted and IsMastered
// behave the same way.
bool LevelData::HasPlayedAll() const {
    return std::all_of(m_Pieces.begin(), m_Pieces.end(),
                       [](const PieceData* p) { return !p || p->HasPlayed(); });
}

bool LevelData::HasMoreUnlockedAndUnplayedPieces() const {
    // One total for the whole question: each piece's unlock test would otherwise read the whole store again.
    int totalStars = PlayerData::TotalStars();
    return std::any_of(m_Pieces.begin(), m_Pieces.end(), [&](const PieceData* p) {
        return p && totalStars >= p->StarsToUnlock() && !p->IsCompleted();
    });
}

bool LevelData::IsCompleted() const {
    return std::all_of(m_Pieces.begin(), m_Pieces.end(),
                       [](const PieceData* p) { return !p || p->IsCompleted(); });
}

// The level opens together with its cheapest piece, so other pieces in it may still be locked.
bool LevelData::IsUnlocked() const {
    return PlayerData::TotalStars() >= StarsToUnlock();
}

bool LevelData::IsMastered() const {
    return std::all_of(m_Pieces.begin(), m_Pieces.end(),
                       [](const PieceData* p) { return !p || p->IsMastered(); });
}

// x is the row and y the column, as FixUpPieces assigns them. If two pieces share an index, the
// first in the list is returned.
PieceData* LevelData::GetPiece(int x, int y) const {
    for (PieceData* piece : m_Pieces)
        if (piece && piece->PieceIndex() == engine::Vector2Int(x, y)) return piece;
    return nullptr;
}

std::unique_ptr<LevelData> LevelData::FromJson(const nlohmann::json& json, const std::string& assetName) {
    auto level = std::make_unique<LevelData>();
    level->m_AssetName = assetName;
    JsonReader reader(json, level->m_LoadIssues);
    if (!json.is_object()) reader.Add("(file)", "must be a JSON object");
    level->m_ID = reader.Int("m_ID", 0, true);
    // Only picture resources depend on these two, so their problems are not fatal.
    level->m_ImageName = reader.String("m_ImageName", "", true, false);
    level->m_Background = reader.String("m_Background", "", true, false);
    level->m_ImageSize = reader.Pair("m_ImageSize", {1, 1});

    const nlohmann::json& pieces = reader.Array("m_Pieces", true);
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string field = "m_Pieces[" + std::to_string(i) + "]";
        // A bad entry becomes a piece with default values, so that later pieces keep their array positions
        // and play never meets an empty entry.
        if (!pieces[i].is_object())
            reader.Add(field, "must be a piece object, is " + JsonReader::Show(pieces[i]));
        // None of the piece fields is required, so an entry that is not an object gets all
        // defaults and adds no issue beyond the one above.
        JsonReader entry(pieces[i], level->m_LoadIssues, field + ".");
        auto piece = std::make_unique<PieceData>();
        piece->m_StarsToUnlock = entry.Int("m_StarsToUnlock", 0);
        piece->m_MemorizeTime = entry.Int("m_MemorizeTime", 0);
        piece->m_ScratchLimit = entry.Float("m_ScratchLimit", 2.0f);
        piece->m_RequestReview = entry.Bool("m_RequestReview", false);
        piece->m_PieceIndex = entry.Pair("m_PieceIndex", {0, 0});
        // Safe to store already: the level lives on the heap, and returning the unique_ptr moves
        // ownership, not the object.
        piece->m_LevelData = level.get();
        // The raw pointer is taken first, because the move on the next line empties piece.
        level->m_Pieces.push_back(piece.get());
        level->m_OwnedPieces.push_back(std::move(piece));
    }

    level->m_ZoningName = reader.String("m_ZoningData", "", true);
    // A missing or mistyped field has already been reported by String, so the load is tried only
    // for a real string and one mistake gives one issue.
    if (reader.Has("m_ZoningData") && reader.Get("m_ZoningData")->is_string()) {
        level->m_ZoningData = ZoningData::Load(level->m_ZoningName);
        if (!level->m_ZoningData)
            reader.Add("m_ZoningData", "zoning asset \"" + level->m_ZoningName + "\" " +
                                           JsonReader::WhyDataMissing(level->m_ZoningName));
    }
    return level;
}

LevelData* LevelData::Load(const std::string& assetName) {
    auto& loaded = Loaded();
    if (auto it = loaded.find(assetName); it != loaded.end()) return it->second.get();
    auto json = engine::Resources::LoadData(assetName);
    // A failed load is not remembered, so the next call for this name looks for the asset again.
    if (!json) return nullptr;
    auto& slot = loaded[assetName];
    slot = FromJson(*json, assetName);
    return slot.get();
}

// Destroys the levels and the pieces they own. Every pointer obtained from Load, including those
// in GameConfig's onboarding list, dangles afterwards.
void LevelData::UnloadAll() {
    Loaded().clear();
}

// Makes the list exactly columns times rows long, filled row by row, and renumbers the pieces by
// position. In a grid 3 wide and 2 high, slot 4 gets row 1, column 1. Missing pieces become null
// slots; surplus ones leave the list but stay owned, so pointers to them remain valid.
void LevelData::FixUpPieces() {
    const int columns = m_ImageSize.x;
    const int rows = m_ImageSize.y;
    // A zero or negative side gives an empty list, so the division by columns below is never
    // reached with 0. Widening before multiplying avoids int overflow.
    const size_t count = columns > 0 && rows > 0 ? (size_t)columns * (size_t)rows : 0;
    std::vector<PieceData*> pieces(count, nullptr);
    std::copy_n(m_Pieces.begin(), std::min(count, m_Pieces.size()), pieces.begin());
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i]) continue;
        pieces[i]->SetPieceIndex({(int)i / columns, (int)i % columns});
        pieces[i]->SetLevelData(this);
    }
    m_Pieces = std::move(pieces);
}

// Fills or replaces a slot of the existing list and returns null outside it, so FixUpPieces has to
// size the list first. A replaced piece stays in m_OwnedPieces until the level is destroyed, which
// keeps older pointers to it valid.
PieceData* LevelData::CreatePieceAt(int i) {
    if (i < 0 || i >= (int)m_Pieces.size()) return nullptr;
    auto piece = std::make_unique<PieceData>();
    piece->m_LevelData = this;
    if (m_ImageSize.x > 0) piece->m_PieceIndex = {i / m_ImageSize.x, i % m_ImageSize.x};
    m_Pieces[i] = piece.get();
    m_OwnedPieces.push_back(std::move(piece));
    return m_Pieces[i];
}

nlohmann::json LevelData::ToJson() const {
    nlohmann::json pieces = nlohmann::json::array();
    for (const PieceData* piece : m_Pieces) {
        if (!piece) {
            // Null holds the place of an empty slot so that later pieces keep their positions.
            // FromJson reads it back as a default piece and reports an issue.
            pieces.push_back(nullptr);
            continue;
        }
        pieces.push_back({{"m_PieceIndex", {piece->m_PieceIndex.x, piece->m_PieceIndex.y}},
                          {"m_StarsToUnlock", piece->m_StarsToUnlock},
                          {"m_MemorizeTime", piece->m_MemorizeTime},
                          {"m_ScratchLimit", piece->m_ScratchLimit},
                          {"m_RequestReview", piece->m_RequestReview}});
    }
    // The zoning is written under the loaded asset's own name if it has one, otherwise under the
    // name that was read, so a reference that failed to load survives saving.
    return {{"m_ID", m_ID},
            {"m_ImageName", m_ImageName},
            {"m_ImageSize", {m_ImageSize.x, m_ImageSize.y}},
            {"m_ZoningData",
             m_ZoningData && !m_ZoningData->AssetName().empty() ? m_ZoningData->AssetName() : m_ZoningName},
            {"m_Background", m_Background},
            {"m_Pieces", pieces}};
}
