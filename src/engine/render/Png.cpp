#include "engine/render/Png.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/OutputFile.h"
#include "engine/RegularFile.h"
#include "engine/render/PngAllocator.h"

namespace engine {

namespace {

// The largest block the decoder may ask for; no cap outside DecodePng (tests read files with stb directly).
thread_local size_t t_PngBlockCap = std::numeric_limits<size_t>::max();

class PngBlockCap {
  public:
    explicit PngBlockCap(size_t cap) : m_Previous(t_PngBlockCap) { t_PngBlockCap = cap; }
    ~PngBlockCap() { t_PngBlockCap = m_Previous; }
    PngBlockCap(const PngBlockCap&) = delete;
    PngBlockCap& operator=(const PngBlockCap&) = delete;

  private:
    size_t m_Previous;
};

uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

std::string ChunkType(const uint8_t* p) {
    std::string type;
    for (int i = 0; i < 4; ++i)
        type += (p[i] >= 0x20 && p[i] < 0x7f) ? char(p[i]) : '?';
    return type;
}

constexpr uint8_t c_PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint32_t c_MaxChunkLength = 0x7fffffffu; // the PNG format's own limit

// Channels of a PNG colour type; 0 for a type the format does not have.
int ChannelsOf(uint8_t colourType) {
    switch (colourType) {
    case 0:
        return 1; // grey
    case 2:
        return 3; // RGB
    case 3:
        return 1; // palette index
    case 4:
        return 2; // grey and alpha
    case 6:
        return 4; // RGBA
    default:
        return 0;
    }
}

// The largest block a decode of this header can need: the inflated rows (a filter byte each), the 16-bit
// RGBA working image, or the compressed data itself, with room for the small tables.
size_t DecodeBlockCap(const uint8_t* ihdr, size_t fileSize) {
    const size_t w = ReadBigEndian32(ihdr), h = ReadBigEndian32(ihdr + 4);
    const size_t depth = ihdr[8], channels = size_t(ChannelsOf(ihdr[9]));
    const size_t rows = h * (1 + (w * channels * depth + 7) / 8);
    const size_t working = w * h * 8;
    return std::max({rows, working, fileSize}) + (size_t(64) << 10);
}

} // namespace

namespace png_allocator {

// Zeroed: on some corrupt streams stb reads bytes of a block it never wrote, so a broken file decoded one
// way on one call and failed on the next (found by the png fuzz target).
void* Allocate(size_t bytes) {
    return bytes > t_PngBlockCap ? nullptr : std::calloc(1, bytes);
}
void* Reallocate(void* block, size_t bytes) {
    return bytes > t_PngBlockCap ? nullptr : std::realloc(block, bytes);
}
void Release(void* block) {
    std::free(block);
}

} // namespace png_allocator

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

std::string CheckPngHeader(const uint8_t* data, size_t size, int* w, int* h) {
    if (w) *w = 0;
    if (h) *h = 0;
    if (size > PngLimits::c_MaxFileBytes)
        return "the file has " + std::to_string(size) + " bytes, more than the limit of " +
               std::to_string(PngLimits::c_MaxFileBytes);
    if (!data || size < sizeof c_PngSignature ||
        std::memcmp(data, c_PngSignature, sizeof c_PngSignature) != 0)
        return "not a PNG file (no PNG signature)";
    size_t at = sizeof c_PngSignature;
    bool first = true;
    while (at < size) {
        if (size - at < 12) return "the file ends inside a chunk header at byte " + std::to_string(at);
        const uint32_t length = ReadBigEndian32(data + at);
        const std::string type = ChunkType(data + at + 4);
        if (length > c_MaxChunkLength)
            return "chunk " + type + " claims " + std::to_string(length) +
                   " bytes, more than a PNG chunk holds";
        if (size_t(length) > size - at - 12)
            return "chunk " + type + " claims " + std::to_string(length) + " bytes, but only " +
                   std::to_string(size - at - 12) + " follow in the file";
        const uint8_t* body = data + at + 8;
        if (first) {
            if (type != "IHDR" || length != 13) return "the first chunk is not a PNG header (IHDR)";
            const uint32_t width = ReadBigEndian32(body), height = ReadBigEndian32(body + 4);
            if (width == 0 || height == 0 || width > uint32_t(PngLimits::c_MaxSide) ||
                height > uint32_t(PngLimits::c_MaxSide))
                return "the image is " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels; each side must be 1 to " + std::to_string(PngLimits::c_MaxSide);
            if (ChannelsOf(body[9]) == 0) return "unknown PNG colour type " + std::to_string(body[9]);
            if (w) *w = int(width);
            if (h) *h = int(height);
            first = false;
        }
        at += 12 + size_t(length);
        if (type == "IEND") break;
    }
    if (first) return "the file has no PNG header (IHDR)";
    return {};
}

bool DecodePng(const uint8_t* data, size_t size, int& w, int& h, std::vector<uint8_t>& rgbaBottomUp,
               std::string* why) {
    w = 0;
    h = 0;
    rgbaBottomUp.clear();
    int headerW = 0, headerH = 0;
    std::string problem = CheckPngHeader(data, size, &headerW, &headerH);
    if (!problem.empty()) {
        if (why) *why = problem;
        return false;
    }
    stbi_uc* pixels = nullptr;
    int width = 0, height = 0, channels = 0;
    {
        PngBlockCap cap(DecodeBlockCap(data + sizeof c_PngSignature + 8, size));
        pixels = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
    }
    if (pixels == nullptr || width != headerW || height != headerH) {
        // stb leaves no reason for some failures.
        const char* reason = pixels ? "size differs" : stbi_failure_reason();
        if (why) *why = std::string("cannot be decoded (") + (reason ? reason : "no reason given") + ")";
        stbi_image_free(pixels);
        return false;
    }
    const size_t stride = size_t(width) * 4;
    rgbaBottomUp.resize(stride * size_t(height));
    for (int y = 0; y < height; ++y) {
        std::memcpy(rgbaBottomUp.data() + size_t(y) * stride, pixels + size_t(height - 1 - y) * stride,
                    stride);
    }
    stbi_image_free(pixels);
    w = width;
    h = height;
    return true;
}

namespace {

// The whole file, when it is a regular file within the size limit; else the reason.
std::string ReadImageFile(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::string data, why;
    const FileRead read = ReadRegularFile(path, data, PngLimits::c_MaxFileBytes, why);
    if (read == FileRead::Missing) return "not found";
    if (read == FileRead::Failed) return why;
    bytes.assign(data.begin(), data.end());
    return {};
}

} // namespace

bool LoadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgbaBottomUp, std::string* why) {
    w = 0;
    h = 0;
    rgbaBottomUp.clear();
    std::vector<uint8_t> bytes;
    if (std::string problem = ReadImageFile(path, bytes); !problem.empty()) {
        if (why) *why = std::move(problem);
        return false;
    }
    return DecodePng(bytes.data(), bytes.size(), w, h, rgbaBottomUp, why);
}

std::string CheckPngFile(const std::string& path, int* w, int* h) {
    if (w) *w = 0;
    if (h) *h = 0;
    std::vector<uint8_t> bytes;
    std::string problem = ReadImageFile(path, bytes);
    return problem.empty() ? CheckPngHeader(bytes.data(), bytes.size(), w, h) : problem;
}

} // namespace engine
