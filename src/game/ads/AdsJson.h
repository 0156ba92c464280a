#pragma once
// Reading the ad settings assets: a missing value keeps its default, a mistyped one keeps it too and is
// reported once on the log, so a broken asset never stops the game.
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace adsjson {

// Logs "<asset>: <field> <problem>" as an error line.
void Report(const std::string& asset, const std::string& field, const std::string& problem);

bool Bool(const nlohmann::json& j, const char* key, bool def, const std::string& asset);
int Int(const nlohmann::json& j, const char* key, int def, const std::string& asset);
float Float(const nlohmann::json& j, const char* key, float def, const std::string& asset);
std::string String(const nlohmann::json& j, const char* key, const std::string& def,
                   const std::string& asset);

// An enumeration written as its name or as its number; numbers outside the names are kept as they are.
int Enum(const nlohmann::json& j, const char* key, int def,
         std::initializer_list<std::pair<const char*, int>> names, const std::string& asset);

} // namespace adsjson
