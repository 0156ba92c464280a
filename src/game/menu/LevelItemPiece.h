#pragma once
// One piece tile on a level card: the thumbnail of a completed piece, or the hidden pattern over one that is
// not completed. On a completed level neither shows: the card's final picture covers the tiles.
#include "engine/Object.h"

namespace engine {
class Image;
}
class PieceData;

class LevelItemPiece : public engine::ComponentT<LevelItemPiece> {
  public:
    // Scene data.
    engine::Ref<engine::Image> m_Thumbnail;
    engine::Ref<engine::Image> m_Cover; // its material's "_Offset" shifts the cover texture per tile

    void SetData(PieceData* pieceData);

    void RemapReferences(const engine::CloneMap& map) override;
};
