#pragma once
// PNG files to and from the engine's pixel layout (RGBA8, straight alpha, rows from the bottom up).
// Image files store the top row first; these helpers flip the rows on the way.
//
// Loading trusts nothing in the file: before anything is decoded the header's size and every chunk's length
// are checked against the limits below, and the decoder may not allocate more than the checked size needs,
// so a small hostile file cannot make it allocate gigabytes (docs/engine.md, Limits).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct PngLimits {
    static constexpr int c_MaxSide = 4096;                     // pixels, width and height each
    static constexpr size_t c_MaxFileBytes = size_t(64) << 20; // bytes of one image file
};

// Writes w x h pixels as an RGBA PNG; false when the file cannot be written (error: why), and then no
// partly written file is left.
bool WritePng(const std::string& path, int w, int h, const uint8_t* rgbaBottomUp, std::string& error);
bool WritePng(const std::string& path, int w, int h, const uint8_t* rgbaBottomUp);

// Reads a PNG as RGBA8; false, with w, h and the pixels left empty, when the file is missing, breaks a limit
// or cannot be decoded. why (when given) then says which, in words fit for an error line.
bool LoadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgbaBottomUp,
             std::string* why = nullptr);
// The same for PNG bytes already in memory.
bool DecodePng(const uint8_t* data, size_t size, int& w, int& h, std::vector<uint8_t>& rgbaBottomUp,
               std::string* why = nullptr);

// Reads a file and makes the checks below without decoding it; empty when it passes, else the reason ("not
// found", "not a regular file", a limit it breaks).
std::string CheckPngFile(const std::string& path, int* w = nullptr, int* h = nullptr);

// The checks made before decoding: the PNG signature, an IHDR chunk first with a size inside the limits,
// and every chunk lying inside the data. Empty when the data passes, else the reason; w and h get the
// header's size when it could be read.
std::string CheckPngHeader(const uint8_t* data, size_t size, int* w = nullptr, int* h = nullptr);

} // namespace engine
