#pragma once
// How a filled image shows part of itself; shared by the UI toolkit's Image and the renderer's fill
// primitive.
namespace engine {

enum class FillMethod { Horizontal, Vertical, Radial360 };

} // namespace engine
