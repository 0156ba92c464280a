#pragma once
// A stencil mask: the shape of the graphic on the mask's object is written to the stencil, and everything
// under the mask is drawn only inside that shape. The mask also filters touches: by default a touch on an
// element under it counts only inside the mask's rectangle (always, while the mask is switched off).
// A derived mask can answer differently (an overlay that takes touches everywhere except its hole).
//
// Graphics choose how they meet the stencil through the int material property "_StencilComp" (the
// StencilComp codes); without it a graphic under a mask is drawn where the mask wrote (Equal) and any
// other graphic everywhere (Always). Setting 6 (NotEqual) draws a graphic only outside the masks above it.
#include "engine/Object.h"
#include "engine/render/StencilComp.h"
#include "engine/ui/TouchFilter.h"

namespace engine {

class Graphic;

class Mask : public ComponentT<Mask>, public ITouchFilter {
  public:
    static constexpr const char* c_StencilCompProperty = "_StencilComp";

    // Whether the mask's own graphic is drawn too (it is always written to the stencil).
    bool showMaskGraphic = true;

    bool IsRaycastLocationValid(Vec2 screenPos) const override;

    // The graphic whose shape the mask writes (on the mask's object).
    Graphic* MaskGraphic() const;

    // Number of enabled masks on the parents of obj (the stencil depth a graphic on obj is drawn at).
    static int MaskDepth(const GameObject& obj);
    // The stencil comparison the renderer applies to this graphic.
    static StencilComp StencilComparison(const Graphic& graphic);
};

} // namespace engine
