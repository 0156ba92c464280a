/*
 * Reads the level catalogue from JSON and derives how many stars open each piece. Load starts from
 * the defaults in the class and replaces those the file gives, then checks the levels one by one.
 * The first failed check stores a message in error and returns an empty result, so a partly read
 * catalogue is not handed out. StarsToUnlock works later on the loaded unlocking values.
 */
#include "CatalogueSource.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace content {

using nlohmann::json;

namespace {
// On success out holds at least one value: the fallback, the single number or the whole array.
// Array entries are appended, so out must come in empty, and after a failure it may hold the
// entries read so far.
template <class T>
bool PerPiece(const json& j, const char* key, T fallback, std::vector<T>& out, std::string& error,
              const std::string& where) {
    if (!j.contains(key)) {
        out = {fallback};
        return true;
    }
    const json& v = j[key];
    if (v.is_number()) {
        out = {v.get<T>()};
        return true;
    }
    if (!v.is_array() || v.empty()) {
        error = where + ": \"" + key + "\" must be a number or an array with one number per piece";
        return false;
    }
    for (const json& e : v) {
        if (!e.is_number()) {
            error = where + ": \"" + key + "\" must hold numbers";
            return false;
        }
        out.push_back(e.get<T>());
    }
    return true;
}
} // namespace

std::optional<CatalogueSource> CatalogueSource::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    // Parse errors give a discarded value instead of an exception, and comments in the file are
    // allowed.
    json j = json::parse(in, nullptr, false, true);
    if (j.is_discarded() || !j.is_object()) {
        error = file.string() + ": not a JSON object";
        return std::nullopt;
    }
    CatalogueSource s;
    s.controlSize = j.value("controlSize", s.controlSize);
    s.thumbnailSize = j.value("thumbnailSize", s.thumbnailSize);
    if (j.contains("gameConfig")) {
        const json& g = j["gameConfig"];
        s.threshold3 = g.value("m_Threshold3Stars", s.threshold3);
        s.threshold2 = g.value("m_Threshold2Stars", s.threshold2);
        s.threshold1 = g.value("m_Threshold1Star", s.threshold1);
        s.matchIgnore = g.value("m_MatchIgnorePercentage", s.matchIgnore);
        s.mistakesIgnore = g.value("m_MistakesIgnorePercentage", s.mistakesIgnore);
    }
    if (j.contains("unlocking")) {
        s.freePieces = j["unlocking"].value("freePieces", s.freePieces);
        s.starsPerPiece = j["unlocking"].value("starsPerPiece", s.starsPerPiece);
    }
    if (!j.contains("levels") || !j["levels"].is_array()) {
        error = file.string() + ": needs \"levels\"";
        return std::nullopt;
    }
    for (size_t i = 0; i < j["levels"].size(); ++i) {
        const json& l = j["levels"][i];
        // Counts from 0 by position in the array, so the message works even when the id is
        // missing.
        std::string where = file.filename().string() + " level " + std::to_string(i);
        Level level;
        // The order matters: l is const, and operator[] on a const object needs a key that exists,
        // so contains comes first.
        if (!l.is_object() || !l.contains("id") || !l["id"].is_number_integer() || !l.contains("picture") ||
            !l["picture"].is_string()) {
            error = where + ": needs an integer \"id\" and a \"picture\"";
            return std::nullopt;
        }
        level.id = l["id"].get<int>();
        level.picture = l["picture"].get<std::string>();
        level.onboarding = l.value("onboarding", false);
        level.background = l.value("background", std::string());
        // Optional: a value that is not an array, or an entry that is not a string, is passed over
        // without an error.
        if (l.contains("patterns") && l["patterns"].is_array())
            for (const json& p : l["patterns"])
                if (p.is_string()) level.patterns.push_back(p.get<std::string>());
        if (!PerPiece<int>(l, "memorize", 3, level.memorize, error, where)) return std::nullopt;
        if (!PerPiece<double>(l, "ink", 2.0, level.ink, error, where)) return std::nullopt;
        if (l.contains("review")) {
            for (const json& r : l["review"]) {
                // The size is checked before r[0] and r[1] are read.
                if (!r.is_array() || r.size() != 2 || !r[0].is_number_integer() ||
                    !r[1].is_number_integer()) {
                    error = where + ": \"review\" holds [row, column] pairs";
                    return std::nullopt;
                }
                level.review.push_back({r[0].get<int>(), r[1].get<int>()});
            }
        }
        s.levels.push_back(std::move(level));
    }
    return s;
}

int CatalogueSource::StarsToUnlock(int regularIndex) const {
    // regularIndex counts from 0. With 2 free pieces, indexes 0 and 1 give 0 or less and cost
    // nothing, and index 2 is the first that costs stars.
    int past = regularIndex - freePieces + 1;
    if (past <= 0) return 0;
    // At 1.4 stars per piece, indexes 2, 3 and 4 need 1, 2 and 4 stars (1.4, 2.8, 4.2 rounded
    // down). The small addend keeps a product that should be whole from dropping by one through
    // rounding error.
    return static_cast<int>(std::floor(starsPerPiece * past + 1e-9));
}

} // namespace content
