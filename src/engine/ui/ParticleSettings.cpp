/*
 * Builds particle settings from a JSON object. FromJson starts from a default-constructed
 * ParticleSettings, hands its field values to the readers as fallbacks, and then limits some of
 * the results.
 */
#include "engine/ui/ParticleSettings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/ui/UiJson.h"

namespace engine {

namespace {
// A range is [min, max] or a single number.
Vec2 Range(const nlohmann::json& j, const char* key, Vec2 def) {
    // A single number becomes an equal pair: 3 gives {3, 3}. If ToFloat refuses it, the default
    // range stands.
    if (j.contains(key) && j[key].is_number()) {
        float v = def.x;
        if (!uijson::ToFloat(j[key], v, key)) return def;
        return {v, v};
    }
    Vec2 r = uijson::V2(j, key, def);
    // Puts a reversed pair in order, so [5, 2] is kept as min 2 and max 5.
    if (r.y < r.x) std::swap(r.x, r.y);
    return r;
}
} // namespace

ParticleSettings ParticleSettings::FromJson(const nlohmann::json& j) {
    ParticleSettings s;
    s.sprite = uijson::String(j, "sprite", s.sprite);
    s.loop = uijson::Bool(j, "loop", s.loop);
    s.duration = std::max(0.0f, uijson::Float(j, "duration", s.duration));
    s.rate = std::clamp(uijson::Float(j, "rate", s.rate), 0.0f, c_MaxRate);
    // Limited by c_MaxParticles, not by this system's own maxParticles, which is read afterwards.
    s.burst = std::clamp(uijson::Int(j, "burst", s.burst), 0, c_MaxParticles);
    s.maxParticles = std::clamp(uijson::Int(j, "maxParticles", s.maxParticles), 0, c_MaxParticles);
    s.lifetime = Range(j, "lifetime", s.lifetime);
    s.speed = Range(j, "speed", s.speed);
    s.size = Range(j, "size", s.size);
    s.sizeEnd = uijson::Float(j, "sizeEnd", s.sizeEnd);
    s.gravity = uijson::V2(j, "gravity", s.gravity);
    s.direction = uijson::Float(j, "direction", s.direction);
    s.spread = uijson::Float(j, "spread", s.spread);
    s.radius = std::max(0.0f, uijson::Float(j, "radius", s.radius));
    if (j.contains("colors") && j["colors"].is_array()) {
        std::vector<Color> colors;
        // Entries that are not arrays are skipped, and if none remain the default colours stay.
        for (auto& c : j["colors"])
            if (c.is_array()) colors.push_back(uijson::ColorOf(c, Color{}));
        if (!colors.empty()) s.colors = std::move(colors);
    }
    s.fadeOut = uijson::Bool(j, "fadeOut", s.fadeOut);
    s.playOnAwake = uijson::Bool(j, "playOnAwake", s.playOnAwake);
    return s;
}

} // namespace engine
