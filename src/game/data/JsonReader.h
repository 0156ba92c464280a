#pragma once
// Reads the fields of a catalogue data asset without ever throwing: a missing or mistyped field gives its
// default and leaves an issue behind, which the catalogue validator prints. Play uses the defaults.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Math.h"

class JsonReader {
  public:
    struct Issue {
        std::string field; // e.g. "m_Pieces[1].m_PieceIndex"
        std::string text;  // e.g. "must be an array of two integers"
        // A fatal issue breaks something play relies on; a non-fatal one only loses a picture or an effect.
        bool fatal = true;
    };
    using Issues = std::vector<Issue>;

    // A reader over json (any JSON value; a non-object reads as an object without fields). Field names in
    // issues are prefixed with prefix ("m_Pieces[1]." for a piece).
    JsonReader(const nlohmann::json& json, Issues& issues, std::string prefix = {});

    bool IsObject() const { return m_Json.is_object(); }
    bool Has(const std::string& key) const;
    const nlohmann::json* Get(const std::string& key) const;

    // Each reads key; when it is absent, required adds a "missing" issue, and a value of the wrong type
    // always adds one. fatal marks the issues it adds.
    int Int(const std::string& key, int def, bool required = false, bool fatal = true);
    float Float(const std::string& key, float def, bool required = false, bool fatal = true);
    bool Bool(const std::string& key, bool def, bool required = false, bool fatal = true);
    std::string String(const std::string& key, const std::string& def, bool required = false,
                       bool fatal = true);
    engine::Vector2Int Pair(const std::string& key, engine::Vector2Int def, bool required = false,
                            bool fatal = true);
    // The array under key; empty (with an issue when required or mistyped) otherwise.
    const nlohmann::json& Array(const std::string& key, bool required = false, bool fatal = true);

    void Add(const std::string& field, const std::string& text, bool fatal = true);
    std::string Field(const std::string& key) const { return m_Prefix + key; }

    // The value as written, shortened, for issue texts.
    static std::string Show(const nlohmann::json& json);
    // Why the data asset name could not be loaded: "not found (data/NAME.json)" or "is not valid JSON ...".
    static std::string WhyDataMissing(const std::string& name);

  private:
    const nlohmann::json& m_Json;
    Issues& m_Issues;
    std::string m_Prefix;
};
