#pragma once
// A canvas on an element that does not fill the screen: the picture is stretched over the whole element,
// whose pivot is at its centre. It differs from DrawableImage only in how a pointer maps to a pixel.
//
// The mapping does not clamp: a pointer just left or right of the element but within its height gives a
// linear index in the neighbouring row, so the brush runs there; the stamp's column test keeps the paint on
// the layer.
#include "core/DrawableImage.h"

class DrawableImageSmaller : public engine::ComponentT<DrawableImageSmaller, DrawableImage> {
  public:
    engine::Vec2 WorldToPixelCoordinates(engine::Vec2 position) override;
};
