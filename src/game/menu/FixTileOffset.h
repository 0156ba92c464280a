#pragma once
// The tile-offset routine of the level cards' and the piece grid's covers: it shifts each tile's cover
// texture by the tile's place in the grid, so that the hidden pattern runs on from tile to tile instead of
// restarting in every tile. It waits for the end of the frame first, so that the layout has sized the tile.
#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Image;
struct Sprite;
} // namespace engine

// The "_Offset" of a cover on a tile of size tileSize, with a cover sprite of spriteSize pixels, at
// (row, column) = pieceIndex: (tw / sw * column, -(th / sh * row), 0, 0). Zero for an empty sprite size.
engine::Vec4 TileCoverOffset(engine::Vec2 tileSize, engine::Vec2 spriteSize, engine::Vector2Int pieceIndex);

// Run on the tile's component: StartRoutine(FixTileOffset(tile, cover, piece->PieceIndex())). The cover gets
// its own material copy, so every tile keeps its own offset.
engine::Routine FixTileOffset(engine::Ref<engine::GameObject> tile, engine::Ref<engine::Image> cover,
                              engine::Vector2Int pieceIndex);
