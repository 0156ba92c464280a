#pragma once
// The material effects the content's shaders provide, as plain values a draw carries. The UI renderer reads
// the material's named properties into one of these and hands it to the Raster primitives.
#include <cstdint>

#include "engine/render/StencilComp.h"

namespace engine {

struct Effects {
    static constexpr const char* c_MainTexProperty = "_MainTex";
    static constexpr const char* c_OffsetProperty = "_Offset";
    static constexpr const char* c_AlphaProperty = "_Alpha";
    static constexpr const char* c_StencilCompProperty = "_StencilComp";

    // Uncovering dissolve (the float the game names with UiRenderer::SetUncoverProperty): 0 draws the
    // element whole (covered), 1 draws nothing (uncovered); in between, a fixed noise pattern over the
    // element decides which pixels are already gone.
    float uncover = 0.0f;
    // "_Alpha": multiplies the element's alpha, on top of its colour and the group fades.
    float alpha = 1.0f;
    StencilComp stencilComp = StencilComp::Disabled;
    uint8_t stencilRef = 1;

    // An int material value as a comparison; values outside 0..8 count as Disabled.
    static StencilComp StencilCompFromInt(int value);
    // Whether a pixel whose stencil byte is `value` passes the test.
    static bool StencilPasses(StencilComp comp, uint8_t ref, uint8_t value);
    // The dissolve's noise repeats every c_NoisePeriod cells; the table holds one period at
    // c_NoiseTexelsPerCell texels per cell, c_NoiseTableSize texels square.
    static constexpr int c_NoisePeriod = 16;
    static constexpr int c_NoiseTexelsPerCell = 16;
    static constexpr int c_NoiseTableSize = c_NoisePeriod * c_NoiseTexelsPerCell;

    // Noise 0..254 at a point of the element in noise cells (deterministic, smooth between cells).
    static uint8_t UncoverNoise(float cellX, float cellY);
    // UncoverNoise sampled at the texel centres of one period, row by row (made once, kept).
    static const uint8_t* UncoverNoiseTable();
    // Coverage 0..255 that the dissolve leaves at a point whose noise is `noise`, for an uncover amount.
    static uint8_t UncoverCoverage(uint8_t noise, float uncover);
    // The noise cell size for an element of the given size in pixels: about twelve cells across.
    static float UncoverCellSize(float width, float height);
};

} // namespace engine
