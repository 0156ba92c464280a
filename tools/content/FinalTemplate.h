#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace content {

// The object template of a level's final picture: the assembled picture, a few sparkles, and an animation
// controller whose "Happy_End" trigger plays a short celebration (a bounce with a wiggle while the
// sparkles flash).
class FinalTemplate {
  public:
    static nlohmann::ordered_json Make(const std::string& name, const std::string& sprite, int width,
                                       int height);
};

} // namespace content
