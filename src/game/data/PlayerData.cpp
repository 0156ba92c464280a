#include "PlayerData.h"

#include <algorithm>

#include "AllLevelsData.h"
#include "PieceData.h"
#include "engine/Format.h"
#include "engine/Store.h"

using engine::Store;

namespace {
bool GetFlag(const char* key) {
    return Store::GetInt(key, 0) == 1;
}
void SetFlag(const char* key, bool value) {
    Store::SetInt(key, value ? 1 : 0);
    Store::Save();
}
} // namespace

std::string PlayerData::LevelMatchKey(int levelID, int x, int y) {
    return engine::Format("{0}_{1}_{2}_{3}", LEVEL_MATCH_KEY, levelID, x, y);
}

bool PlayerData::HasPlayedLevel(const PieceData* piece) {
    return piece && HasPlayedLevel(piece->LevelID(), piece->PieceIndex());
}

bool PlayerData::HasPlayedLevel(int levelID, engine::Vector2Int piece) {
    return HasPlayedLevel(levelID, piece.x, piece.y);
}

bool PlayerData::HasPlayedLevel(int levelID, int x, int y) {
    return Store::HasKey(LevelMatchKey(levelID, x, y));
}

float PlayerData::GetLevelMatch(int levelID, engine::Vector2Int piece) {
    return GetLevelMatch(levelID, piece.x, piece.y);
}

float PlayerData::GetLevelMatch(int levelID, int x, int y) {
    if (!HasPlayedLevel(levelID, x, y)) return -1.f;
    return Store::GetFloat(LevelMatchKey(levelID, x, y));
}

void PlayerData::SetLevelMatch(int levelID, engine::Vector2Int piece, float match) {
    float best = std::max(GetLevelMatch(levelID, piece), match);
    Store::SetFloat(LevelMatchKey(levelID, piece.x, piece.y), best);
    Store::Save();
}

int PlayerData::TotalStars() {
    int stars = 0;
    for (const LevelData* level : AllLevelsData::Instance()->AllLevels())
        stars += level->Stars();
    return stars;
}

int PlayerData::LastPlayedLevel() {
    return Store::HasKey(LAST_PLAYED_LEVEL_KEY) ? Store::GetInt(LAST_PLAYED_LEVEL_KEY) : -1;
}

void PlayerData::SetLastPlayedLevel(int levelID) {
    Store::SetInt(LAST_PLAYED_LEVEL_KEY, levelID);
    Store::Save();
}

int PlayerData::GamesPlayed() {
    return Store::GetInt(GAMES_PLAYED_KEY, 0);
}

void PlayerData::SetGamesPlayed(int games) {
    Store::SetInt(GAMES_PLAYED_KEY, games);
    Store::Save();
}

bool PlayerData::HasPlayedMenuTutorial() {
    return GetFlag(HAS_PLAYED_MENU_TUTORIAL);
}
void PlayerData::SetHasPlayedMenuTutorial(bool played) {
    SetFlag(HAS_PLAYED_MENU_TUTORIAL, played);
}
bool PlayerData::HasPlayedLevelSelectTutorial() {
    return GetFlag(HAS_PLAYED_LEVEL_SELECT_TUTORIAL);
}
void PlayerData::SetHasPlayedLevelSelectTutorial(bool played) {
    SetFlag(HAS_PLAYED_LEVEL_SELECT_TUTORIAL, played);
}
bool PlayerData::HasReviewed() {
    return GetFlag(HAS_REVIEWED);
}
void PlayerData::SetHasReviewed(bool reviewed) {
    SetFlag(HAS_REVIEWED, reviewed);
}

bool PlayerData::SoundOff() {
    return GetFlag(SOUND_OFF_KEY);
}
void PlayerData::SetSoundOff(bool off) {
    SetFlag(SOUND_OFF_KEY, off);
}
bool PlayerData::MusicOff() {
    return GetFlag(MUSIC_OFF_KEY);
}
void PlayerData::SetMusicOff(bool off) {
    SetFlag(MUSIC_OFF_KEY, off);
}
bool PlayerData::VibrationOff() {
    return GetFlag(VIBRATION_OFF_KEY);
}
void PlayerData::SetVibrationOff(bool off) {
    SetFlag(VIBRATION_OFF_KEY, off);
}

void PlayerData::ResetSelection() {
    s_SelectedLevel = -1;
    s_SelectedLevelPiece = {0, 0};
}
