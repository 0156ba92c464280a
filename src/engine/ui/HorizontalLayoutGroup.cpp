#include "engine/ui/HorizontalLayoutGroup.h"

namespace engine {

float HorizontalLayoutGroup::PreferredWidth() const {
    float w = padding.Horizontal();
    bool first = true;
    ForEachLayoutChild([&](GameObject& c) {
        w += c.Size().x + (first ? 0 : spacing);
        first = false;
    });
    return w;
}

LayoutGroup::Settings HorizontalLayoutGroup::CurrentSettings() const {
    Settings s = LayoutGroup::CurrentSettings();
    s[5] = spacing;
    s[6] = fitWidth ? 1.0f : 0.0f;
    return s;
}

void HorizontalLayoutGroup::LayoutNow() {
    GameObject* go = gameObject();
    if (!go) return;
    if (fitWidth) {
        float w = PreferredWidth();
        if (go->Size().x != w) go->SetSize({w, go->Size().y});
    }
    Vec2 size = go->Size();
    float total = PreferredWidth() - padding.Horizontal();
    float x = padding.left + (size.x - padding.Horizontal() - total) * AlignmentX(childAlignment);
    ForEachLayoutChild([&](GameObject& c) {
        Vec2 cs = c.Size();
        float y = padding.top + (size.y - padding.Vertical() - cs.y) * AlignmentY(childAlignment);
        PlaceChild(c, x, y, cs);
        x += cs.x + spacing;
    });
}

} // namespace engine
