#pragma once
// The mask on the overlay's hole. As a stencil mask it writes the hole's shape for everything under it (the
// background under it is drawn outside that shape, see InvertedMaskedImage); as a touch filter it decides,
// by the interaction mode, which touches the overlay takes and which pass to the interface below.
#include "engine/ui/Mask.h"
#include "highlight/MaskInteractionMode.h"

class InvertedMask : public engine::ComponentT<InvertedMask, engine::Mask> {
  public:
    MaskInteractionMode m_InteractionMode = MaskInteractionMode::NORMAL;

    void ChangeInteractionMode(MaskInteractionMode mode) { m_InteractionMode = mode; }

    // Inside = the point lies in the hole's rectangle (always, while the mask is switched off).
    // NORMAL: inside; INVERTED: not inside; FULL: false; NONE: true.
    bool IsRaycastLocationValid(engine::Vec2 screenPos) const override;
};
