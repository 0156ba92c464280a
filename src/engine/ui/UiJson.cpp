#include "engine/ui/UiJson.h"

namespace engine::uijson {

namespace {
const nlohmann::json* Field(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}
} // namespace

float Float(const nlohmann::json& j, const char* key, float def) {
    const auto* f = Field(j, key);
    return f && f->is_number() ? f->get<float>() : def;
}

int Int(const nlohmann::json& j, const char* key, int def) {
    const auto* f = Field(j, key);
    return f && f->is_number() ? int(f->get<double>()) : def;
}

bool Bool(const nlohmann::json& j, const char* key, bool def) {
    const auto* f = Field(j, key);
    return f && f->is_boolean() ? f->get<bool>() : def;
}

std::string String(const nlohmann::json& j, const char* key, const std::string& def) {
    const auto* f = Field(j, key);
    return f && f->is_string() ? f->get<std::string>() : def;
}

int Numbers(const nlohmann::json& arr, float* out, int n) {
    if (!arr.is_array()) return 0;
    int k = 0;
    for (auto& v : arr) {
        if (k >= n || !v.is_number()) break;
        out[k++] = v.get<float>();
    }
    return k;
}

Vec2 V2(const nlohmann::json& j, const char* key, Vec2 def) {
    const auto* f = Field(j, key);
    float v[2];
    if (!f || Numbers(*f, v, 2) < 2) return def;
    return {v[0], v[1]};
}

Vec4 V4(const nlohmann::json& j, const char* key, Vec4 def) {
    const auto* f = Field(j, key);
    float v[4] = {0, 0, 0, 0};
    if (!f || Numbers(*f, v, 4) < 1) return def;
    return {v[0], v[1], v[2], v[3]};
}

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
