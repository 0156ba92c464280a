#pragma once
// Eight pixels at a time of a smooth mask's row (Raster::DrawSmoothMask) for processors with AVX2: the same
// integer arithmetic as Raster's own loops, so that both give the same bytes. Only SmoothInkAvx2.cpp is
// compiled for AVX2; Raster calls these when SpanBlend::WideVectors() says the processor has it.
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) &&                  \
    !defined(ENGINE_RENDER_NO_SIMD)
#define ENGINE_SMOOTH_INK_AVX2 1
#endif

namespace engine {

// What a row's kernels read. Columns: the field's texel columns blended vertically (one alpha, or four
// premultiplied channels per texel, the one past the last repeating it); left: per pixel, its left column;
// weight: per pixel, the right column's weight; pairWeights: the same by pixel pair, four lanes per channel
// (left weights of pixels i and i + 1, then their right weights).
struct SmoothInkRow {
    const uint16_t* columns = nullptr;
    const int32_t* left = nullptr;
    const uint16_t* weight = nullptr;
    const uint16_t* pairWeights = nullptr;
    int cut = -1; // field alphas 0 .. cut show nothing
};

// One colour, as Raster's look table has it: the threshold as a ramp (ramp[j] = curve[rampFrom + j], 255 from
// rampFrom + 32 on), times alpha; per step q of field alpha (a >> 2) the shade, shadeLow below 32 and
// shadeHigh[q - 32] from there; per step g of grain noise (noise >> 3) the grain, when noise is not null
// (per pixel, from pixel 0 of the row); the colour times their product.
struct SmoothInkOne {
    uint8_t ramp[32] = {};
    int rampFrom = 0;
    uint8_t alpha = 255;
    uint8_t shadeLow = 255;
    uint8_t shadeHigh[32] = {};
    uint8_t grain[32] = {};
    const uint8_t* noise = nullptr;
    uint8_t colour[3] = {};
};

// Mixed channels. The threshold as a ramp: ramp[j] = curve[row.cut + j], 255 from row.cut + 32 on (so
// row.cut >= 0 and the soft band at most 32 wide); perAlpha[a] = unpremultiplying multiplier | shade << 16;
// alpha: the draw's alpha; mix[from][to] the mix colours; grainLine[(grainStart + i) & grainMask] the grain
// of pixel i (eight in order from any start); straight: the field is opaque (not premultiplied).
struct SmoothInkMix {
    uint8_t ramp[32] = {};
    const uint32_t* perAlpha = nullptr;
    uint8_t alpha = 255;
    uint8_t mix[3][3] = {};
    const uint8_t* grainLine = nullptr;
    int grainStart = 0, grainMask = 0;
    bool straight = false;
};

#if ENGINE_SMOOTH_INK_AVX2
// Finished pixels from i on, eight at a time while i + 8 <= end; returns where it stopped.
// columns: how many the row's columns hold.
int SmoothInkAvx2One(const SmoothInkRow& row, const SmoothInkOne& look, int i, int end, std::size_t columns,
                     uint8_t* out);
// i even (pixel pairs as pairWeights has them).
int SmoothInkAvx2Mix(const SmoothInkRow& row, const SmoothInkMix& look, int i, int end, uint8_t* out);
// The four-channel columns [t, end) of two field rows, premultiplied unless straight, as Raster's vertical
// pass blends them; returns where it stopped.
int SmoothInkAvx2Columns(const uint8_t* row0, const uint8_t* row1, uint32_t fv, int t, int end, bool straight,
                         uint16_t* col);
// The alpha columns [t, end) of two field rows (RGBA texels) blended with weight fv; returns where it
// stopped.
int SmoothInkAvx2AlphaColumns(const uint8_t* row0, const uint8_t* row1, uint32_t fv, int t, int end,
                              uint16_t* col);
#endif

} // namespace engine
