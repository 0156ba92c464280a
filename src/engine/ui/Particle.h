#pragma once
// One live particle, in screen pixels (origin bottom-left, y up). The renderer draws it as a square sprite of
// `size` pixels centred on `position`, tinted with `color`.
#include "engine/Math.h"

namespace engine {

struct Particle {
    Vec2 position;
    Vec2 velocity; // pixels per second
    float age = 0; // seconds
    float lifetime = 1;
    float startSize = 10;
    float size = 10; // pixels, now
    Color startColor;
    Color color; // now (faded when the system fades out)
};

} // namespace engine
