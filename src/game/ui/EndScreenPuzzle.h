#pragma once
// The level as a puzzle on the end screen: a grid of tiles, one per piece, over the level's final picture,
// and the level's progress bar. The puzzle builds itself each time its object is activated (Show):
// - the grid keeps its width and gets the picture's height-to-width ratio (at most 800 units high, the
//   width shrinking with it), with one cell per piece, row by row;
// - a level that is completed fades all thumbnails away, after the uncovering of the new piece if there is
//   one, and plays "Happy_End" on the final picture: 0.3 s, then 1 s of fading;
// - the bar fills from what it shows to the level's new share of completed pieces: 0.8 s, then 1 s.
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class GridLayoutGroup;
class Image;
} // namespace engine
class AllLevelsData;
class EndScreenPieceItem;
class LevelData;

class EndScreenPuzzle : public engine::ComponentT<EndScreenPuzzle> {
  public:
    static constexpr float c_MaxGridHeight = 800.0f;
    static constexpr float c_HideThumbnailsDelay = 0.3f;
    static constexpr float c_HideThumbnailsDuration = 1.0f;
    static constexpr float c_FillDelay = 0.8f;
    static constexpr float c_FillDuration = 1.0f;

    // Scene data.
    AllLevelsData* m_AllLevels = nullptr; // the catalogue
    engine::Ref<engine::GridLayoutGroup> m_Grid;
    engine::Ref<EndScreenPieceItem> m_Piece; // the template tile, kept inactive
    engine::Ref<engine::GameObject> m_FinalImageRoot;
    engine::Ref<engine::Image> m_ProgressionFill;
    // Optional: a full-screen image under the puzzle that shows the level's background, so that nothing of
    // the picture or the drawing beneath shows around the panel.
    engine::Ref<engine::Image> m_Backdrop;

    // The tiles in the order of creation, and the copy of the final picture.
    const std::vector<engine::Ref<EndScreenPieceItem>>& Pieces() const { return m_Pieces; }
    engine::GameObject* FinalImage() const { return m_FinalImage.Get(); }

    // Activates the puzzle, which then builds itself.
    void Show();

    void OnEnable() override;

  private:
    void Build();
    void AnimateFinalImage();
    engine::Routine HideThumbnails();
    engine::Routine FillProgressBar(float to);

    std::vector<engine::Ref<EndScreenPieceItem>> m_Pieces;
    engine::Ref<engine::GameObject> m_FinalImage;
};
