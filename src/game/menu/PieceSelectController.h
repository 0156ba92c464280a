#pragma once
// The piece grid of the level in PlayerData::SelectedLevel(): built each time the page is opened, torn down
// each time its closing fade ends, so it always shows the level as the store has it at that moment.
//
// The grid keeps its designed width; its height follows the aspect ratio of the picture assembled from the
// thumbnails, and the clean-up gives it back its designed size, so opening the page for one level after
// another always starts from the same grid.
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "menu/MenuBase.h"

namespace engine {
class GridLayoutGroup;
class Text;
} // namespace engine
class AllLevelsData;
class PieceItem;

class PieceSelectController : public engine::ComponentT<PieceSelectController, MenuBase> {
  public:

    // Scene data.
    AllLevelsData* m_AllLevels = nullptr;
    engine::Ref<engine::GridLayoutGroup> m_Grid; // its rectangle is the area the tiles fill
    engine::Ref<PieceItem> m_Piece;              // the tile template
    engine::Ref<engine::Text> m_StarCounter;
    engine::Ref<engine::GameObject> m_FinalImageRoot;
    engine::Ref<engine::Text> m_Title;       // the level's name (optional)
    engine::Ref<engine::GameObject> m_Panel; // the panel behind the grid, sized to it (optional)
    engine::Vec2 m_PanelMargin;              // the panel's border around the grid, each side

    // The tiles of the level shown, row-major.
    const std::vector<engine::Ref<PieceItem>>& PieceItems() const { return m_PieceItems; }
    void SetPieceItems(std::vector<engine::Ref<PieceItem>> items) { m_PieceItems = std::move(items); }
    engine::GameObject* FinalImage() const { return m_FinalImage.Get(); }
    void SetFinalImage(engine::GameObject* image) { m_FinalImage = image; }
    // The grid's size before the page resized it.
    engine::Vec2 OriginalGridSize() const { return m_OriginalGridSize; }
    void SetOriginalGridSize(engine::Vec2 size) { m_OriginalGridSize = size; }

    // Only the tile at this row-major position keeps taking presses (locked tiles stay locked).
    void LockAllInteractionsBut(int pieceIndex);
    // Shows the pointing hand of the tile at this row-major position.
    void ShowTutorial(int pieceIndex);

    void OnEnable() override;  // builds the page
    void OnDisable() override; // tears it down
    void Start() override;     // the star counter

  private:
    std::vector<engine::Ref<PieceItem>> m_PieceItems;
    engine::Ref<engine::GameObject> m_FinalImage;
    engine::Vec2 m_OriginalGridSize;
    engine::Vec2 m_OriginalPanelSize;
};
