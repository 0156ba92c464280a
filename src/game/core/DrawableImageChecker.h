#pragma once
// Raises a scene-configured event once, when a canvas has been painted over a given share of its area (all
// layers' paint over the main layer's pixel count, so several coats can add up to more than 1).
#include "engine/Event.h"
#include "engine/Object.h"

class DrawableImage;

class DrawableImageChecker : public engine::ComponentT<DrawableImageChecker> {
  public:
    // Scene data.
    engine::Ref<DrawableImage> m_DrawableImageToCheck;
    float m_PaintedPixelsPercentage = 0.0f; // fraction of 1
    engine::Event<> OnPaintedEnough;        // listeners set in the scene

    bool FiredOnPaintedEnough() const { return m_FiredOnPaintedEnough; }

    // The canvas's OnScratch handler.
    void HandleScratch();

    void Start() override;
    void OnDestroy() override;

  private:
    bool m_FiredOnPaintedEnough = false;
};
