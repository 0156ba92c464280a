#include "engine/render/Effects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Integer hash of a lattice point to 0..1 (deterministic on every platform).
float LatticeValue(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return float(h >> 8) * (1.0f / 16777216.0f);
}

// Smooth value noise whose lattice repeats every `period` cells.
float ValueNoise(float x, float y, uint32_t seed, int period) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = ((int(fx) % period) + period) % period, iy = ((int(fy) % period) + period) % period;
    const int jx = (ix + 1) % period, jy = (iy + 1) % period;
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = LatticeValue(ix, iy, seed), b = LatticeValue(jx, iy, seed);
    const float c = LatticeValue(ix, jy, seed), d = LatticeValue(jx, jy, seed);
    const float bottom = a + (b - a) * tx, top = c + (d - c) * tx;
    return bottom + (top - bottom) * ty;
}

// Width of the soft edge of the dissolve, as a share of the noise range.
constexpr float c_EdgeWidth = 0.06f;

} // namespace

StencilComp Effects::StencilCompFromInt(int value) {
    if (value < 0 || value > 8) return StencilComp::Disabled;
    return StencilComp(value);
}

bool Effects::StencilPasses(StencilComp comp, uint8_t ref, uint8_t value) {
    switch (comp) {
    case StencilComp::Disabled:
    case StencilComp::Always:
        return true;
    case StencilComp::Never:
        return false;
    case StencilComp::Less:
        return ref < value;
    case StencilComp::Equal:
        return ref == value;
    case StencilComp::LessEqual:
        return ref <= value;
    case StencilComp::Greater:
        return ref > value;
    case StencilComp::NotEqual:
        return ref != value;
    case StencilComp::GreaterEqual:
        return ref >= value;
    }
    return true;
}

uint8_t Effects::UncoverNoise(float cellX, float cellY) {
    // Two octaves; the finer one at twice the frequency keeps the whole pattern periodic.
    const float n =
        0.65f * ValueNoise(cellX, cellY, 0x9e3779b9u, c_NoisePeriod) +
        0.35f * ValueNoise(cellX * 2.0f + 0.37f, cellY * 2.0f + 0.71f, 0x85ebca6bu, 2 * c_NoisePeriod);
    return uint8_t(std::clamp(int(n * 255.0f), 0, 254));
}

const uint8_t* Effects::UncoverNoiseTable() {
    static const std::vector<uint8_t> s_Table = [] {
        std::vector<uint8_t> t(size_t(c_NoiseTableSize) * c_NoiseTableSize);
        for (int y = 0; y < c_NoiseTableSize; ++y) {
            for (int x = 0; x < c_NoiseTableSize; ++x) {
                t[size_t(y) * c_NoiseTableSize + size_t(x)] = UncoverNoise(
                    (float(x) + 0.5f) / c_NoiseTexelsPerCell, (float(y) + 0.5f) / c_NoiseTexelsPerCell);
            }
        }
        return t;
    }();
    return s_Table.data();
}

uint8_t Effects::UncoverCoverage(uint8_t noise, float uncover) {
    if (uncover <= 0.0f) return 255;
    if (uncover >= 1.0f) return 0;
    // The threshold sweeps from just below the lowest noise to just above the highest one, so that 0 keeps
    // every pixel and 1 removes every pixel, with a short soft edge in between.
    const float threshold = uncover * (1.0f + c_EdgeWidth) - c_EdgeWidth;
    const float c = (float(noise) / 255.0f - threshold) / c_EdgeWidth;
    return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

float Effects::UncoverCellSize(float width, float height) {
    return std::max(2.0f, std::max(width, height) / 12.0f);
}

} // namespace engine
