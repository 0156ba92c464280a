#pragma once
// Shared part of the layout groups: padding, alignment, and placing one child by its top-left corner.
// Layout runs in the layout step of every frame (after the late updates, before rendering), and on demand
// with LayoutNow(). Only active children take part. A child's rectangle is written only when it changes, so
// placed children do not look changed every frame.
#include <vector>

#include "engine/Object.h"
#include "engine/ui/ChildAlignment.h"
#include "engine/ui/RectOffset.h"

namespace engine {

class LayoutGroup : public Component {
  public:
    LayoutGroup() { SetWantsLayout(true); }
    LayoutGroup(const LayoutGroup& other) = default;

    RectOffset padding;
    ChildAlignment childAlignment = ChildAlignment::UpperLeft;

    void OnLayout() override { LayoutNow(); }
    virtual void LayoutNow() = 0;

  protected:
    std::vector<GameObject*> LayoutChildren() const;
    // Anchors the child at the parent's top-left corner and puts its top-left corner at (x, y) from there
    // (x rightwards, y downwards), with the given size.
    static void PlaceChild(GameObject& child, float x, float y, Vec2 size);
};

} // namespace engine
