#pragma once

#include "ContentBuilder.h"
#include "Raster.h"

#include <string>

namespace content {

// One picture that shows every level: its final picture with the grid of its pieces, its patterns, and
// below all levels the UI art, for reviewing the content at a glance. Labels use the game's font file;
// false with the reason when it cannot be read.
class ContactSheet {
  public:
    static bool Make(const ContentBuilder& built, const std::string& fontFile, Raster& sheet,
                     std::string& error);
};

} // namespace content
