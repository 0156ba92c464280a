#pragma once
// How a particle system emits, as the particle files describe it (docs/content.md). Speeds, sizes and gravity
// are in UI units and scale with the emitter like everything else on the canvas.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct ParticleSettings {
    std::string sprite; // sprite name; empty: a plain square
    bool loop = true;
    float duration = 1; // seconds of emission when not looping
    // Bounds of what a file may ask for (docs/engine.md, Limits).
    static constexpr float c_MaxRate = 100000;
    static constexpr int c_MaxParticles = 100000;

    float rate = 10; // particles per second
    int burst = 0;   // particles emitted at once when playing starts
    int maxParticles = 100;
    Vec2 lifetime{1, 1};                // min, max seconds
    Vec2 speed{50, 50};                 // min, max
    Vec2 size{10, 10};                  // min, max
    float sizeEnd = 1;                  // size at the end of life, as a factor of the start size
    Vec2 gravity{0, 0};                 // units per second squared
    float direction = 90;               // degrees, counter-clockwise from the right; 90 is up
    float spread = 360;                 // degrees around the direction
    float radius = 0;                   // particles start anywhere in a circle of this radius
    std::vector<Color> colors{Color{}}; // each particle takes one at random
    bool fadeOut = false;               // alpha falls to 0 over the particle's life
    bool playOnAwake = true;            // starts playing whenever its object becomes active

    // Fields that are missing or mistyped keep their defaults.
    static ParticleSettings FromJson(const nlohmann::json& desc);
};

} // namespace engine
