#pragma once

#include "Raster.h"

#include <filesystem>
#include <string>

namespace content {

// Writes PNG files with fixed encoder settings, so the same pixels always give the same bytes.
class PngWriter {
  public:
    // The PNG bytes of the picture (8-bit RGBA, top row first); empty if encoding failed.
    static std::string Encode(const Raster& raster);
    static bool Write(const std::filesystem::path& file, const Raster& raster, std::string& error);
};

} // namespace content
