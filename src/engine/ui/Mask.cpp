/*
 * Answers touch filtering from the rectangle of the mask's object, and works out how a graphic
 * meets the stencil from its material or the enabled masks above it.
 */
#include "engine/ui/Mask.h"

#include "engine/ui/Graphic.h"

namespace engine {

bool Mask::IsRaycastLocationValid(Vec2 screenPos) const {
    if (!IsActiveAndEnabled()) return true;
    return gameObject()->WorldRect().Contains(gameObject()->ScreenToLayout(screenPos));
}

Graphic* Mask::MaskGraphic() const {
    return GetComponent<Graphic>();
}

int Mask::MaskDepth(const GameObject& obj) {
    int depth = 0;
    // Starts at the parent, so a mask's own graphic does not count that mask.
    for (const GameObject* o = obj.Parent(); o; o = o->Parent())
        if (auto* m = o->GetComponent<Mask>(); m && m->Enabled()) ++depth;
    return depth;
}

StencilComp Mask::StencilComparison(const Graphic& graphic) {
    // A comparison set in the material wins over the hierarchy, even at depth 0.
    if (const Material* m = graphic.RenderMaterial(); m && m->HasInt(c_StencilCompProperty))
        return StencilComp(m->GetInt(c_StencilCompProperty));
    return graphic.gameObject() && MaskDepth(*graphic.gameObject()) > 0 ? StencilComp::Equal
                                                                        : StencilComp::Always;
}

} // namespace engine
