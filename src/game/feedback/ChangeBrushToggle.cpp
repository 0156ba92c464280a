#include "feedback/ChangeBrushToggle.h"

#include "core/DrawableImage.h"

void ChangeBrushToggle::ToggleBrush(bool selected) {
    if (!selected) return;
    // The multiplier also holds when the canvas has not started yet: it recomputes the width from it.
    if (DrawableImage* canvas = m_DrawableImage.Get()) canvas->SetBrushSizeMultiplier(m_BrushSizeMultiplier);
}
