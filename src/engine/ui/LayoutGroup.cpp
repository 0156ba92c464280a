#include "engine/ui/LayoutGroup.h"

namespace engine {

std::vector<GameObject*> LayoutGroup::LayoutChildren() const {
    std::vector<GameObject*> out;
    if (!gameObject()) return out;
    for (auto& c : gameObject()->Children())
        if (!c->IsDestroyed() && c->ActiveSelf()) out.push_back(c.get());
    return out;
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
