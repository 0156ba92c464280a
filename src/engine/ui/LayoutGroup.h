#pragma once
// Shared part of the layout groups: padding, alignment, and placing one child by its top-left corner.
// Layout runs in the layout step of a frame (after the late updates, before rendering) for groups that
// changed since their last layout: a child added, removed, moved, resized, activated or deactivated, the
// group's own rectangle or one of its settings; and on demand with LayoutNow(). Only active children take
// part. A child's rectangle is written only when it changes, so placed children do not look changed.
#include <array>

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

    void OnEnable() override { m_LaidOut = false; }
    void OnLayout() override;
    virtual void LayoutNow() = 0;

  protected:
    // The group's settings as numbers, compared with those of the last layout (fields are set directly).
    using Settings = std::array<float, 12>;
    virtual Settings CurrentSettings() const;

    template <class F> void ForEachLayoutChild(F&& f) const {
        if (!gameObject()) return;
        for (auto& c : gameObject()->Children())
            if (!c->IsDestroyed() && c->ActiveSelf()) f(*c);
    }
    int LayoutChildCount() const;
    // Anchors the child at the parent's top-left corner and puts its top-left corner at (x, y) from there
    // (x rightwards, y downwards), with the given size.
    static void PlaceChild(GameObject& child, float x, float y, Vec2 size);

  private:
    bool m_LaidOut = false;
    uint64_t m_LaidOutEpoch = 0;
    Vec2 m_LaidOutCanvas;
    Vec2 m_LaidOutSize;
    Settings m_LaidOutSettings{};
};

} // namespace engine
