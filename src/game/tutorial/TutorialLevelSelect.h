#pragma once
// The level-select guide: the first time the level list is shown (until the piece-select guide that follows
// has been completed by leaving the menu scene), every card but the tutorial level's is locked, its pointing
// hand is shown, the list glides to it and scrolling is switched off.
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class ScrollRect;
}
class LevelData;
class LevelSelectController;

class TutorialLevelSelect : public engine::ComponentT<TutorialLevelSelect> {
  public:
    // Scene data.
    engine::Ref<LevelSelectController> m_LevelSelectController;
    LevelData* m_TutorialData = nullptr; // must be unlocked when the player first reaches the level list
    engine::Ref<engine::ScrollRect> m_ScrollArea;

    void Start() override;

  private:
    engine::Routine StartUp();
};
