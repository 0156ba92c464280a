/*
 * Turns the base mask's hit test into the touch decision for the current interaction mode.
 */
#include "highlight/InvertedMask.h"

bool InvertedMask::IsRaycastLocationValid(engine::Vec2 screenPos) const {
    const bool inside = engine::Mask::IsRaycastLocationValid(screenPos);
    switch (m_InteractionMode) {
    case MaskInteractionMode::NORMAL:
        return inside;
    case MaskInteractionMode::INVERTED:
        return !inside;
    case MaskInteractionMode::FULL:
        return false;
    case MaskInteractionMode::NONE:
        return true;
    }
    // Reached only by a value outside the enumeration, which is treated like NORMAL.
    return inside;
}
