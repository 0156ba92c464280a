/*
 * Builds the puzzle view and runs its animations. Activation leads through OnEnable to Build,
 * which clears the last build, sizes the grid, creates the tiles, places the final picture and
 * then starts the follow-up routines. The tiles decide in SetData whether to uncover, so Build
 * must create them before it can choose between fading the thumbnails now and waiting for a tile's
 * finish event. The progress bar fills independently of that choice.
 */
#include "ui/EndScreenPuzzle.h"

#include <algorithm>
#include <string>

#include "data/AllLevelsData.h"
#include "data/LevelData.h"
#include "data/PieceData.h"
#include "data/PlayerData.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/render/Effects.h"
#include "engine/ui/Animator.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "feedback/GameSounds.h"
#include "ui/EndScreenPieceItem.h"

void EndScreenPuzzle::Show() {
    if (engine::GameObject* owner = gameObject()) owner->SetActive(true);
}

void EndScreenPuzzle::OnEnable() {
    Build();
}

void EndScreenPuzzle::Build() {
    // A second activation builds afresh.
    for (auto& tile : m_Pieces)
        if (EndScreenPieceItem* t = tile.Get()) engine::Object::Destroy(t->gameObject());
    m_Pieces.clear();
    if (engine::GameObject* old = m_FinalImage.Get()) engine::Object::Destroy(old);
    m_FinalImage.Reset();

    const AllLevelsData* catalogue = m_AllLevels ? m_AllLevels : AllLevelsData::Instance();
    LevelData* data = catalogue->GetLevelByID(PlayerData::SelectedLevel());
    engine::GridLayoutGroup* grid = m_Grid.Get();
    if (!data || !grid) return;
    if (engine::Image* backdrop = m_Backdrop.Get())
        backdrop->material()->SetTexture(engine::Effects::c_MainTexProperty, data->Background());
    engine::GameObject* gridObject = grid->gameObject();
    // At least 1 each, since both are divisors below.
    const int cols = std::max(data->ImageSize().x, 1), rows = std::max(data->ImageSize().y, 1);

    // The cells span the grid; a picture that is not square changes the grid's height (at most 800).
    float a = gridObject->Size().x, b = gridObject->Size().y;
    grid->SetCellSize({a / float(cols), b / float(rows)});
    grid->SetConstraintCount(cols);
    if (const PieceData* first = data->GetPiece(0, 0))
        if (auto thumbnail = first->ImageThumbnail()) {
            const float w = thumbnail->width(), h = thumbnail->height();
            // One thumbnail is w by h, so the whole picture is w * cols by h * rows. With square
            // thumbnails, 3 columns, 5 rows and a 600 by 600 grid, b becomes 600 * 5 / 3 = 1000.
            // The factor multiplies the current height, so the grid takes the picture's exact
            // ratio when it starts square.
            if (w * float(cols) != h * float(rows) && w > 0) {
                b = b * (h * float(rows)) / (w * float(cols));
                if (b > c_MaxGridHeight) {
                    // a is scaled while b still holds the uncapped height: 600 * 800 / 1000 = 480.
                    // Then b becomes 800, and the cells come out 160 by 160.
                    a *= c_MaxGridHeight / b;
                    b = c_MaxGridHeight;
                }
                gridObject->SetSize({a, b});
            }
        }
    const engine::Vec2 cell{a / float(cols), b / float(rows)};
    grid->SetCellSize(cell);
    grid->SetConstraintCount(cols);

    // One tile per piece, row by row (a piece index is row first).
    const EndScreenPieceItem* tileTemplate = m_Piece.Get();
    for (int r = 0; r < rows && tileTemplate; ++r)
        for (int c = 0; c < cols; ++c) {
            EndScreenPieceItem* tile = engine::Instantiate(tileTemplate, gridObject);
            if (!tile) continue;
            tile->gameObject()->SetName("PuzzlePiece_" + std::to_string(r) + "_" + std::to_string(c));
            // The template is inactive, so the copy is activated before SetData, which may start
            // the uncovering routine on it.
            tile->gameObject()->SetActive(true);
            tile->SetData(data->GetPiece(r, c));
            m_Pieces.emplace_back(tile);
        }
    grid->LayoutNow();

    // The final picture under the tiles, scaled to span the grid. The scale goes on its parent: the
    // picture's own animation keys its scale.
    if (const engine::GameObject* finalTemplate = data->FinalImage(); finalTemplate && m_FinalImageRoot) {
        if (engine::GameObject* copy = engine::Instantiate(finalTemplate, m_FinalImageRoot.Get())) {
            const float width = copy->Size().x;
            // cell.x * cols is the final grid width: a 480 wide grid and a 960 wide picture give
            // 0.5. A picture without width keeps scale 1.
            const float scale = width > 0 ? cell.x * float(cols) / width : 1.0f;
            m_FinalImageRoot->Rect().localScale = {scale, scale};
            m_FinalImage = copy;
        }
    }

    if (data->IsCompleted()) {
        EndScreenPieceItem* animating = nullptr;
        for (auto& tile : m_Pieces)
            if (EndScreenPieceItem* t = tile.Get(); t && t->IsAnimating()) {
                animating = t;
                break;
            }
        // The uncovering begins with a 0.8 s wait, so this subscription is in place before the
        // event can be raised.
        if (animating)
            animating->OnFinishAnimating.Add(this, &EndScreenPuzzle::AnimateFinalImage);
        else
            AnimateFinalImage();
    }

    const int pieces = int(data->Pieces().size());
    StartRoutine(FillProgressBar(pieces > 0 ? float(data->PiecesCompleted()) / float(pieces) : 0.0f));
}

void EndScreenPuzzle::AnimateFinalImage() {
    StartRoutine(HideThumbnails());
}

engine::Routine EndScreenPuzzle::HideThumbnails() {
    co_await engine::WaitForSeconds(c_HideThumbnailsDelay);
    for (auto& tile : m_Pieces)
        if (EndScreenPieceItem* t = tile.Get()) t->HideThumbnail(c_HideThumbnailsDuration);
    // Matches the fade, so the trigger comes once the thumbnails are gone: about 1.3 s after this
    // routine starts, or 3.1 s after the build when a piece uncovers first.
    co_await engine::WaitForSeconds(c_HideThumbnailsDuration);
    if (engine::GameObject* finalImage = m_FinalImage.Get())
        if (auto* animator = finalImage->GetComponent<engine::Animator>())
            animator->SetTrigger(LevelData::c_HappyEndTrigger);
    // Plays even when there is no final picture or animator.
    engine::Audio::Play(GameSounds::c_HappyEnd);
}

engine::Routine EndScreenPuzzle::FillProgressBar(float to) {
    engine::Image* bar = m_ProgressionFill.Get();
    if (!bar) co_return;
    const float from = bar->FillAmount();
    co_await engine::WaitForSeconds(c_FillDelay);
    float counter = 0;
    while (counter < c_FillDuration) {
        counter += engine::Time::deltaTime();
        bar->SetFillAmount(engine::Lerp(from, to, counter / c_FillDuration));
        co_await engine::WaitForFrame();
    }
    // Sets the exact share, since the last frame can run past the duration.
    bar->SetFillAmount(to);
}
