#pragma once
// The catalogue: every level in catalogue order (the order of the level list, of GlobalID and of the search
// for the next level). Loaded by the name "AllLevelsData" on first use and kept for the process.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "JsonReader.h"
#include "LevelData.h"

class AllLevelsData {
  public:
    static constexpr const char* c_AssetName = "AllLevelsData";

    // Never empty. Loads "AllLevelsData" when nothing is kept yet; when that asset is missing it returns an
    // empty stand-in catalogue that is not kept, so the next call tries to load again.
    static AllLevelsData* Instance();
    // Drops the catalogue, the configuration and every loaded level and zoning, so that a test can load a
    // catalogue of its own. Pointers handed out before become invalid.
    static void Reset();
    // Moves whenever the catalogue or the configuration kept for the process is replaced (loaded or
    // dropped), so answers computed from them can tell that they are still about the same data.
    static uint64_t Generation() { return s_Generation; }

    const std::vector<LevelData*>& AllLevels() const { return m_AllLevels; }
    // The first level with that ID in catalogue order; empty when none.
    LevelData* GetLevelByID(int id) const;
    // A uniformly random level; empty only when the catalogue has no level.
    LevelData* GetRandomLevel() const;
    // Some piece of some level is unlocked and not completed.
    bool HasNewUnlockedLevel() const;

    // What was wrong in data/AllLevelsData.json (bad entries are skipped); the validator reports these.
    const JsonReader::Issues& LoadIssues() const { return m_LoadIssues; }

    // Parses {"m_AllLevels": ["level_a", ...]}, loading each named level asset (shared); never throws.
    static std::unique_ptr<AllLevelsData> FromJson(const nlohmann::json& json);

    std::vector<LevelData*> m_AllLevels;

  private:
    friend class GameConfig;
    static std::unique_ptr<AllLevelsData> s_Instance;
    static inline uint64_t s_Generation = 0;
    JsonReader::Issues m_LoadIssues;
};
