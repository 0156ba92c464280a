#pragma once
// A painted texture shown as a smooth shape. Its painted texels (alpha > 0) are blurred into a field at the
// texture's size (SmoothField); a draw magnifies the field bilinearly and cuts it with a soft threshold at
// one half (Raster::DrawSmoothMask), so edges and corners come out round and anti-aliased at any scale
// instead of as texel squares, while straight edges stay where the painted texels end.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/RenderTypes.h"

namespace engine {

class Texture;

struct SmoothMaskStyle {
    // Reach of the blur in texels (a tent of this radius along each axis): the rounding of corners.
    int radius = 3;
    // How much darker than the middle the band just inside the edge is, 0..1 (ink that pools at the rim).
    float rim = 0.0f;
    // Strength of a fixed blotchy grain over the fill, 0..1.
    float grain = 0.0f;
    // Without mixing the fill is the draw's colour. With it, the fill comes from the painted texels' own
    // colours: their red, green and blue shares pick channels[0], [1] and [2] (a two-colour grading shown in
    // a palette of one's own); the draw's colour then gives only the alpha.
    bool mixChannels = false;
    ColorF channels[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
};

// The largest field alpha of each field row and of each run of c_Run texels along it, kept with the field:
// a draw passes over what stays below its cut without sampling it.
struct SmoothPeaks {
    static constexpr int c_RunShift = 3;
    static constexpr int c_Run = 1 << c_RunShift;
    const uint8_t* rows = nullptr; // per field row
    const uint8_t* runs = nullptr; // per field row, runsPerRow values
    int runsPerRow = 0;
};

// The field of one texture: per texel, alpha = the tent-weighted share of painted texels around it, and
// colour = their weighted mean colour (0 where none is near). Kept up to date from the texture's writes.
class SmoothField {
  public:
    SmoothField() = default;
    SmoothField(const SmoothField&) = delete;
    SmoothField& operator=(const SmoothField&) = delete;

    // Brings the field up to date with source (only around what was written since the last call, when the
    // texture can tell) and returns it; empty for an empty source or a radius below 0.
    const std::shared_ptr<Texture>& Update(const Texture& source, int radius);
    const std::shared_ptr<Texture>& Field() const { return m_Field; }
    // Where the field has anything to show (empty views before the first Update).
    SmoothPeaks Peaks() const { return {m_RowPeaks.data(), m_RunPeaks.data(), m_RunsPerRow}; }

  private:
    void Rebuild(const Texture& source, int x0, int y0, int x1, int y1);

    std::shared_ptr<Texture> m_Field;
    uint64_t m_SourceId = 0;
    uint64_t m_SourceRevision = 0;
    int m_Radius = -1;
    // Sums (weight, weighted r, g, b) of the rows being worked on: horizontal ones in a ring, vertical ones.
    std::vector<uint16_t> m_Ring;
    std::vector<uint8_t> m_RingInked;
    std::vector<uint32_t> m_Rows;
    std::vector<uint8_t> m_RowPeaks, m_RunPeaks;
    int m_RunsPerRow = 0;
};

} // namespace engine
