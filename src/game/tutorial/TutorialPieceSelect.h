#pragma once
// The piece-select guide that follows the level-select guide: only the first tile can be pressed, its
// pointing hand shows and the page's button back to the list is disabled. Both guides count as done once the
// player leaves the menu scene (in practice by pressing that tile), so a player who quits in the middle sees
// them again.
#include "engine/Object.h"

namespace engine {
class Button;
}
class PieceSelectController;

class TutorialPieceSelect : public engine::ComponentT<TutorialPieceSelect> {
  public:
    // Scene data.
    engine::Ref<PieceSelectController> m_PieceSelectController;
    engine::Ref<engine::Button> m_MenuButton;

    // Subscribed to the active-scene change: the guides are done.
    void SceneChanged(int currentScene, int nextScene);

    void Start() override;
    void OnDestroy() override;

  private:
    bool m_Subscribed = false;
};
