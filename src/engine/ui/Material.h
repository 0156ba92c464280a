#pragma once
// A material: a named effect (the shader the renderer runs) and the named properties it reads.
//
// Images share their material until one asks for its own copy (Graphic::material()); a copy is independent
// from then on. Every Set* bumps the revision, so a renderer can tell that something changed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine {

class Material {
  public:
    static constexpr const char* c_DefaultEffect = "default";

    explicit Material(std::string effect = c_DefaultEffect);
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    const std::string& Effect() const { return m_Effect; }
    void SetEffect(const std::string& effect);
    const std::string& Name() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }

    // Absent properties read as 0, a zero vector or no texture.
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    bool HasFloat(const std::string& name) const { return m_Floats.count(name) != 0; }

    void SetVector(const std::string& name, Vec4 value);
    Vec4 GetVector(const std::string& name) const;
    bool HasVector(const std::string& name) const { return m_Vectors.count(name) != 0; }

    void SetInt(const std::string& name, int value);
    int GetInt(const std::string& name) const;
    bool HasInt(const std::string& name) const { return m_Ints.count(name) != 0; }

    void SetTexture(const std::string& name, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    bool HasTexture(const std::string& name) const { return m_Textures.count(name) != 0; }

    // A property of this name of any kind.
    bool HasProperty(const std::string& name) const;

    uint64_t Revision() const { return m_Revision; }

    // For the renderer and tools.
    const std::map<std::string, float>& Floats() const { return m_Floats; }
    const std::map<std::string, Vec4>& Vectors() const { return m_Vectors; }
    const std::map<std::string, int>& Ints() const { return m_Ints; }
    const std::map<std::string, std::shared_ptr<Texture>>& Textures() const { return m_Textures; }

  private:
    std::string m_Effect;
    std::string m_Name;
    std::map<std::string, float> m_Floats;
    std::map<std::string, Vec4> m_Vectors;
    std::map<std::string, int> m_Ints;
    std::map<std::string, std::shared_ptr<Texture>> m_Textures;
    uint64_t m_Revision = 0;
};

} // namespace engine
