/*
 * Keeps effect properties in one map per kind, found by name. Each setter here writes its value,
 * raises the revision and calls VisualChanges::Note(), since a material holds no link to the
 * graphics that use it. Equal values are not filtered out, so setting the same number again also
 * counts as a change.
 */
#include "engine/ui/Material.h"

#include "engine/VisualChanges.h"

namespace engine {

Material::Material(std::string effect) : m_Effect(std::move(effect)) {}

void Material::SetEffect(const std::string& effect) {
    m_Effect = effect;
    ++m_Revision;
    VisualChanges::Note();
}

void Material::SetFloat(const std::string& name, float value) {
    m_Floats[name] = value;
    ++m_Revision;
    VisualChanges::Note();
}

float Material::GetFloat(const std::string& name) const {
    auto it = m_Floats.find(name);
    return it == m_Floats.end() ? 0.0f : it->second;
}

void Material::SetVector(const std::string& name, Vec4 value) {
    m_Vectors[name] = value;
    ++m_Revision;
    VisualChanges::Note();
}

Vec4 Material::GetVector(const std::string& name) const {
    auto it = m_Vectors.find(name);
    return it == m_Vectors.end() ? Vec4{} : it->second;
}

void Material::SetInt(const std::string& name, int value) {
    m_Ints[name] = value;
    ++m_Revision;
    VisualChanges::Note();
}

int Material::GetInt(const std::string& name) const {
    auto it = m_Ints.find(name);
    // A stored 0 reads the same as an absent property; HasInt tells them apart.
    return it == m_Ints.end() ? 0 : it->second;
}

void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    m_Textures[name] = std::move(texture);
    ++m_Revision;
    VisualChanges::Note();
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    auto it = m_Textures.find(name);
    return it == m_Textures.end() ? nullptr : it->second;
}

bool Material::HasProperty(const std::string& name) const {
    // Each kind has its own map, so one name can exist in several at once.
    return HasFloat(name) || HasVector(name) || HasInt(name) || HasTexture(name);
}

} // namespace engine
