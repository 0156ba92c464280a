#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>

namespace engine {

namespace {
Vec2 BlockSize(int count, int columns, Vec2 cell, Vec2 spacing) {
    if (count <= 0) return {0, 0};
    int cols = std::min(count, columns);
    int rows = (count + columns - 1) / columns;
    return {cols * cell.x + (cols - 1) * spacing.x, rows * cell.y + (rows - 1) * spacing.y};
}
} // namespace

Vec2 GridLayoutGroup::PreferredSize() const {
    int columns = std::max(1, constraintCount);
    int count = LayoutChildCount();
    Vec2 block = BlockSize(count, columns, m_CellSize, spacing);
    return {block.x + padding.Horizontal(), block.y + padding.Vertical()};
}

void GridLayoutGroup::LayoutNow() {
    if (!gameObject()) return;
    const int columns = std::max(1, constraintCount);
    Vec2 size = gameObject()->Size();
    Vec2 block = BlockSize(LayoutChildCount(), columns, m_CellSize, spacing);
    // The block of cells sits in the padded area as the alignment says.
    float x0 = padding.left + (size.x - padding.Horizontal() - block.x) * AlignmentX(childAlignment);
    float y0 = padding.top + (size.y - padding.Vertical() - block.y) * AlignmentY(childAlignment);
    int i = 0;
    ForEachLayoutChild([&](GameObject& child) {
        int col = i % columns, row = i / columns;
        PlaceChild(child, x0 + col * (m_CellSize.x + spacing.x), y0 + row * (m_CellSize.y + spacing.y),
                   m_CellSize);
        ++i;
    });
}

LayoutGroup::Settings GridLayoutGroup::CurrentSettings() const {
    Settings s = LayoutGroup::CurrentSettings();
    s[5] = m_CellSize.x;
    s[6] = m_CellSize.y;
    s[7] = spacing.x;
    s[8] = spacing.y;
    s[9] = float(constraintCount);
    return s;
}

} // namespace engine
