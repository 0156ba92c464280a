/*
 * Changes what a graphic looks like and tests whether a screen point hits it. Each setter stores
 * its value and calls Touch(), which raises the revision and marks the look as changed; colour,
 * tint and control alpha skip that when the new value equals the old one.
 */
#include "engine/ui/Graphic.h"

namespace engine {

Graphic::Graphic(const Graphic& other)
    : Component(other), raycastTarget(other.raycastTarget), m_Color(other.m_Color), m_Tint(other.m_Tint),
      m_ControlAlpha(other.m_ControlAlpha), m_SharedMaterial(other.m_SharedMaterial),
      m_OwnMaterial(other.m_OwnMaterial ? std::make_shared<Material>(*other.m_OwnMaterial) : nullptr) {}

void Graphic::SetColor(Color c) {
    if (m_Color == c) return;
    m_Color = c;
    Touch();
}

void Graphic::SetMaterial(std::shared_ptr<Material> material) {
    m_SharedMaterial = std::move(material);
    // RenderMaterial() prefers the own copy, so keeping it here would hide the new material.
    m_OwnMaterial.reset();
    Touch();
}

Material* Graphic::material() {
    if (!m_OwnMaterial) {
        m_OwnMaterial =
            m_SharedMaterial ? std::make_shared<Material>(*m_SharedMaterial) : std::make_shared<Material>();
        Touch();
    }
    return m_OwnMaterial.get();
}

void Graphic::SetTransitionTint(Color tint) {
    if (m_Tint == tint) return;
    m_Tint = tint;
    Touch();
}

void Graphic::SetControlAlpha(float alpha) {
    if (m_ControlAlpha == alpha) return;
    m_ControlAlpha = alpha;
    Touch();
}

bool Graphic::ContainsScreenPoint(Vec2 screenPos) const {
    GameObject* go = gameObject();
    return go && go->WorldRect().Contains(go->ScreenToLayout(screenPos));
}

} // namespace engine
