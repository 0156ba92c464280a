#pragma once
// One tile of the piece grid: the piece's stars, its thumbnail once completed or the level's hidden pattern
// before, and the lock with the stars it needs while locked. Pressing an unlocked tile selects the piece and
// loads the game scene.
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Button;
class Image;
class Text;
} // namespace engine
class LockedShake;
class PieceData;

class PieceItem : public engine::ComponentT<PieceItem> {
  public:
    static constexpr int c_GameSceneIndex = 1;

    // Scene data.
    engine::Ref<engine::Image> m_Thumbnail;
    engine::Ref<engine::Image> m_Cover; // its material's "_Offset" shifts the cover texture per tile
    std::vector<engine::Ref<engine::GameObject>> m_Stars; // at least 3, inactive in the template
    engine::Ref<engine::GameObject> m_LockObject;
    engine::Ref<engine::Text> m_StarsToUnlock;
    engine::Ref<engine::GameObject> m_TutorialHand;
    engine::Ref<LockedShake> m_LockedShake; // the answer to a tap while the piece is locked (optional)

    ::PieceData* PieceData() const { return m_PieceData; }
    void SetPieceData(::PieceData* piece) { m_PieceData = piece; }
    // The piece's (row, column), copied when the tile is filled.
    engine::Vector2Int Position() const { return m_Position; }
    void SetPosition(engine::Vector2Int position) { m_Position = position; }

    // Fills the tile from the store; an empty piece logs "Piece Data is null" and leaves the tile as it is.
    void SetData(::PieceData* pieceData);
    // Bound to the tile's button: selects the piece and loads the game scene.
    void SelectPiece();
    // Shows the pointing hand (piece-select tutorial).
    void ShowTutorial();
    // The tile's button no longer takes presses.
    void LockInteraction();
    // Bound to the tile's refused clicks: a locked piece shakes its tile (one locked by a guide does not).
    void RefusedPress();
    bool IsLocked() const { return m_Locked; }

    void RemapReferences(const engine::CloneMap& map) override;

  private:
    engine::Button* TileButton() const;

    ::PieceData* m_PieceData = nullptr;
    engine::Vector2Int m_Position{0, 0};
    bool m_Locked = false;
};
