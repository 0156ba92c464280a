#pragma once
// An image element: a sprite drawn in the element's rectangle, whole (simple), nine-sliced, tiled, or filled
// part-way (progress bars, radial timers).
#include <memory>

#include "engine/Texture.h"
#include "engine/render/FillMethod.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Sliced, Tiled, Filled };

class Image : public ComponentT<Image, Graphic> {
  public:
    // Where a fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left.
    enum FillOrigin { OriginLeft = 0, OriginRight = 1, OriginBottom = 0, OriginTop = 1 };
    enum RadialOrigin { Radial360Bottom = 0, Radial360Right = 1, Radial360Top = 2, Radial360Left = 3 };

    std::shared_ptr<Sprite> sprite() const { return m_Sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite);

    ImageType type() const { return m_Type; }
    void SetType(ImageType type);

    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float FillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount); // clamped to [0, 1]

    // Keep the sprite's aspect ratio inside the rectangle (simple and filled images).
    bool preserveAspect = false;

    // Sizes the rectangle to the sprite's size in pixels.
    void SetNativeSize();

  private:
    std::shared_ptr<Sprite> m_Sprite;
    ImageType m_Type = ImageType::Simple;
    float m_FillAmount = 1.0f;
};

} // namespace engine
