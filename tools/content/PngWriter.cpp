#include "PngWriter.h"

#include <fstream>

// The tool carries its own copy of the PNG writer, private to this file, so that it links with or without
// the engine's stb implementation. Build with -DMEMODRAW_CONTENTTOOL_STB_IMPL=0 to use the engine's one.
#ifndef MEMODRAW_CONTENTTOOL_STB_IMPL
#define MEMODRAW_CONTENTTOOL_STB_IMPL 1
#endif
#if MEMODRAW_CONTENTTOOL_STB_IMPL
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace content {

std::string PngWriter::Encode(const Raster& raster) {
    std::vector<uint8_t> rgba = raster.ToRgba8();
    stbi_write_png_compression_level = 8;
    stbi_write_force_png_filter = -1; // per-row choice of filter; deterministic for the same pixels
    std::string bytes;
    auto sink = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(sink, &bytes, raster.Width(), raster.Height(), 4, rgba.data(),
                                raster.Width() * 4))
        return {};
    return bytes;
}

bool PngWriter::Write(const std::filesystem::path& file, const Raster& raster, std::string& error) {
    std::string bytes = Encode(raster);
    if (bytes.empty()) {
        error = "cannot encode " + file.string();
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

} // namespace content
