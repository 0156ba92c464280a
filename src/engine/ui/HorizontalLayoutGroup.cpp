/*
 * Walks the children from left to right with a running x, leaving each its own size.
 * PreferredWidth measures them first, and LayoutNow uses that sum both to fit the group and to
 * align the row.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

namespace engine {

float HorizontalLayoutGroup::PreferredWidth() const {
    float w = m_Padding.Horizontal();
    bool first = true;
    ForEachLayoutChild([&](GameObject& c) {
        w += c.Size().x + (first ? 0 : m_Spacing);
        first = false;
    });
    return w;
}

void HorizontalLayoutGroup::LayoutNow() {
    GameObject* go = gameObject();
    if (!go) return;
    if (m_FitWidth) {
        float w = PreferredWidth();
        // Must happen before the size is read below, so that the alignment works with the fitted
        // width.
        if (go->Size().x != w) go->SetSize({w, go->Size().y});
    }
    Vec2 size = go->Size();
    float total = PreferredWidth() - m_Padding.Horizontal();
    float x = m_Padding.left + (size.x - m_Padding.Horizontal() - total) * AlignmentX(m_ChildAlignment);
    ForEachLayoutChild([&](GameObject& c) {
        Vec2 cs = c.Size();
        float y = m_Padding.top + (size.y - m_Padding.Vertical() - cs.y) * AlignmentY(m_ChildAlignment);
        PlaceChild(c, x, y, cs);
        x += cs.x + m_Spacing;
    });
}

} // namespace engine
