#pragma once

#include "Color.h"
#include "Path.h"
#include "Raster.h"

#include <cstdint>

namespace content {

// Small drawing helpers shared by the generated art (patterns, backgrounds, UI pieces).
class ArtKit {
  public:
    // The dark plum used for every outline, so pictures and UI belong together.
    static Color Ink() { return Color::Rgb(0x3a2f5b); }

    // Vertical gradient from top colour to bottom colour over [y0, y1].
    static Raster::Shader Vertical(const Color& top, const Color& bottom, double y0, double y1);
    // Radial gradient from the centre colour to the edge colour at radius r.
    static Raster::Shader Radial(const Color& centre, const Color& edge, Vec2 c, double r);

    // Draws the path once for every shift by whole tiles that can touch the tile, so the result repeats
    // without seams.
    static void FillWrapped(Raster& r, const Path& path, const Color& color, bool wrapX = true,
                            bool wrapY = true);

    // A deterministic pseudo-random sequence (no library generator, whose output may differ between
    // standard libraries).
    class Random {
      public:
        explicit Random(uint32_t seed) : m_State(seed * 2654435761u + 12345u) {}
        uint32_t Next() {
            m_State ^= m_State << 13;
            m_State ^= m_State >> 17;
            m_State ^= m_State << 5;
            return m_State;
        }
        // Uniform in [lo, hi).
        double Range(double lo, double hi) { return lo + (hi - lo) * (Next() % 100000u) / 100000.0; }

      private:
        uint32_t m_State;
    };

    // Icon glyph paths, drawn in a box of the given size centred on c.
    static Path Check(Vec2 c, double size);
    static Path BackArrow(Vec2 c, double size);
    // Three sliders with their knobs: the settings.
    static Path Sliders(Vec2 c, double size);
    static Path Retry(Vec2 c, double size);
    static Path NextArrow(Vec2 c, double size);
    static Path Home(Vec2 c, double size);
    static Path Play(Vec2 c, double size);
    static Path Heart(Vec2 c, double size);
    static Path Lock(Vec2 c, double size, Path& keyhole);
    static Path Drop(Vec2 c, double size);
    static Path Hand(Vec2 c, double size, Path& cuff);
    static Path Question(Vec2 c, double size);
};

} // namespace content
