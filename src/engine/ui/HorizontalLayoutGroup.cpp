#include "engine/ui/HorizontalLayoutGroup.h"

namespace engine {

float HorizontalLayoutGroup::PreferredWidth() const {
    auto children = LayoutChildren();
    float w = padding.Horizontal();
    for (size_t i = 0; i < children.size(); ++i)
        w += children[i]->Size().x + (i > 0 ? spacing : 0);
    return w;
}

void HorizontalLayoutGroup::LayoutNow() {
    GameObject* go = gameObject();
    if (!go) return;
    if (fitWidth) {
        float w = PreferredWidth();
        if (go->Size().x != w) go->SetSize({w, go->Size().y});
    }
    auto children = LayoutChildren();
    Vec2 size = go->Size();
    float total = PreferredWidth() - padding.Horizontal();
    float x = padding.left + (size.x - padding.Horizontal() - total) * AlignmentX(childAlignment);
    for (GameObject* c : children) {
        Vec2 cs = c->Size();
        float y = padding.top + (size.y - padding.Vertical() - cs.y) * AlignmentY(childAlignment);
        PlaceChild(*c, x, y, cs);
        x += cs.x + spacing;
    }
}

} // namespace engine
