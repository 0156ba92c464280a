#include "engine/ui/LayoutGroup.h"

#include "engine/Input.h"

namespace engine {

void LayoutGroup::OnEnable() {
    m_LaidOut = false;
    SettingChanged(); // so that a layout step that skips when nothing changed does not skip this group
}

void LayoutGroup::OnLayout() {
    GameObject* go = gameObject();
    if (!go) return;
    // Nothing anywhere moved since the last layout: the group's size cannot have changed either.
    if (m_LaidOut && !go->LayoutChanged() && GameObject::RectEpoch() == m_LaidOutEpoch &&
        CanvasScaler::CanvasSize() == m_LaidOutCanvas)
        return;
    // The group's own size may change without it being touched (stretched with a resized parent).
    const Vec2 size = go->Size();
    if (m_LaidOut && !go->LayoutChanged() && size == m_LaidOutSize) {
        m_LaidOutEpoch = GameObject::RectEpoch();
        m_LaidOutCanvas = CanvasScaler::CanvasSize();
        return;
    }
    LayoutNow();
    // Placing the children marks the group itself changed: what is placed now is the layout's own doing.
    go->ClearLayoutChanged();
    m_LaidOut = true;
    m_LaidOutSize = go->Size();
    m_LaidOutEpoch = GameObject::RectEpoch();
    m_LaidOutCanvas = CanvasScaler::CanvasSize();
}

double LayoutGroup::NextWake() const {
    // Later moves and resizes are marked changes, which wake the frame loop anyway.
    return m_LaidOut && gameObject() && !gameObject()->LayoutChanged() ? c_NoWake : 0.0;
}

int LayoutGroup::LayoutChildCount() const {
    int n = 0;
    ForEachLayoutChild([&](GameObject&) { ++n; });
    return n;
}

void LayoutGroup::PlaceChild(GameObject& child, float x, float y, Vec2 size) {
    const RectTransform& now = child.GetRectTransform();
    Vec2 anchor{0, 1};
    Vec2 pos{x + size.x * now.pivot.x, -(y + size.y * (1 - now.pivot.y))};
    if (now.anchorMin == anchor && now.anchorMax == anchor && now.sizeDelta == size &&
        now.anchoredPosition == pos)
        return;
    RectTransform& t = child.Rect();
    t.anchorMin = t.anchorMax = anchor;
    t.sizeDelta = size;
    t.anchoredPosition = pos;
}

} // namespace engine
