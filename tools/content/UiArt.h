#pragma once

#include "Raster.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace content {

// The art of the screens: buttons, stars, lock, hand, bars, frames, badges, particle sprites and the app
// icon. Sliced pieces carry their nine-slice border (left, bottom, right, top, in pixels).
class UiArt {
  public:
    struct Piece {
        std::string name;
        Raster image;
        std::optional<std::array<int, 4>> border;
        std::string use; // what the piece is for, for the documentation table
    };

    static std::vector<Piece> All();
};

} // namespace content
