/*
 * Dresses one tile of a level card according to its piece's state. An unfinished piece gets the
 * hidden pattern, shifted by the tile offset routine; a completed one drops its cover and needs no
 * offset.
 */
#include "menu/LevelItemPiece.h"

#include "data/LevelData.h"
#include "data/PieceData.h"
#include "data/ZoningData.h"
#include "engine/ui/Image.h"
#include "menu/FixTileOffset.h"

void LevelItemPiece::SetData(PieceData* pieceData) {
    if (!pieceData) return;
    engine::Image* cover = m_Cover.Get();
    engine::Image* thumbnail = m_Thumbnail.Get();
    if (pieceData->IsCompleted()) {
        if (cover) cover->SetEnabled(false);
        const LevelData* level = pieceData->LevelData();
        if (thumbnail) {
            // The thumbnail goes only when the whole level is done; until then it shows the
            // finished piece.
            if (level && level->IsCompleted())
                thumbnail->SetEnabled(false);
            else
                thumbnail->SetSprite(pieceData->ImageThumbnail());
        }
        return;
    }
    if (cover) {
        const LevelData* level = pieceData->LevelData();
        cover->SetSprite(level ? level->Zoning()->HiddenPattern() : nullptr);
    }
    // Started after the sprite is set, since the routine reads the sprite's size for the offset.
    StartRoutine(
        FixTileOffset(engine::Ref<engine::GameObject>(gameObject()), m_Cover, pieceData->PieceIndex()));
}

void LevelItemPiece::RemapReferences(const engine::CloneMap& map) {
    m_Thumbnail.Remap(map);
    m_Cover.Remap(map);
}
