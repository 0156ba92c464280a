#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace content {

// Writes JSON for people: objects one member a line, arrays of plain values on one line.
class JsonText {
  public:
    static std::string Format(const nlohmann::ordered_json& j);
};

} // namespace content
