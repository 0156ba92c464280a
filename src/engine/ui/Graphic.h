#pragma once
// Base of everything the UI draws (images, text). It has a colour, a material, and says whether it takes
// touches (raycastTarget). The renderer draws graphics in depth-first hierarchy order: later is on top.
#include <cstdint>
#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Material.h"

namespace engine {

class Graphic : public Component {
  public:
    Graphic() = default;
    // A copy shares the shared material; an own material is copied, so each copy has its own again.
    Graphic(const Graphic& other);

    Color color() const { return m_Color; }
    void SetColor(Color c);

    // Whether touches on this graphic reach the event system.
    bool raycastTarget = true;

    // The material the element was given (nullptr: the default material).
    std::shared_ptr<Material> sharedMaterial() const { return m_SharedMaterial; }
    // Gives the element a new shared material and drops its own copy.
    void SetMaterial(std::shared_ptr<Material> material);
    // The element's own copy of its material, made from the shared one on first call (a default material when
    // none was set). Changes to it reach this element only.
    Material* material();
    bool HasOwnMaterial() const { return m_OwnMaterial != nullptr; }
    // What the renderer uses: the own copy if there is one, else the shared material (nullptr: default).
    const Material* RenderMaterial() const {
        return m_OwnMaterial ? m_OwnMaterial.get() : m_SharedMaterial.get();
    }

    // Tint from the state transition of a button or toggle that targets this graphic; the renderer multiplies
    // it with color().
    Color TransitionTint() const { return m_Tint; }
    void SetTransitionTint(Color tint);
    // Extra alpha set by a control that owns this graphic (a toggle's check mark: 1 on, 0 off); the renderer
    // multiplies it in.
    float ControlAlpha() const { return m_ControlAlpha; }
    void SetControlAlpha(float alpha);

    // Screen-space hit test of the element's rectangle, turned as it is drawn.
    virtual bool ContainsScreenPoint(Vec2 screenPos) const;

    // Bumped on every visible change (colour, sprite, text, material switch...).
    uint64_t Revision() const { return m_Revision; }

  protected:
    // Every visible change of a graphic: bumps the revision and calls the element change hook.
    void Touch() {
        ++m_Revision;
        MarkChanged(ElementChange::Look);
    }

  private:
    Color m_Color;
    Color m_Tint;
    float m_ControlAlpha = 1.0f;
    std::shared_ptr<Material> m_SharedMaterial;
    std::shared_ptr<Material> m_OwnMaterial;
    uint64_t m_Revision = 0;
};

} // namespace engine
