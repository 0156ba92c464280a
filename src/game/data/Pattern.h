#pragma once
// One named pattern of a level: the cover, the drawing layer's look and the brush effect of one layer.
#include <memory>
#include <string>

#include "engine/Texture.h"

namespace engine {
class GameObject;
}

class Pattern {
  public:
    Pattern() = default;
    explicit Pattern(std::string name) : m_PatternName(std::move(name)) {}

    const std::string& PatternName() const { return m_PatternName; }

    // "pattern_" + name and "FX_brush_" + name.
    std::string SpriteName() const { return "pattern_" + m_PatternName; }
    std::string BrushParticlesName() const { return "FX_brush_" + m_PatternName; }

    // Empty when the resource is missing.
    std::shared_ptr<engine::Sprite> Sprite() const;
    engine::GameObject* BrushParticles() const;

    // A pattern without a name, handed out for an index that has no pattern.
    static const Pattern& None();

    std::string m_PatternName;
};
