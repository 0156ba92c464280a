#pragma once
// The peek: in a round after the onboarding, a rewarded video buys one look at the picture while drawing.
// The button shows while the drawing controls do, once the covers are down, while a rewarded video is ready
// and until a peek has been used in the round. Pressing it switches the canvas off and shows the video. A
// granted reward fades the covers out, keeps them away c_PeekTime seconds and fades them back, then switches
// the canvas on again; without a reward the canvas is on again at the close and the button stays. The grading
// never knows.
//
// The rewarded placements outlive the scene: the listeners on their events go with this component.
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Image;
}
class AdmobRewardedVideo;
class DrawableImage;
class GameController;

class PeekButton : public engine::ComponentT<PeekButton> {
  public:
    static constexpr float c_FadeTime = 0.3f;
    static constexpr float c_PeekTime = 1.5f;

    // Scene data.
    engine::Ref<engine::GameObject> m_Button; // shown and hidden; lies with the drawing controls
    engine::Ref<GameController> m_Controller;
    engine::Ref<DrawableImage> m_DrawableImage;
    std::vector<engine::Ref<engine::Image>> m_Covers;

    // The button's click.
    void Peek();
    bool HasPeeked() const { return m_Peeked; }
    bool IsPeeking() const { return m_Peeking; }
    // Whether the button may show now (it shows only where the drawing controls are active, too).
    bool CanPeek() const;

    void Update() override;
    double NextWake() const override; // only when the button shows what CanPeek no longer says
    void OnDestroy() override;

  private:
    bool CoversDown() const;
    void Rewarded();
    void Closed();
    void StopListening();
    void CanvasOnIfDrawing();
    engine::Routine Uncover();
    void SetCoversAlpha(float alpha);

    engine::Ref<AdmobRewardedVideo> m_Video; // the video whose events we listen to
    bool m_Showing = false;                  // the video is on screen
    bool m_Peeked = false;
    bool m_Peeking = false;
};
