#pragma once
// Tolerant readers for the JSON of templates and particle files: a missing or mistyped field gives the
// default, never an exception.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Math.h"

namespace engine::uijson {

float Float(const nlohmann::json& j, const char* key, float def);
int Int(const nlohmann::json& j, const char* key, int def);
bool Bool(const nlohmann::json& j, const char* key, bool def);
std::string String(const nlohmann::json& j, const char* key, const std::string& def = {});
Vec2 V2(const nlohmann::json& j, const char* key, Vec2 def);
Vec4 V4(const nlohmann::json& j, const char* key, Vec4 def);
Color Col(const nlohmann::json& j, const char* key, Color def);
// One JSON number as a float or an int. False when it is not a number; also false, with an error line, when
// it is a number the type cannot hold (1e300 as an int or a float, infinity), so content never converts
// out of range. `what` names the field in that line.
bool ToFloat(const nlohmann::json& v, float& out, const char* what = nullptr);
bool ToInt(const nlohmann::json& v, int& out, const char* what = nullptr);
// An array of numbers into out (up to n values); returns how many were read.
int Numbers(const nlohmann::json& arr, float* out, int n);
Color ColorOf(const nlohmann::json& arr, Color def);

} // namespace engine::uijson
