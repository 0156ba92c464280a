/*
 * Reads typed fields from a parsed JSON value and turns each problem into an issue instead of an
 * exception. The typed readers share one path: Get finds the key, an absent key gives the default
 * (with an issue if required), a wrong type gives the default and an issue, and only a checked
 * value is converted. Issues go to a list the caller owns, so several readers with different
 * prefixes can fill the same one.
 */
#include "JsonReader.h"

#include <cmath>
#include <limits>

#include "engine/Resources.h"

namespace {
// Static, because Array returns a reference that must stay valid after the call.
const nlohmann::json& EmptyArray() {
    static const nlohmann::json empty = nlohmann::json::array();
    return empty;
}

// Accepts only integers that fit an int and leaves out untouched otherwise; 2.0 is refused because
// JSON stores it as a float.
bool ToInt(const nlohmann::json& j, int& out) {
    // Unsigned comes first because is_number_integer is also true for unsigned values, and reading
    // a huge one as int64_t would wrap: 18446744073709551615 would become -1 and pass the range
    // test.
    if (j.is_number_unsigned()) {
        auto v = j.get<uint64_t>();
        if (v > (uint64_t)std::numeric_limits<int>::max()) return false;
        out = (int)v;
        return true;
    }
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        out = (int)v;
        return true;
    }
    return false;
}
} // namespace

std::string JsonReader::Show(const nlohmann::json& j) {
    // The replace handler matters: by default dump throws on invalid UTF-8, and this text is built
    // while reporting bad data.
    std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // 57 characters plus three dots keep the result at 60.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

// Both arguments are kept by reference, so the JSON value and the issue list must outlive the
// reader.
JsonReader::JsonReader(const nlohmann::json& json, Issues& issues, std::string prefix)
    : m_Json(json), m_Issues(issues), m_Prefix(std::move(prefix)) {}

bool JsonReader::Has(const std::string& key) const {
    return Get(key) != nullptr;
}

// The pointer leads into the document itself. A key with an explicit null is present, so it yields
// a non-null pointer and the typed readers report a wrong type, not a missing field.
const nlohmann::json* JsonReader::Get(const std::string& key) const {
    if (!m_Json.is_object()) return nullptr;
    auto it = m_Json.find(key);
    return it == m_Json.end() ? nullptr : &*it;
}

void JsonReader::Add(const std::string& field, const std::string& text, bool fatal) {
    m_Issues.push_back({field, text, fatal});
}

int JsonReader::Int(const std::string& key, int def, bool required, bool fatal) {
    const nlohmann::json* j = Get(key);
    if (!j) {
        if (required) Add(Field(key), "missing (an integer)", fatal);
        return def;
    }
    int v = 0;
    if (!ToInt(*j, v)) {
        Add(Field(key), "must be a 32-bit integer, is " + Show(*j), fatal);
        return def;
    }
    return v;
}

float JsonReader::Float(const std::string& key, float def, bool required, bool fatal) {
    const nlohmann::json* j = Get(key);
    if (!j) {
        if (required) Add(Field(key), "missing (a number)", fatal);
        return def;
    }
    if (!j->is_number()) {
        Add(Field(key), "must be a number, is " + Show(*j), fatal);
        return def;
    }
    // Tested as a double: converting a double beyond the float range is undefined.
    const double v = j->get<double>();
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too. 1e39 is a valid double but lies above the float limit of about 3.4e38.
    if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) {
        Add(Field(key), "is beyond the range of a float, is " + Show(*j), fatal);
        return def;
    }
    return float(v);
}

bool JsonReader::Bool(const std::string& key, bool def, bool required, bool fatal) {
    const nlohmann::json* j = Get(key);
    if (!j) {
        if (required) Add(Field(key), "missing (true or false)", fatal);
        return def;
    }
    if (!j->is_boolean()) {
        Add(Field(key), "must be true or false, is " + Show(*j), fatal);
        return def;
    }
    return j->get<bool>();
}

std::string JsonReader::String(const std::string& key, const std::string& def, bool required, bool fatal) {
    const nlohmann::json* j = Get(key);
    if (!j) {
        if (required) Add(Field(key), "missing (a string)", fatal);
        return def;
    }
    if (!j->is_string()) {
        Add(Field(key), "must be a string, is " + Show(*j), fatal);
        return def;
    }
    return j->get<std::string>();
}

engine::Vector2Int JsonReader::Pair(const std::string& key, engine::Vector2Int def, bool required,
                                    bool fatal) {
    const nlohmann::json* j = Get(key);
    if (!j) {
        if (required) Add(Field(key), "missing (an array of two integers)", fatal);
        return def;
    }
    engine::Vector2Int v;
    // The size is tested before the elements are indexed. Since v is separate from def, [3, "a"]
    // returns the whole default and not a half-read pair.
    if (!j->is_array() || j->size() != 2 || !ToInt((*j)[0], v.x) || !ToInt((*j)[1], v.y)) {
        Add(Field(key), "must be an array of two integers, is " + Show(*j), fatal);
        return def;
    }
    return v;
}

const nlohmann::json& JsonReader::Array(const std::string& key, bool required, bool fatal) {
    const nlohmann::json* j = Get(key);
    if (!j) {
        if (required) Add(Field(key), "missing (an array)", fatal);
        return EmptyArray();
    }
    if (!j->is_array()) {
        Add(Field(key), "must be an array, is " + Show(*j), fatal);
        return EmptyArray();
    }
    return *j;
}

// Meant for a name whose load has just failed: if the name is valid and its file exists, the
// content is taken to be at fault. The name test comes first so that an invalid name is not looked
// up as a file.
std::string JsonReader::WhyDataMissing(const std::string& name) {
    std::string file = "data/" + name + ".json";
    if (!engine::Resources::IsValidName(name)) return "\"" + name + "\" is not a valid asset name";
    if (engine::Resources::HasFile("data", name, ".json")) return "is not valid JSON (" + file + ")";
    return "not found (" + file + ")";
}
