/*
 * Loads the level catalogue once, keeps it for later callers and answers questions about its
 * levels. Instance parses the asset through FromJson, which resolves each name through
 * LevelData::Load; the catalogue holds plain pointers and does not delete the levels itself.
 */
#include "AllLevelsData.h"

#include <nlohmann/json.hpp>

#include "GameConfig.h"
#include "PlayerData.h"
#include "engine/Resources.h"
#include "engine/Time.h"

std::unique_ptr<AllLevelsData> AllLevelsData::s_Instance;

AllLevelsData* AllLevelsData::Instance() {
    if (!s_Instance) {
        if (auto json = engine::Resources::LoadData(c_AssetName)) {
            s_Instance = FromJson(*json);
            ++s_Generation;
        }
    }
    if (s_Instance) return s_Instance.get();
    // Not kept: the next call looks for the asset again.
    static AllLevelsData standIn;
    return &standIn;
}

void AllLevelsData::Reset() {
    ++s_Generation;
    s_Instance.reset();
    // The holders of level pointers go first, then the levels and zonings themselves.
    GameConfig::s_Instance.reset();
    LevelData::UnloadAll();
    ZoningData::UnloadAll();
}

LevelData* AllLevelsData::GetLevelByID(int id) const {
    for (LevelData* level : m_AllLevels)
        if (level->ID() == id) return level;
    return nullptr;
}

LevelData* AllLevelsData::GetRandomLevel() const {
    // An empty catalogue asks for a range of 0 to 0, so the index is checked before use.
    int index = engine::Random::Range(0, (int)m_AllLevels.size());
    return index >= 0 && index < (int)m_AllLevels.size() ? m_AllLevels[index] : nullptr;
}

bool AllLevelsData::HasNewUnlockedLevel() const {
    // One total for the whole question: each piece's unlock test would otherwise read the whole store again.
    int totalStars = PlayerData::TotalStars();
    // Owning exactly the stars asked for is enough, and the first unlocked piece not completed
    // ends the search.
    for (const LevelData* level : m_AllLevels)
        for (const PieceData* piece : level->Pieces())
            if (piece && totalStars >= piece->StarsToUnlock() && !piece->IsCompleted()) return true;
    return false;
}

std::unique_ptr<AllLevelsData> AllLevelsData::FromJson(const nlohmann::json& json) {
    auto catalogue = std::make_unique<AllLevelsData>();
    JsonReader reader(json, catalogue->m_LoadIssues);
    if (!json.is_object()) reader.Add("(file)", "must be a JSON object");
    const nlohmann::json& names = reader.Array("m_AllLevels", true);
    for (size_t i = 0; i < names.size(); ++i) {
        // The index counts entries of the file, not of the finished list: if entry 1 is skipped,
        // entry 2 lands at position 1, yet a problem with entry 3 still reads m_AllLevels[3].
        std::string field = "m_AllLevels[" + std::to_string(i) + "]";
        // Entries that name nothing are left out, so that play never meets an empty level.
        if (!names[i].is_string()) {
            reader.Add(field, "must be the name of a level asset (a string)");
            continue;
        }
        std::string name = names[i].get<std::string>();
        if (LevelData* level = LevelData::Load(name))
            catalogue->m_AllLevels.push_back(level);
        else
            reader.Add(field, "level asset \"" + name + "\" " + JsonReader::WhyDataMissing(name));
    }
    return catalogue;
}
