#pragma once
// A level card of the level list: the level's grid of piece tiles, the assembled final picture once the level
// is completed, the stars earned out of the stars available, the badge of its state (in progress, mastered,
// locked) and, while locked, the lock with the stars it needs. Pressing an unlocked card selects the level
// and cross-fades to the piece grid.
#include "engine/Object.h"

namespace engine {
class Animator;
class Button;
class GridLayoutGroup;
class Text;
} // namespace engine
class LevelData;
class LevelItemPiece;
class LockedShake;

class LevelItem : public engine::ComponentT<LevelItem> {
  public:

    // Scene data.
    engine::Ref<LevelItemPiece> m_PieceTemplate; // the tile cloned for each piece
    engine::Ref<engine::GridLayoutGroup> m_Grid;
    engine::Ref<engine::GameObject> m_FinalLevelRoot; // parent and frame of the final picture
    engine::Ref<engine::Text> m_StarsProgression;     // "{0}/{1}"
    engine::Ref<engine::GameObject> m_ProgressionTag; // unlocked and not mastered
    engine::Ref<engine::GameObject> m_CompletedTag;   // mastered
    engine::Ref<engine::GameObject> m_LockTag;        // locked
    engine::Ref<engine::GameObject> m_LockObject;     // lock overlay
    engine::Ref<engine::Text> m_StarsToUnlock;
    engine::Ref<engine::GameObject> m_TutorialHand;
    engine::Ref<engine::Text> m_Title;      // the level's picture name, capitalised (optional)
    engine::Ref<LockedShake> m_LockedShake; // the answer to a tap while the level is locked (optional)

    ::LevelData* LevelData() const { return m_LevelData; }
    void SetLevelData(::LevelData* level) { m_LevelData = level; }
    engine::Animator* FinalAnimation() const;
    void SetFinalAnimation(engine::Animator* animator);

    // Builds the tiles and the final picture and fills the texts and badges from the store.
    void SetLevel(::LevelData* data);
    // Bound to the card's button: selects the level and opens the piece grid.
    void SelectLevel();
    // Shows the pointing hand (level-select tutorial).
    void ShowTutorial();
    // The card's button no longer takes presses.
    void LockInteraction();
    // Bound to the card's refused clicks: a locked level shakes its card (a card locked by a guide does not).
    void RefusedPress();

    // Replays the final picture's happy end each time the card becomes active.
    void OnEnable() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    engine::Button* CardButton() const;

    ::LevelData* m_LevelData = nullptr;
    engine::Ref<engine::Animator> m_FinalAnimation;
};
