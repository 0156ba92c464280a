#include "engine/render/Png.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace engine {

bool WritePng(const std::string& path, int w, int h, const uint8_t* rgbaBottomUp) {
    if (w <= 0 || h <= 0 || rgbaBottomUp == nullptr) return false;
    const size_t stride = size_t(w) * 4;
    std::vector<uint8_t> topDown(stride * size_t(h));
    for (int y = 0; y < h; ++y) {
        std::memcpy(topDown.data() + size_t(y) * stride, rgbaBottomUp + size_t(h - 1 - y) * stride, stride);
    }
    return stbi_write_png(path.c_str(), w, h, 4, topDown.data(), int(stride)) != 0;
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
