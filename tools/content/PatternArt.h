#pragma once

#include "Raster.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace content {

// The tileable patterns of the covers and drawing layers, the cover of hidden pieces, and the brush
// particles that go with each pattern.
class PatternArt {
  public:
    static constexpr int c_Size = 256;

    // Every pattern name a level may use (without the "pattern_" prefix and without "hidden").
    static const std::vector<std::string>& Names();
    static bool Has(const std::string& name);

    // A seamless c_Size x c_Size tile; "hidden" gives the cover of pieces not yet completed.
    static Raster Render(const std::string& name);
    // The particle template "FX_brush_" + name.
    static nlohmann::ordered_json Particles(const std::string& name);
};

} // namespace content
