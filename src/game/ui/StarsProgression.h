#pragma once
// The live star meter of a round: a bar that fills with the match after every stroke, and three stars whose
// animation controllers get the bool "Filled" once the match reaches their threshold (1, 2 and 3 stars; a
// further star only at a match of 1).
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Animator.h"

namespace engine {
class Image;
}
class CheckImage;
class DrawableImage;

class StarsProgression : public engine::ComponentT<StarsProgression> {
  public:
    static inline const int FILLED_HASH = engine::Animator::StringToHash("Filled");

    // Scene data.
    std::vector<engine::Ref<engine::Animator>> m_Stars; // 1 star, 2 stars, 3 stars
    engine::Ref<engine::Image> m_ProgressBar;
    float m_MaxFill = 1.0f; // the fill a match of 1 gives
    engine::Ref<DrawableImage> m_DrawableImage;
    engine::Ref<CheckImage> m_CheckImage;

    // The match a star needs: the 1-, 2- and 3-star thresholds, then 1.
    static float GetStarThreshold(int index);

    // The canvas's OnScratch handler.
    void CheckProgression();

    void Start() override;
    void OnDestroy() override;

  private:
    void ApplyMatch(float match);

    int m_Lit = 0; // stars lit by the last match, so that only a newly lit one sounds
};
