/*
 * Computes a tile's cover offset from its size, the sprite's size and the grid place, then writes
 * it to the cover's material at the end of the frame.
 */
#include "menu/FixTileOffset.h"

#include "engine/render/Effects.h"
#include "engine/ui/Image.h"

engine::Vec4 TileCoverOffset(engine::Vec2 tileSize, engine::Vec2 spriteSize, engine::Vector2Int pieceIndex) {
    if (spriteSize.x <= 0 || spriteSize.y <= 0) return {};
    const int row = pieceIndex.x, column = pieceIndex.y;
    // A 100x100 tile with a 400x400 sprite at row 1, column 2 gives (0.5, -0.25, 0, 0).
    return {tileSize.x / spriteSize.x * float(column), -(tileSize.y / spriteSize.y * float(row)), 0, 0};
}

engine::Routine FixTileOffset(engine::Ref<engine::GameObject> tile, engine::Ref<engine::Image> cover,
                              engine::Vector2Int pieceIndex) {
    co_await engine::WaitForEndOfFrame();
    // Resolved after the wait, because the tile or cover may have been destroyed meanwhile.
    engine::GameObject* tileObject = tile.Get();
    engine::Image* image = cover.Get();
    if (!tileObject || !image) co_return;
    engine::Vec2 spriteSize;
    if (auto sprite = image->sprite()) spriteSize = {sprite->width(), sprite->height()};
    image->material()->SetVector(engine::Effects::c_OffsetProperty,
                                 TileCoverOffset(tileObject->Size(), spriteSize, pieceIndex));
}
