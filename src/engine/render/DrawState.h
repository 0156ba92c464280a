#pragma once
// What every Raster primitive takes besides its shape: colour, fades, clip, material effects, filter.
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
};

} // namespace engine
