#pragma once
// Lays its active children out in cells of one size, row by row from the top left, with a fixed number of
// columns (constraintCount), spacing between cells and inner margins (padding). Each child gets the cell's
// size.
#include "engine/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public ComponentT<GridLayoutGroup, LayoutGroup> {
  public:
    Vec2 cellSize() const { return m_CellSize; }
    void SetCellSize(Vec2 size) { m_CellSize = size; }

    Vec2 spacing{0, 0};
    int constraintCount = 1; // columns; less than 1 counts as 1

    void LayoutNow() override;

    // Size the children take with the padding: for fitting the grid's own rectangle to them.
    Vec2 PreferredSize() const;

  protected:
    Settings CurrentSettings() const override;

  private:
    Vec2 m_CellSize{100, 100};
};

} // namespace engine
