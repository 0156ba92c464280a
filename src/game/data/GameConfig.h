#pragma once
// Star thresholds, the two tolerances of the drawing check and the onboarding levels. Loaded by the name
// "GameConfig" on first use and kept for the process.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "JsonReader.h"
#include "LevelData.h"

class GameConfig {
  public:
    static constexpr const char* c_AssetName = "GameConfig";

    // Never empty. Loads "GameConfig" when nothing is kept yet; when that asset is missing it returns a
    // stand-in with every value 0 and no onboarding that is not kept, so the next call tries again.
    static GameConfig* Instance();
    // Drops everything AllLevelsData::Reset drops (the two are loaded and dropped together).
    static void Reset();

    float Threshold3Stars() const { return m_Threshold3Stars; }
    float Threshold2Stars() const { return m_Threshold2Stars; }
    float Threshold1Star() const { return m_Threshold1Star; }
    float MatchIgnorePercentage() const { return m_MatchIgnorePercentage; }
    float MistakesIgnorePercentage() const { return m_MistakesIgnorePercentage; }
    // The same level objects as in the catalogue, in play order.
    const std::vector<LevelData*>& OnboardingLevels() const { return m_OnboardingLevels; }

    // 3 if match >= 3-star threshold, else 2 if >= 2-star, else 1 if >= 1-star, else 0.
    int GetStars(float match) const;
    // Identity comparisons with the onboarding levels and their pieces.
    bool IsOnboarding(const LevelData* level) const;
    bool IsOnboarding(const PieceData* piece) const;
    // Every onboarding level is completed; true when there is none.
    bool HasFinishedOnboarding() const;

    const JsonReader::Issues& LoadIssues() const { return m_LoadIssues; }

    // Parses data/GameConfig.json, loading the onboarding levels by name (shared); never throws.
    static std::unique_ptr<GameConfig> FromJson(const nlohmann::json& json);

    float m_Threshold3Stars = 0;
    float m_Threshold2Stars = 0;
    float m_Threshold1Star = 0;
    float m_MatchIgnorePercentage = 0;
    float m_MistakesIgnorePercentage = 0;
    std::vector<LevelData*> m_OnboardingLevels;

  private:
    friend class AllLevelsData;
    static std::unique_ptr<GameConfig> s_Instance;
    JsonReader::Issues m_LoadIssues;
};
