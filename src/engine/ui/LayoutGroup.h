#pragma once
// Shared part of the layout groups: padding, alignment, and placing one child by its top-left corner.
// Layout runs in the layout step of a frame (after the late updates, before rendering) for groups that
// changed since their last layout: a child added, removed, moved, resized, activated or deactivated, the
// group's own rectangle or one of its settings (set through the setters, which mark the group); and on
// demand with LayoutNow(). Only active children take part. A child's rectangle is written only when it
// changes, so placed children do not look changed.
#include "engine/Object.h"
#include "engine/ui/ChildAlignment.h"
#include "engine/ui/RectOffset.h"

namespace engine {

class LayoutGroup : public Component {
  public:
    LayoutGroup() { SetWantsLayout(true); }
    LayoutGroup(const LayoutGroup& other) = default;

    const RectOffset& padding() const { return m_Padding; }
    void SetPadding(const RectOffset& padding) { SetSetting(m_Padding, padding); }
    ChildAlignment childAlignment() const { return m_ChildAlignment; }
    void SetChildAlignment(ChildAlignment alignment) { SetSetting(m_ChildAlignment, alignment); }

    void OnEnable() override;
    void OnLayout() override;
    // Groups lay out again only after a change (LayoutChanged, RectEpoch, the canvas size).
    bool LayoutOnlyOnChange() const override { return true; }
    double NextWake() const override;
    virtual void LayoutNow() = 0;

  protected:
    // A setting changed: the group lays out again in the next layout step.
    void SettingChanged() const {
        if (gameObject()) gameObject()->MarkLayoutChanged();
    }
    template <class T> void SetSetting(T& setting, const T& value) {
        if (setting == value) return;
        setting = value;
        SettingChanged();
    }

    template <class F> void ForEachLayoutChild(F&& f) const {
        if (!gameObject()) return;
        for (auto& c : gameObject()->Children())
            if (!c->IsDestroyed() && c->ActiveSelf()) f(*c);
    }
    int LayoutChildCount() const;
    // Anchors the child at the parent's top-left corner and puts its top-left corner at (x, y) from there
    // (x rightwards, y downwards), with the given size.
    static void PlaceChild(GameObject& child, float x, float y, Vec2 size);

    RectOffset m_Padding;
    ChildAlignment m_ChildAlignment = ChildAlignment::UpperLeft;

  private:
    bool m_LaidOut = false;
    uint64_t m_LaidOutEpoch = 0;
    Vec2 m_LaidOutCanvas;
    Vec2 m_LaidOutSize;
};

} // namespace engine
