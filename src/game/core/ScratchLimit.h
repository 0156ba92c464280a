#pragma once
// The ink limit of a round: turns the piece's ScratchLimit (a factor of the control shape's pixel count) into
// a number of pixels, shows the ink left as a bar that empties while the player paints, and ends the round
// after the brush application that uses the ink up. A piece limit of 0 or less means no limit.
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Image;
}
class CheckImage;
class DrawableImage;

class ScratchLimit : public engine::ComponentT<ScratchLimit> {
  public:
    // Scene data.
    engine::Ref<engine::Image> m_ScratchFill; // the ink bar; its fill amount is the share of ink left
    engine::Ref<engine::GameObject>
        m_ScratchUI; // the whole ink display, shown only when the piece has a limit
    engine::Ref<DrawableImage> m_DrawableImage; // the canvas whose paint is counted (all layers)
    engine::Ref<CheckImage> m_CheckImage;       // gives the number of shape pixels

    // The pixels that may be painted; 0 until the check is ready.
    int MaximumScratchPixels() const { return m_MaximumScratchPixels; }
    int TotalImagePixels() const;

    // The canvas's OnScratch handler, once the limit is at least one pixel.
    void UpdateScratchLimit();

    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine StartUp();

    int m_MaximumScratchPixels = 0;
};
