#pragma once
// Sets the canvas's brush size when its toggle is switched on; switching it off changes nothing, so the
// toggles of one group set the size of the one that is on. Bind ToggleBrush to the toggle's value change.
#include "engine/Object.h"

class DrawableImage;

class ChangeBrushToggle : public engine::ComponentT<ChangeBrushToggle> {
  public:
    float m_BrushSizeMultiplier = 1.0f;
    engine::Ref<DrawableImage> m_DrawableImage;

    void ToggleBrush(bool selected);

    void RemapReferences(const engine::CloneMap& map) override { m_DrawableImage.Remap(map); }
};
