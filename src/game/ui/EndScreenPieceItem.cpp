/*
 * Decides how one puzzle tile looks and animates its two changes. SetData fills in cover and
 * thumbnail and picks covered, uncovered or uncovering; HideThumbnail fades the picture later and
 * needs the image that SetData stored. Both animations are routines that add up frame time, and
 * the end of the uncovering is announced through an event so that the puzzle can go on.
 */
#include "ui/EndScreenPieceItem.h"

#include <string>

#include "core/GameController.h"
#include "data/PieceData.h"
#include "data/PlayerData.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "feedback/GameSounds.h"

void EndScreenPieceItem::SetData(::PieceData* pieceData) {
    m_PieceData = pieceData;
    if (engine::Image* cover = m_Cover.Get()) {
        cover->SetSprite(pieceData ? pieceData->Pattern() : nullptr);
        cover->material(); // its own copy: each tile uncovers on its own
    }
    m_Thumbnail = GetComponent<engine::Image>();
    if (engine::Image* thumbnail = m_Thumbnail.Get())
        thumbnail->SetSprite(pieceData ? pieceData->ImageThumbnail() : nullptr);
    if (!pieceData || !pieceData->IsCompleted()) {
        SetCoverShown(true);
        return;
    }
    const GameController* controller = GameController::Instance();
    // Only the tile of the selected piece may animate, and not when the controller reports the
    // level completed before; without a controller the cover is simply hidden.
    if (pieceData->PieceIndex() != PlayerData::SelectedLevelPiece() || !controller ||
        controller->HasCompletedLevelBefore()) {
        SetCoverShown(false);
        return;
    }
    StartRoutine(ShowNewPiece());
}

void EndScreenPieceItem::SetCoverShown(bool shown) {
    engine::Image* cover = m_Cover.Get();
    if (engine::GameObject* o = cover ? cover->gameObject() : nullptr) o->SetActive(shown);
}

engine::Routine EndScreenPieceItem::ShowNewPiece() {
    // Made once: the frames that animate allocate nothing.
    static const std::string uncover = c_UncoverProperty;
    // Set before the first wait, because EndScreenPuzzle::Build reads IsAnimating right after
    // creating the tiles.
    m_IsAnimating = true;
    SetCoverShown(true);
    co_await engine::WaitForSeconds(c_UncoverDelay);
    engine::Audio::Play(GameSounds::c_PuzzlePiece);
    engine::Image* cover = m_Cover.Get();
    engine::Material* material = cover ? cover->material() : nullptr;
    const float from = material ? material->GetFloat(uncover) : 0.0f;
    const float to = 1.0f;
    float counter = 0;
    while (counter < c_UncoverDuration) {
        counter += engine::Time::deltaTime();
        // A missing material skips only this write: the loop still runs its time, so the finish
        // event the puzzle may wait for is still raised.
        if (material) material->SetFloat(uncover, engine::Lerp(from, to, counter / c_UncoverDuration));
        co_await engine::WaitForFrame();
    }
    m_IsAnimating = false;
    OnFinishAnimating.Invoke();
}

void EndScreenPieceItem::HideThumbnail(float duration) {
    StartRoutine(FadeThumbnail(duration));
}

engine::Routine EndScreenPieceItem::FadeThumbnail(float duration) {
    engine::Image* thumbnail = m_Thumbnail.Get();
    if (!thumbnail) co_return;
    const engine::Color from = thumbnail->color();
    engine::Color to = from;
    to.a = 0;
    float counter = 0;
    while (counter < duration) {
        counter += engine::Time::deltaTime();
        thumbnail->SetColor(engine::Color::Lerp(from, to, engine::Clamp01(counter / duration)));
        co_await engine::WaitForFrame();
    }
    // A duration of 0 or less skips the loop, and with it the division, and lands here at once.
    thumbnail->SetColor(to);
}
