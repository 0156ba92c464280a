#pragma once
// PNG files <-> RGBA8 pixel arrays in the engine's layout (bottom row first).
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
bool LoadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgbaBottomUp);
bool WritePng(const std::string& path, int w, int h, const uint8_t* rgbaBottomUp);
} // namespace engine
