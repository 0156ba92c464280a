/*
 * Reads single values, vectors and colours out of parsed JSON, with a default for what cannot be
 * used. The keyed readers look the field up through Field and convert it through ToFloat, ToInt or
 * Numbers; the type is tested before each get, so a mismatch does not throw.
 */
#include "engine/ui/UiJson.h"

#include <cfloat>
#include <climits>

#include "engine/Log.h"

namespace engine::uijson {

namespace {
// The pointer leads into j and is valid only as long as j is unchanged. Null when j is no object
// or lacks the key.
const nlohmann::json* Field(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// Returns false so that a converter can log and fail in one statement.
bool OutOfRange(const nlohmann::json& v, const char* what) {
    Log::Error(std::string("UI JSON: ") + (what ? std::string("\"") + what + "\" " : "") +
               "is out of range: " + v.dump());
    return false;
}
} // namespace

bool ToFloat(const nlohmann::json& v, float& out, const char* what) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!(d >= -double(FLT_MAX) && d <= double(FLT_MAX))) return OutOfRange(v, what); // also NaN
    out = float(d);
    return true;
}

bool ToInt(const nlohmann::json& v, int& out, const char* what) {
    if (!v.is_number()) return false;
    // Compared as double, where int's limits are exact: 2147483647.9 passes and becomes
    // 2147483647, while 2147483648 is refused. NaN fails both comparisons.
    const double d = v.get<double>();
    // A fraction is cut toward zero, so anything short of one past either end fits.
    if (!(d > double(INT_MIN) - 1.0 && d < double(INT_MAX) + 1.0)) return OutOfRange(v, what);
    out = int(d);
    return true;
}

float Float(const nlohmann::json& j, const char* key, float def) {
    const auto* f = Field(j, key);
    float v = def;
    return f && ToFloat(*f, v, key) ? v : def;
}

int Int(const nlohmann::json& j, const char* key, int def) {
    const auto* f = Field(j, key);
    int v = def;
    return f && ToInt(*f, v, key) ? v : def;
}

bool Bool(const nlohmann::json& j, const char* key, bool def) {
    const auto* f = Field(j, key);
    return f && f->is_boolean() ? f->get<bool>() : def;
}

std::string String(const nlohmann::json& j, const char* key, const std::string& def) {
    const auto* f = Field(j, key);
    return f && f->is_string() ? f->get<std::string>() : def;
}

// Stops at the first element that does not convert: [1, "a", 3] gives 1, and the rest of out keeps
// its earlier values.
int Numbers(const nlohmann::json& arr, float* out, int n) {
    if (!arr.is_array()) return 0;
    int k = 0;
    for (auto& v : arr) {
        if (k >= n || !ToFloat(v, out[k])) break;
        ++k;
    }
    return k;
}

Vec2 V2(const nlohmann::json& j, const char* key, Vec2 def) {
    const auto* f = Field(j, key);
    float v[2];
    if (!f || Numbers(*f, v, 2) < 2) return def;
    return {v[0], v[1]};
}

// One number is enough, and the others stay 0: [5, 6] gives (5, 6, 0, 0).
Vec4 V4(const nlohmann::json& j, const char* key, Vec4 def) {
    const auto* f = Field(j, key);
    float v[4] = {0, 0, 0, 0};
    if (!f || Numbers(*f, v, 4) < 1) return def;
    return {v[0], v[1], v[2], v[3]};
}

// Needs three numbers; without a fourth, alpha stays 1.
Color ColorOf(const nlohmann::json& arr, Color def) {
    float v[4] = {1, 1, 1, 1};
    int n = Numbers(arr, v, 4);
    if (n < 3) return def;
    return {v[0], v[1], v[2], v[3]};
}

Color Col(const nlohmann::json& j, const char* key, Color def) {
    const auto* f = Field(j, key);
    return f ? ColorOf(*f, def) : def;
}

} // namespace engine::uijson
