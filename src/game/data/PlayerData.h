#pragma once
// Everything the game remembers about the player, over the persistent store (every write is saved at once),
// and the in-memory choice of level and piece that carries the menu's selection into the game scene.
#include <string>

#include "engine/Math.h"

class PieceData;

class PlayerData {
  public:
    PlayerData() = delete;

    static constexpr const char* HAS_PLAYED_MENU_TUTORIAL = "HAS_PLAYED_MENU_TUTORIAL";
    static constexpr const char* HAS_PLAYED_LEVEL_SELECT_TUTORIAL = "HAS_PLAYED_LEVEL_SELECT_TUTORIAL";
    static constexpr const char* LEVEL_MATCH_KEY = "MATCH_LEVEL";
    static constexpr const char* GAMES_PLAYED_KEY = "GAMES_PLAYED";
    static constexpr const char* LAST_PLAYED_LEVEL_KEY = "LAST_PLAYED_LEVEL";
    // The player's settings: a stored 1 switches the thing off; absent (or anything else) leaves it on.
    static constexpr const char* SOUND_OFF_KEY = "SOUND_OFF";
    static constexpr const char* MUSIC_OFF_KEY = "MUSIC_OFF";
    static constexpr const char* VIBRATION_OFF_KEY = "VIBRATION_OFF";
    static constexpr const char* HAS_REVIEWED = "HAS_REVIEWED";

    // "MATCH_LEVEL_{level}_{row}_{column}".
    static std::string LevelMatchKey(int levelID, int x, int y);

    // A best match is stored for the piece.
    static bool HasPlayedLevel(const PieceData* piece);
    static bool HasPlayedLevel(int levelID, engine::Vector2Int piece);
    static bool HasPlayedLevel(int levelID, int x, int y);
    // The best match stored, or -1 when never played.
    static float GetLevelMatch(int levelID, engine::Vector2Int piece);
    static float GetLevelMatch(int levelID, int x, int y);
    // Keeps the larger of the stored best match and match (the first write stores match itself), then saves.
    static void SetLevelMatch(int levelID, engine::Vector2Int piece, float match);

    // Stars of every level of the catalogue.
    static int TotalStars();

    static int GamesPlayed();
    // The level of the round started last (-1 when none was stored), so that the level list of a new
    // launch opens where the player left off.
    static int LastPlayedLevel();
    static void SetLastPlayedLevel(int levelID);
    static void SetGamesPlayed(int games);
    // Flags are stored as 1 / 0 and read as true only for 1.
    static bool HasPlayedMenuTutorial();
    static void SetHasPlayedMenuTutorial(bool played);
    static bool HasPlayedLevelSelectTutorial();
    static void SetHasPlayedLevelSelectTutorial(bool played);
    static bool HasReviewed();
    static void SetHasReviewed(bool reviewed);
    static bool SoundOff();
    static void SetSoundOff(bool off);
    static bool MusicOff();
    static void SetMusicOff(bool off);
    static bool VibrationOff();
    static void SetVibrationOff(bool off);

    // The selection lives in memory only: -1 / (0, 0) at every launch.
    static int SelectedLevel() { return s_SelectedLevel; }
    static void SetSelectedLevel(int levelID) { s_SelectedLevel = levelID; }
    static engine::Vector2Int SelectedLevelPiece() { return s_SelectedLevelPiece; }
    static void SetSelectedLevelPiece(engine::Vector2Int piece) { s_SelectedLevelPiece = piece; }
    // What a new launch starts with (tests that simulate a restart).
    static void ResetSelection();

  private:
    static inline int s_SelectedLevel = -1;
    static inline engine::Vector2Int s_SelectedLevelPiece{0, 0};
};
