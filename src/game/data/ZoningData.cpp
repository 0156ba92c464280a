/*
 * Builds zonings from JSON assets and keeps one shared object per asset name. Load looks in the
 * map first, then fetches the data and hands it to FromJson, which records bad entries as issues
 * instead of giving up on the file. The map owns the zonings, so pointers from Load end with
 * UnloadAll, while the one from Empty is a separate static and stays valid.
 */
#include "ZoningData.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/Resources.h"

namespace {
std::map<std::string, std::unique_ptr<ZoningData>>& Loaded() {
    static std::map<std::string, std::unique_ptr<ZoningData>> loaded;
    return loaded;
}
} // namespace

const Pattern& ZoningData::GetPattern(int index) const {
    // MainPattern on a zoning without patterns also ends here and gets Pattern::None().
    return HasPattern(index) ? m_Patterns[index] : Pattern::None();
}

std::shared_ptr<engine::Sprite> ZoningData::HiddenPattern() const {
    return engine::Resources::LoadSprite(c_HiddenPatternName);
}

std::unique_ptr<ZoningData> ZoningData::FromJson(const nlohmann::json& json, const std::string& assetName) {
    auto zoning = std::make_unique<ZoningData>();
    zoning->m_AssetName = assetName;
    JsonReader reader(json, zoning->m_LoadIssues);
    if (!json.is_object()) reader.Add("(file)", "must be a JSON object");
    const nlohmann::json& patterns = reader.Array("m_Patterns", true);
    for (size_t i = 0; i < patterns.size(); ++i) {
        // A bad entry keeps its place (as a pattern without a name), so that layer i stays pattern i.
        std::string prefix = "m_Patterns[" + std::to_string(i) + "].";
        JsonReader entry(patterns[i], zoning->m_LoadIssues, prefix);
        if (!patterns[i].is_object()) {
            reader.Add("m_Patterns[" + std::to_string(i) + "]", "must be an object {\"m_PatternName\": ...}");
            zoning->m_Patterns.emplace_back();
            continue;
        }
        zoning->m_Patterns.emplace_back(entry.String("m_PatternName", "", true, false));
    }
    return zoning;
}

ZoningData* ZoningData::Load(const std::string& assetName) {
    auto& loaded = Loaded();
    if (auto it = loaded.find(assetName); it != loaded.end()) return it->second.get();
    auto json = engine::Resources::LoadData(assetName);
    // A missing asset leaves no entry in the map, so a later Load of that name asks Resources
    // again.
    if (!json) return nullptr;
    auto& slot = loaded[assetName];
    slot = FromJson(*json, assetName);
    return slot.get();
}

ZoningData* ZoningData::Empty() {
    static ZoningData empty;
    return &empty;
}

void ZoningData::UnloadAll() {
    Loaded().clear();
}
