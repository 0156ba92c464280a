#include "engine/render/Png.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

#include "engine/OutputFile.h"

namespace engine {

bool WritePng(const std::string& path, int w, int h, const uint8_t* rgbaBottomUp, std::string& error) {
    if (w <= 0 || h <= 0 || rgbaBottomUp == nullptr) {
        error = "no pixels";
        return false;
    }
    const size_t stride = size_t(w) * 4;
    std::vector<uint8_t> topDown(stride * size_t(h));
    for (int y = 0; y < h; ++y) {
        std::memcpy(topDown.data() + size_t(y) * stride, rgbaBottomUp + size_t(h - 1 - y) * stride, stride);
    }
    // Encoded in memory first: stb's own file writer does not check its writes.
    std::string encoded;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
    };
    if (stbi_write_png_to_func(append, &encoded, w, h, 4, topDown.data(), int(stride)) == 0) {
        error = "cannot encode the image";
        return false;
    }
    return WriteOutputFile(path, encoded, error);
}

bool WritePng(const std::string& path, int w, int h, const uint8_t* rgbaBottomUp) {
    std::string error;
    return WritePng(path, w, h, rgbaBottomUp, error);
}

bool LoadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgbaBottomUp) {
    w = 0;
    h = 0;
    rgbaBottomUp.clear();
    int width = 0, height = 0, channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (data == nullptr) return false;
    const size_t stride = size_t(width) * 4;
    rgbaBottomUp.resize(stride * size_t(height));
    for (int y = 0; y < height; ++y) {
        std::memcpy(rgbaBottomUp.data() + size_t(y) * stride, data + size_t(height - 1 - y) * stride, stride);
    }
    stbi_image_free(data);
    w = width;
    h = height;
    return true;
}

} // namespace engine
