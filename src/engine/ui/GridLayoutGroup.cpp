/*
 * Places children in equal cells by turning a running index into a column and a row. BlockSize
 * measures the cells and the gaps between them, and both PreferredSize and LayoutNow use it, so
 * the size reported and the block being aligned agree.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>

namespace engine {

namespace {
Vec2 BlockSize(int count, int columns, Vec2 cell, Vec2 spacing) {
    if (count <= 0) return {0, 0};
    // A single unfilled row is only as wide as its children: 2 children in 3 columns make a block
    // 2 cells wide.
    int cols = std::min(count, columns);
    // Rounds up, so 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = (count + columns - 1) / columns;
    return {cols * cell.x + (cols - 1) * spacing.x, rows * cell.y + (rows - 1) * spacing.y};
}
} // namespace

Vec2 GridLayoutGroup::PreferredSize() const {
    int columns = std::max(1, m_ConstraintCount);
    int count = LayoutChildCount();
    Vec2 block = BlockSize(count, columns, m_CellSize, m_Spacing);
    return {block.x + m_Padding.Horizontal(), block.y + m_Padding.Vertical()};
}

void GridLayoutGroup::LayoutNow() {
    if (!gameObject()) return;
    const int columns = std::max(1, m_ConstraintCount);
    Vec2 size = gameObject()->Size();
    Vec2 block = BlockSize(LayoutChildCount(), columns, m_CellSize, m_Spacing);
    // The block of cells sits in the padded area as the alignment says.
    float x0 = m_Padding.left + (size.x - m_Padding.Horizontal() - block.x) * AlignmentX(m_ChildAlignment);
    float y0 = m_Padding.top + (size.y - m_Padding.Vertical() - block.y) * AlignmentY(m_ChildAlignment);
    int i = 0;
    ForEachLayoutChild([&](GameObject& child) {
        int col = i % columns, row = i / columns;
        PlaceChild(child, x0 + col * (m_CellSize.x + m_Spacing.x), y0 + row * (m_CellSize.y + m_Spacing.y),
                   m_CellSize);
        ++i;
    });
}

} // namespace engine
