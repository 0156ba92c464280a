/*
 * Builds the selected level's page when enabled and undoes it when disabled. OnEnable records the
 * designed sizes, fits the final picture and the grid to the level, then fills m_PieceItems row by
 * row; OnDisable destroys those copies and puts the recorded sizes back. LockAllInteractionsBut
 * and ShowTutorial index into m_PieceItems, so they have an effect only after OnEnable has filled
 * it.
 */
#include "menu/PieceSelectController.h"

#include "data/AllLevelsData.h"
#include "data/LevelData.h"
#include "data/PieceData.h"
#include "data/PlayerData.h"
#include "engine/Format.h"
#include "engine/ui/Animator.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Text.h"
#include "menu/FinalPictureFit.h"
#include "menu/PieceItem.h"

void PieceSelectController::OnEnable() {
    engine::GridLayoutGroup* grid = m_Grid.Get();
    if (!grid) return;
    engine::GameObject* gridObject = grid->gameObject();
    // Recorded before the level lookup can return early, because OnDisable writes this size back
    // whether or not a level was found.
    m_OriginalGridSize = gridObject->Size();
    LevelData* level = m_AllLevels ? m_AllLevels->GetLevelByID(PlayerData::SelectedLevel()) : nullptr;
    if (!level) return;
    float a = m_OriginalGridSize.x, b = m_OriginalGridSize.y;
    const int columns = level->ImageSize().x, rows = level->ImageSize().y;

    engine::GameObject* finalTemplate = level->FinalImage();
    if (finalTemplate && m_FinalImageRoot) {
        engine::GameObject* fit = FinalPictureFit(m_FinalImageRoot.Get());
        engine::GameObject* finalImage = engine::Instantiate(finalTemplate, fit);
        m_FinalImage = finalImage;
        finalImage->SetActive(level->IsCompleted());
        const float width = finalImage->Size().x;
        // The scale goes on the fitting parent and matches widths: a grid 900 wide and a picture
        // 1200 wide give 0.75 on both axes.
        if (width > 0) fit->Rect().localScale = {a / width, a / width};
    }

    if (const PieceData* first = level->GetPiece(0, 0)) {
        if (auto thumbnail = first->ImageThumbnail()) {
            const float tw = thumbnail->width(), th = thumbnail->height();
            // Cross-multiplied comparison of the assembled picture's width and height. With 4
            // columns and 5 rows of 100 x 100 thumbnails the picture is 400 x 500, so a designed
            // height of 800 becomes 800 * 500 / 400 = 1000. The check on tw keeps a zero width out
            // of the division.
            if (tw * float(columns) != th * float(rows) && tw > 0) {
                b = b * (th * float(rows)) / (tw * float(columns));
                gridObject->SetSize({a, b});
            }
        }
    }
    // Uses the adjusted height: an 800 x 1000 area with 4 columns and 5 rows gives cells of 200 x
    // 200.
    if (columns > 0 && rows > 0) grid->SetCellSize({a / float(columns), b / float(rows)});
    grid->SetConstraintCount(columns);
    if (engine::GameObject* panel = m_Panel.Get()) {
        // OnDisable takes a width above 0 as the sign that a panel size was recorded here.
        m_OriginalPanelSize = panel->Size();
        panel->SetSize({a + 2 * m_PanelMargin.x, b + 2 * m_PanelMargin.y});
    }
    if (engine::Text* title = m_Title.Get()) title->SetText(level->Title());

    if (const PieceItem* tile = m_Piece.Get()) {
        // Columns run inside rows, so while every copy succeeds a tile's index is row * columns +
        // column: with 4 columns, row 2, column 1 is index 9.
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                PieceItem* copy = engine::Instantiate(tile, gridObject);
                if (!copy) continue;
                copy->gameObject()->SetName(engine::Format("PieceItem_{0}_{1}", row, column));
                copy->SetData(level->GetPiece(row, column));
                m_PieceItems.emplace_back(copy);
            }
        }
    }

    if (level->IsCompleted())
        if (engine::GameObject* finalImage = m_FinalImage.Get())
            if (auto* animator = finalImage->GetComponent<engine::Animator>())
                animator->SetTrigger(LevelData::c_HappyEndTrigger);
}

void PieceSelectController::OnDisable() {
    for (const engine::Ref<PieceItem>& ref : m_PieceItems)
        if (PieceItem* tile = ref.Get()) engine::Object::Destroy(tile->gameObject());
    m_PieceItems.clear();
    if (engine::GameObject* finalImage = m_FinalImage.Get()) engine::Object::Destroy(finalImage);
    // Cleared so that the next opening starts without a picture, even for a level that has no
    // final image.
    m_FinalImage.Reset();
    if (engine::GridLayoutGroup* grid = m_Grid.Get()) grid->gameObject()->SetSize(m_OriginalGridSize);
    if (engine::GameObject* panel = m_Panel.Get(); panel && m_OriginalPanelSize.x > 0)
        panel->SetSize(m_OriginalPanelSize);
}

void PieceSelectController::Start() {
    if (engine::Text* counter = m_StarCounter.Get())
        counter->SetText(engine::Format("{0}", PlayerData::TotalStars()));
}

// An index that matches no tile, such as -1, locks them all. The lock lasts as long as these tiles
// do, since the next OnEnable creates new ones.
void PieceSelectController::LockAllInteractionsBut(int pieceIndex) {
    for (int i = 0; i < int(m_PieceItems.size()); ++i)
        if (i != pieceIndex)
            if (PieceItem* tile = m_PieceItems[size_t(i)].Get()) tile->LockInteraction();
}

void PieceSelectController::ShowTutorial(int pieceIndex) {
    if (pieceIndex < 0 || pieceIndex >= int(m_PieceItems.size())) return;
    if (PieceItem* tile = m_PieceItems[size_t(pieceIndex)].Get()) tile->ShowTutorial();
}
