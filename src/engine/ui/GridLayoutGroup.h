#pragma once
// Lays its active children out in cells of one size, row by row from the top left, with a fixed number of
// columns (constraintCount), spacing between cells and inner margins (padding). Each child gets the cell's
// size.
#include "engine/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public ComponentT<GridLayoutGroup, LayoutGroup> {
  public:
    Vec2 cellSize() const { return m_CellSize; }
    void SetCellSize(Vec2 size) { SetSetting(m_CellSize, size); }
    Vec2 spacing() const { return m_Spacing; }
    void SetSpacing(Vec2 spacing) { SetSetting(m_Spacing, spacing); }
    int constraintCount() const { return m_ConstraintCount; } // columns; less than 1 counts as 1
    void SetConstraintCount(int columns) { SetSetting(m_ConstraintCount, columns); }

    void LayoutNow() override;

    // Size the children take with the padding: for fitting the grid's own rectangle to them.
    Vec2 PreferredSize() const;

  private:
    Vec2 m_CellSize{100, 100};
    Vec2 m_Spacing{0, 0};
    int m_ConstraintCount = 1;
};

} // namespace engine
