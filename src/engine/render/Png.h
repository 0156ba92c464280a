#pragma once
// PNG files to and from the engine's pixel layout (RGBA8, straight alpha, rows from the bottom up).
// Image files store the top row first; these helpers flip the rows on the way.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes w x h pixels as an RGBA PNG; false when the file cannot be written (error: why), and then no
// partly written file is left.
bool WritePng(const std::string& path, int w, int h, const uint8_t* rgbaBottomUp, std::string& error);
bool WritePng(const std::string& path, int w, int h, const uint8_t* rgbaBottomUp);
// Reads a PNG (or any image stb_image reads) as RGBA8; false, with w, h and the pixels left empty,
// when the file is missing or cannot be decoded.
bool LoadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgbaBottomUp);

} // namespace engine
