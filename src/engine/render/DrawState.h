#pragma once
// What every Raster primitive takes besides its shape: colour, fades, clip, material effects, filter.
#include "engine/Math.h"
#include "engine/render/Effects.h"
#include "engine/render/RenderTypes.h"

#include <optional>

namespace engine {

struct DrawState {
    // The element's colour: multiplies the texture's colour (solid rectangles and text use it as is).
    ColorF color;
    // The product of the enclosing group fades.
    float alpha = 1.0f;
    // Only pixels inside the clip are touched (a scroll view's viewport, for example).
    std::optional<RectF> clip;
    Effects effects;
    // Sampling of scaled images; unscaled, pixel-aligned draws read texels directly either way.
    Filter filter = Filter::Bilinear;
    // Maps the rectangles given to the screen (a rotated element). Images, nine-slices, tiles, linear fills,
    // layers, masks and text follow it, sampled bilinearly with smooth outer edges; radial fills and
    // particles are drawn unturned.
    Affine2 turn;
};

} // namespace engine
