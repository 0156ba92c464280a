#pragma once
// The overlay's tinted background, placed under the hole. It is drawn with its own material copy whose
// "_StencilComp" is 6 (not equal), so it shows everywhere except where the hole wrote its shape. While the
// hole moves, it keeps itself over the whole canvas: after each frame's work, when the hole's rectangle has
// changed, it moves by the opposite of the hole's offset and takes the canvas's size.
//
// It expects the arrangement the overlay is built with: the hole anchored at the centre of a canvas-sized
// parent, and this image anchored at the hole's centre with a centred pivot.
#include "engine/Object.h"
#include "engine/ui/Image.h"

class InvertedMaskedImage : public engine::ComponentT<InvertedMaskedImage, engine::Image> {
  public:
    static constexpr int c_StencilNotEqual = 6;

    engine::Ref<engine::GameObject> m_Canvas; // found on first use: the enclosing canvas's object
    engine::Ref<engine::GameObject> m_Parent; // found on first use: the hole
    bool m_ChangeSize = true;

    void Awake() override;
    void LateUpdate() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void EnsureStencilMaterial();
    engine::Vec2 CanvasRectSize();
};
