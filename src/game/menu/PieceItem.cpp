/*
 * Fills one tile of the piece grid from its piece's data and starts the game on it when pressed.
 * SetData settles picture, lock, price and stars, and keeps the position and lock state that
 * SelectPiece and RefusedPress use later.
 */
#include "menu/PieceItem.h"

#include "data/LevelData.h"
#include "data/PieceData.h"
#include "data/PlayerData.h"
#include "data/ZoningData.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menu/FixTileOffset.h"
#include "ui/LockedShake.h"

engine::Button* PieceItem::TileButton() const {
    return GetComponent<engine::Button>();
}

void PieceItem::SetData(::PieceData* pieceData) {
    if (!pieceData) {
        engine::Log::Error("Piece Data is null");
        return;
    }
    m_PieceData = pieceData;
    m_Position = pieceData->PieceIndex();
    engine::Image* cover = m_Cover.Get();
    engine::Image* thumbnail = m_Thumbnail.Get();
    const LevelData* level = pieceData->LevelData();
    if (pieceData->IsCompleted()) {
        if (cover) cover->SetEnabled(false);
        if (thumbnail) {
            if (level && level->IsCompleted())
                thumbnail->SetEnabled(false);
            else
                thumbnail->SetSprite(pieceData->ImageThumbnail());
        }
    } else {
        if (cover) cover->SetSprite(level ? level->Zoning()->HiddenPattern() : nullptr);
        // Runs after the sprite is set, because the offset depends on the sprite's size.
        StartRoutine(FixTileOffset(engine::Ref<engine::GameObject>(gameObject()), m_Cover, m_Position));
    }

    // Reaching the price is enough: at a price of 12, a total of 11 is locked and 12 is open.
    const bool locked = PlayerData::TotalStars() < pieceData->StarsToUnlock();
    // Kept apart from the button's state so that RefusedPress can tell a missing price from a
    // button disabled by LockInteraction.
    m_Locked = locked;
    if (engine::GameObject* lock = m_LockObject.Get()) lock->SetActive(locked);
    if (engine::Text* price = m_StarsToUnlock.Get())
        price->SetText(engine::Format("{0}", pieceData->StarsToUnlock()));
    if (engine::Button* button = TileButton()) button->SetInteractable(!locked);

    const int stars = pieceData->Stars();
    // Stars are switched on but never off, so the tile must start with them hidden. The second
    // bound limits the count to the star objects present.
    for (int i = 0; i < stars && i < int(m_Stars.size()); ++i)
        if (engine::GameObject* star = m_Stars[size_t(i)].Get()) star->SetActive(true);
}

void PieceItem::SelectPiece() {
    // Stores the position within the level only; the level itself must have been selected before.
    PlayerData::SetSelectedLevelPiece(m_Position);
    engine::SceneManager::LoadScene(c_GameSceneIndex);
}

void PieceItem::ShowTutorial() {
    if (engine::GameObject* hand = m_TutorialHand.Get()) hand->SetActive(true);
}

void PieceItem::LockInteraction() {
    if (engine::Button* button = TileButton()) button->SetInteractable(false);
}

void PieceItem::RefusedPress() {
    if (!m_Locked) return;
    if (LockedShake* shake = m_LockedShake.Get()) shake->Shake();
}

void PieceItem::RemapReferences(const engine::CloneMap& map) {
    m_Thumbnail.Remap(map);
    m_Cover.Remap(map);
    // Each star is a reference of its own, so the list is remapped entry by entry.
    for (auto& star : m_Stars)
        star.Remap(map);
    m_LockObject.Remap(map);
    m_StarsToUnlock.Remap(map);
    m_TutorialHand.Remap(map);
    m_LockedShake.Remap(map);
}
