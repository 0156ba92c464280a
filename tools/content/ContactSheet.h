#pragma once

#include "ContentBuilder.h"
#include "Raster.h"

#include <string>

namespace content {

// One picture that shows every level: its final picture with the grid of its pieces, its patterns, and
// below all levels the UI art, for reviewing the content at a glance.
class ContactSheet {
  public:
    static Raster Make(const ContentBuilder& built);
};

} // namespace content
