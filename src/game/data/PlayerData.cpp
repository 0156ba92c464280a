/*
 * Keeps progress and settings in the engine store, under fixed keys or, for matches, under a key
 * built from level, row and column. Setters save right after writing. The star total is not
 * stored: it is summed from the levels of the catalogue and remembered until the store or the
 * catalogue changes. The selected level and piece are plain statics that never reach the store.
 */
#include "PlayerData.h"

#include <algorithm>

#include "AllLevelsData.h"
#include "GameConfig.h"
#include "PieceData.h"
#include "engine/Format.h"
#include "engine/Store.h"

using engine::Store;

namespace {
bool GetFlag(const char* key) {
    return Store::GetInt(key, 0) == 1;
}
// Writes 0 instead of deleting the key, so a cleared flag reads the same as one never set.
void SetFlag(const char* key, bool value) {
    Store::SetInt(key, value ? 1 : 0);
    Store::Save();
}
} // namespace

// Level 3, row 0, column 2 gives "MATCH_LEVEL_3_0_2". PieceData::MatchKey gets its text here too,
// so both classes reach the same entry; another format would leave matches already stored unread.
std::string PlayerData::LevelMatchKey(int levelID, int x, int y) {
    return engine::Format("{0}_{1}_{2}_{3}", LEVEL_MATCH_KEY, levelID, x, y);
}

bool PlayerData::HasPlayedLevel(const PieceData* piece) {
    // A null piece counts as not played.
    return piece && Store::HasKey(piece->MatchKey());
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
    // An unplayed piece reads as -1, so a first match of 0.4 is stored as 0.4. A later 0.3 leaves
    // 0.4 as the best, though it is written and saved again.
    float best = std::max(GetLevelMatch(levelID, piece), match);
    Store::SetFloat(LevelMatchKey(levelID, piece.x, piece.y), best);
    Store::Save();
}

namespace {
// The total is remembered with the store revision and the catalogue generation it was counted at. Every
// write to the store moves the revision and every catalogue or configuration swap moves the generation, so a
// remembered total is handed out only while the values it was counted from are exactly the ones held now.
struct StarsMemo {
    // False until the first count; otherwise a revision and generation of 0 would match the
    // initial values and hand out a total that was never counted.
    bool counted = false;
    uint64_t revision = 0;
    uint64_t generation = 0;
    int total = 0;
};
StarsMemo& TotalStarsMemo() {
    static StarsMemo memo;
    return memo;
}
} // namespace

int PlayerData::TotalStars() {
    // Asking for both first loads them if they appeared since: that moves the generation before it is read.
    const AllLevelsData* catalogue = AllLevelsData::Instance();
    GameConfig::Instance();
    StarsMemo& memo = TotalStarsMemo();
    // Both are read before the count, so a change made during it leaves the memo with the older
    // numbers and the next call counts again.
    const uint64_t revision = Store::Revision(), generation = AllLevelsData::Generation();
    // PieceData::IsUnlocked asks for the total on each call, so an unchanged state must not walk
    // the catalogue again.
    if (memo.counted && memo.revision == revision && memo.generation == generation) return memo.total;
    int stars = 0;
    for (const LevelData* level : catalogue->AllLevels())
        stars += level->Stars();
    memo = {true, revision, generation, stars};
    return stars;
}

int PlayerData::LastPlayedLevel() {
    // Testing the key first keeps a stored level ID of 0 distinct from no level at all.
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

// Touches only the two statics; stored progress and settings remain.
void PlayerData::ResetSelection() {
    s_SelectedLevel = -1;
    s_SelectedLevelPiece = {0, 0};
}
