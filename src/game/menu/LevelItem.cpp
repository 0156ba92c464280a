/*
 * Builds a level card from its level's data and answers its clicks. SetLevel clones the tiles and
 * the final picture, matches their sizes to each other, then fills the texts and badges. The
 * stored level pointer and the picture's animator are what the later calls work from: OnEnable,
 * SelectLevel and RefusedPress do nothing while no level is set.
 */
#include "menu/LevelItem.h"

#include <cctype>
#include <string>

#include "data/LevelData.h"
#include "data/PlayerData.h"
#include "engine/Format.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Text.h"
#include "menu/FinalPictureFit.h"
#include "menu/LevelItemPiece.h"
#include "menu/MenuController.h"
#include "ui/LockedShake.h"

namespace {
void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) t->SetText(text);
}
} // namespace

engine::Animator* LevelItem::FinalAnimation() const {
    return m_FinalAnimation.Get();
}

void LevelItem::SetFinalAnimation(engine::Animator* animator) {
    m_FinalAnimation = animator;
}

engine::Button* LevelItem::CardButton() const {
    return GetComponent<engine::Button>();
}

// Expects one call on a fresh card: tiles are added to whatever the grid holds and the root's
// position is shifted from its present value, so nothing here resets an earlier build. Null data
// is stored and leaves the card's look as it was.
void LevelItem::SetLevel(::LevelData* data) {
    m_LevelData = data;
    if (!data) return;
    engine::GridLayoutGroup* grid = m_Grid.Get();
    const engine::Vector2Int size = data->ImageSize();
    const int columns = size.x, rows = size.y;
    if (grid) {
        grid->SetConstraintCount(columns);
        if (const LevelItemPiece* tile = m_PieceTemplate.Get()) {
            // Tiles are cloned row by row because the grid places its children in order, with the
            // column count as its constraint.
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column)
                    if (LevelItemPiece* copy = engine::Instantiate(tile, grid->gameObject()))
                        copy->SetData(data->GetPiece(row, column));
        }
    }

    engine::GameObject* root = m_FinalLevelRoot.Get();
    engine::GameObject* finalImage = nullptr;
    // The picture is cloned even for an unfinished level and merely hidden, because its size
    // decides the cell and root sizes below.
    if (engine::GameObject* finalTemplate = data->FinalImage(); finalTemplate && root) {
        finalImage = engine::Instantiate(finalTemplate, FinalPictureFit(root));
        m_FinalAnimation = finalImage->GetComponent<engine::Animator>();
        finalImage->SetActive(data->IsCompleted());
    }

    if (grid && root && finalImage && columns > 0 && rows > 0) {
        const engine::Vec2 picture = finalImage->Size();
        // When the picture's proportions differ from columns to rows, the cell is divided by the
        // counts, so the whole grid spans what one cell did. A square picture on 2 columns and 4
        // rows turns a 200x200 cell into 100x50, and the grid covers 200x200.
        if (float(columns) / float(rows) != picture.x / picture.y) {
            const engine::Vec2 cell = grid->cellSize();
            grid->SetCellSize({cell.x / float(columns), cell.y / float(rows)});
        }
        const engine::Vec2 cell = grid->cellSize();
        if (picture.x > 0) {
            // One factor for both axes, taken from the width: 4 columns of 100 against a picture
            // 800 wide give 0.5.
            const float s = cell.x * float(columns) / picture.x;
            FinalPictureFit(root)->Rect().localScale = {s, s};
        }
        root->SetSize({cell.x * float(columns), cell.y * float(rows)});
        const engine::RectOffset& pad = grid->padding();
        root->Rect().anchoredPosition =
            root->GetRectTransform().anchoredPosition +
            engine::Vec2{(pad.right - pad.left) * 0.5f, (pad.bottom - pad.top) * 0.5f};
    }

    // Fired after the picture was activated above; OnEnable could not do it earlier, as the level
    // and the animator were not set yet.
    if (data->IsCompleted())
        if (engine::Animator* animator = m_FinalAnimation.Get())
            animator->SetTrigger(LevelData::c_HappyEndTrigger);

    SetText(m_StarsToUnlock, engine::Format("{0}", data->StarsToUnlock()));
    const bool unlocked = data->IsUnlocked();
    const bool mastered = data->IsMastered();
    // The progress and lock tags exclude each other, while the completed tag follows mastery
    // alone.
    SetActive(m_CompletedTag, mastered);
    SetActive(m_ProgressionTag, unlocked && !mastered);
    SetActive(m_LockTag, !unlocked);
    SetActive(m_LockObject, !unlocked);
    if (engine::Button* button = CardButton()) button->SetInteractable(unlocked);
    // A piece is worth up to three stars, so a level of 12 pieces with 20 earned reads "20/36".
    SetText(m_StarsProgression, engine::Format("{0}/{1}", data->Stars(), data->TotalPieces() * 3));

    if (!m_Title.Get()) return;
    SetText(m_Title, data->Title());
}

void LevelItem::SelectLevel() {
    if (!m_LevelData) return;
    // The selection must be stored before the page opens, since the piece grid shows the selected
    // level.
    PlayerData::SetSelectedLevel(m_LevelData->ID());
    if (MenuController* menu = MenuController::Instance()) menu->OpenPieceSelect();
}

void LevelItem::ShowTutorial() {
    SetActive(m_TutorialHand, true);
}

void LevelItem::LockInteraction() {
    if (engine::Button* button = CardButton()) button->SetInteractable(false);
}

void LevelItem::OnEnable() {
    engine::Animator* animator = m_FinalAnimation.Get();
    if (animator && m_LevelData && m_LevelData->IsCompleted())
        animator->SetTrigger(LevelData::c_HappyEndTrigger);
}

void LevelItem::RefusedPress() {
    // Asks the level rather than the button, which LockInteraction may have disabled on an
    // unlocked card.
    if (!m_LevelData || m_LevelData->IsUnlocked()) return;
    if (LockedShake* shake = m_LockedShake.Get()) shake->Shake();
}

// Points a cloned card's references at the clone's own objects. A new Ref field has to be added
// here, or the copy could keep using the template's object.
void LevelItem::RemapReferences(const engine::CloneMap& map) {
    m_PieceTemplate.Remap(map);
    m_Grid.Remap(map);
    m_FinalLevelRoot.Remap(map);
    m_StarsProgression.Remap(map);
    m_ProgressionTag.Remap(map);
    m_CompletedTag.Remap(map);
    m_LockTag.Remap(map);
    m_LockObject.Remap(map);
    m_StarsToUnlock.Remap(map);
    m_TutorialHand.Remap(map);
    m_Title.Remap(map);
    m_LockedShake.Remap(map);
    m_FinalAnimation.Remap(map);
}
