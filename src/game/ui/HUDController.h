#pragma once
// The round screen while a piece is played: prepares it for the level (background, covers, home button,
// brush sizes), runs the memorising countdown for the round controller, fades the patterned covers over the
// picture when the memorising time is over, shows the drawing controls during the drawing phase, and after
// every stroke decides which finish button the player gets from the live match:
// - blue below the 3-star threshold, green from it on;
// - the blue one is invisible and takes no touches until the match reaches the reveal threshold (1 star once
//   the onboarding is finished, 2 stars while it runs) or, in an onboarding round, 10 s of drawing have
//   passed; once revealed it stays.
#include <functional>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Image;
}
class CheckImage;
class CountdownUI;
class DrawableImage;
class GameController;

class HUDController : public engine::ComponentT<HUDController> {
  public:
    static constexpr int c_TimeToShowFinishButton = 10;

    // Scene data.
    engine::Ref<CountdownUI> m_StartGameCountdown; // the memorising countdown
    engine::Ref<CountdownUI> m_GameCountdown;      // the drawing countdown (no round starts it)
    engine::Ref<engine::GameObject> m_Drawing;     // the drawing controls
    // The covers; cover i shows pattern i of the level. Each cover's parent object starts inactive.
    std::vector<engine::Ref<engine::Image>> m_HideScreens;
    engine::Ref<engine::Image> m_Background;
    engine::Ref<engine::GameObject> m_CompletionButtonBlue; // carries a CanvasGroup
    engine::Ref<engine::GameObject> m_CompletionButtonGreen;
    engine::Ref<engine::GameObject> m_BrushContent;
    engine::Ref<DrawableImage> m_DrawableImage;
    engine::Ref<CheckImage> m_CheckImage;
    engine::Ref<engine::GameObject> m_HomeButton;

    // Set once an onboarding round has been drawn for c_TimeToShowFinishButton seconds.
    bool ShowFinishButtonTime() const { return m_ShowFinishButtonTime; }

    // The memorising countdown (the round controller's start-up) and the drawing countdown.
    void StartGameCountdown(int seconds, std::function<void()> onFinishCallback);
    void GameCountdown(int seconds, std::function<void()> onFinishCallback);
    void StopGameCountdown();

    // Handlers of the round controller's events and of the canvas's OnScratch.
    void GamePreStarted();
    void GameStarted();
    void GameEnded();
    void CheckCompletion();

    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine ShowHideScreen();
    engine::Routine ShowButtonByTime();
    void ApplyMatch(float match);

    bool m_ShowFinishButtonTime = false;
    engine::Ref<GameController> m_Controller; // whose events call us
};
