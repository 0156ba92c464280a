#pragma once

#include "Raster.h"

#include <string>
#include <vector>

namespace content {

// The full-screen backgrounds shown behind a round (portrait, stretched to the screen).
class BackgroundArt {
  public:
    static constexpr int c_Width = 540;
    static constexpr int c_Height = 960;

    // Names of the background textures ("bg_sky", ...).
    static const std::vector<std::string>& Names();
    static bool Has(const std::string& name);
    static Raster Render(const std::string& name);
};

} // namespace content
