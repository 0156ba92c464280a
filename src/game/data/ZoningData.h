#pragma once
// The patterns of a level, one per drawing layer; entry 0 is the main pattern.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "JsonReader.h"
#include "Pattern.h"

class ZoningData {
  public:
    static constexpr const char* c_HiddenPatternName = "pattern_hidden";

    bool HasPattern(int index) const { return index >= 0 && index < (int)m_Patterns.size(); }
    // The caller tests HasPattern first; an index without a pattern gives Pattern::None().
    const Pattern& GetPattern(int index) const;
    const Pattern& MainPattern() const { return GetPattern(0); }
    const std::vector<Pattern>& Patterns() const { return m_Patterns; }

    // The cover of pieces that are not completed, the same for every level ("pattern_hidden").
    std::shared_ptr<engine::Sprite> HiddenPattern() const;

    // The data asset this zoning was loaded from (empty for the stand-in of a missing one).
    const std::string& AssetName() const { return m_AssetName; }
    // What was wrong in its file (the loader used defaults); the validator reports these.
    const JsonReader::Issues& LoadIssues() const { return m_LoadIssues; }

    // Parses {"m_Patterns": [{"m_PatternName": "waves"}, ...]}; never throws.
    static std::unique_ptr<ZoningData> FromJson(const nlohmann::json& json, const std::string& assetName);

    // The zoning asset of that name, loaded once and shared for the process; empty when it does not exist.
    static ZoningData* Load(const std::string& assetName);
    // A zoning without patterns, used by levels whose zoning asset is missing, so that Zoning() is never
    // empty.
    static ZoningData* Empty();
    // Drops every loaded zoning (tests; AllLevelsData::Reset calls it).
    static void UnloadAll();

    std::vector<Pattern> m_Patterns;

  private:
    std::string m_AssetName;
    JsonReader::Issues m_LoadIssues;
};
