/*
 * Turns JSON values into plain C++ ones, falling back to the caller's default. Each reader looks
 * its key up through Find and checks the stored type before converting, so a mismatch ends in
 * Report and the default instead of a JSON exception. Int and Enum share ToInt for the range
 * check.
 */
#include "AdsJson.h"

#include <cmath>
#include <limits>

#include "engine/Log.h"

namespace adsjson {

namespace {
// A key that holds null is found, so the readers report it as mistyped, unlike a missing key.
const nlohmann::json* Find(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

bool ToInt(const nlohmann::json& v, int& out) {
    if (v.is_number_integer() || v.is_number_unsigned()) {
        // The library counts unsigned numbers as integers too, so they are tested first: a value
        // above the int64_t range would wrap and could pass the signed test. 3000000000 is refused
        // here.
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max()))
            return false;
        if (v.is_number_integer()) {
            auto n = v.get<int64_t>();
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
        }
        out = int(v.get<int64_t>());
        return true;
    }
    return false;
}
} // namespace

void Report(const std::string& asset, const std::string& field, const std::string& problem) {
    engine::Log::Error(asset + ": " + field + " " + problem);
}

bool Bool(const nlohmann::json& j, const char* key, bool def, const std::string& asset) {
    const nlohmann::json* v = Find(j, key);
    if (!v) return def;
    if (!v->is_boolean()) {
        Report(asset, key, "must be true or false");
        return def;
    }
    return v->get<bool>();
}

int Int(const nlohmann::json& j, const char* key, int def, const std::string& asset) {
    const nlohmann::json* v = Find(j, key);
    if (!v) return def;
    int out = def;
    if (!ToInt(*v, out)) {
        Report(asset, key, "must be a 32-bit integer");
        return def;
    }
    return out;
}

float Float(const nlohmann::json& j, const char* key, float def, const std::string& asset) {
    const nlohmann::json* v = Find(j, key);
    if (!v) return def;
    // Finiteness is tested after narrowing: 1e39 fits a double but not a float.
    if (!v->is_number() || !std::isfinite(float(v->get<double>()))) {
        Report(asset, key, "must be a number");
        return def;
    }
    return float(v->get<double>());
}

std::string String(const nlohmann::json& j, const char* key, const std::string& def,
                   const std::string& asset) {
    const nlohmann::json* v = Find(j, key);
    if (!v) return def;
    if (!v->is_string()) {
        Report(asset, key, "must be a string");
        return def;
    }
    return v->get<std::string>();
}

int Enum(const nlohmann::json& j, const char* key, int def,
         std::initializer_list<std::pair<const char*, int>> names, const std::string& asset) {
    const nlohmann::json* v = Find(j, key);
    if (!v) return def;
    int out = def;
    // A number is taken before the names and not compared with them; a string must match a name
    // exactly.
    if (ToInt(*v, out)) return out;
    if (v->is_string()) {
        for (auto& [name, value] : names)
            if (v->get<std::string>() == name) return value;
    }
    std::string known;
    for (auto& [name, value] : names)
        known += (known.empty() ? "" : ", ") + std::string(name);
    Report(asset, key, "must be one of " + known + " (or its number)");
    return def;
}

} // namespace adsjson
