#pragma once
// Stencil comparison, numbered like the engine's material property "_StencilComp" (6 is "not equal").
// The test compares the draw's reference value with the stencil byte: Equal passes where stencil == ref.
// Shared by the renderer and the UI toolkit's masks, so both read the material value the same way.

namespace engine {

enum class StencilComp : int {
    Disabled = 0,
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

} // namespace engine
