/*
 * Turns the configuration asset into one kept object that rates drawings and tells onboarding
 * content from the rest. Instance loads it through FromJson, which resolves level names with
 * LevelData::Load, so the config holds pointers to levels it does not own. Those levels must
 * outlive the config, which is why Reset hands the whole job to AllLevelsData.
 */
#include "GameConfig.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "AllLevelsData.h"
#include "engine/Resources.h"

std::unique_ptr<GameConfig> GameConfig::s_Instance;

GameConfig* GameConfig::Instance() {
    if (!s_Instance) {
        if (auto json = engine::Resources::LoadData(c_AssetName)) {
            s_Instance = FromJson(*json);
            ++AllLevelsData::s_Generation;
        }
    }
    if (s_Instance) return s_Instance.get();
    // Not kept: the next call looks for the asset again.
    static GameConfig standIn;
    return &standIn;
}

void GameConfig::Reset() {
    AllLevelsData::Reset();
}

int GameConfig::GetStars(float match) const {
    if (match >= m_Threshold3Stars) return 3;
    if (match >= m_Threshold2Stars) return 2;
    if (match >= m_Threshold1Star) return 1;
    return 0;
}

bool GameConfig::IsOnboarding(const LevelData* level) const {
    return level &&
           std::find(m_OnboardingLevels.begin(), m_OnboardingLevels.end(), level) != m_OnboardingLevels.end();
}

bool GameConfig::IsOnboarding(const PieceData* piece) const {
    if (!piece) return false;
    for (const LevelData* level : m_OnboardingLevels)
        for (const PieceData* p : level->Pieces())
            if (p == piece) return true;
    return false;
}

bool GameConfig::HasFinishedOnboarding() const {
    return std::all_of(m_OnboardingLevels.begin(), m_OnboardingLevels.end(),
                       [](const LevelData* level) { return level->IsCompleted(); });
}

std::unique_ptr<GameConfig> GameConfig::FromJson(const nlohmann::json& json) {
    auto config = std::make_unique<GameConfig>();
    JsonReader reader(json, config->m_LoadIssues);
    if (!json.is_object()) reader.Add("(file)", "must be a JSON object");
    config->m_Threshold3Stars = reader.Float("m_Threshold3Stars", 0, true);
    config->m_Threshold2Stars = reader.Float("m_Threshold2Stars", 0, true);
    config->m_Threshold1Star = reader.Float("m_Threshold1Star", 0, true);
    config->m_MatchIgnorePercentage = reader.Float("m_MatchIgnorePercentage", 0, true);
    config->m_MistakesIgnorePercentage = reader.Float("m_MistakesIgnorePercentage", 0, true);
    // No onboarding is a valid configuration, so the list may be left out.
    const nlohmann::json& names = reader.Array("m_OnboardingLevels");
    // A rejected entry is reported under its array position and skipped, so the list gets no null
    // pointers and the other methods can dereference its levels unchecked.
    for (size_t i = 0; i < names.size(); ++i) {
        std::string field = "m_OnboardingLevels[" + std::to_string(i) + "]";
        if (!names[i].is_string()) {
            reader.Add(field, "must be the name of a level asset (a string)");
            continue;
        }
        std::string name = names[i].get<std::string>();
        // The same shared object as the catalogue's, so identity comparisons hold.
        if (LevelData* level = LevelData::Load(name))
            config->m_OnboardingLevels.push_back(level);
        else
            reader.Add(field, "level asset \"" + name + "\" " + JsonReader::WhyDataMissing(name));
    }
    return config;
}
