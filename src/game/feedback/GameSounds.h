#pragma once
// The names of the game's sounds (assets/sounds/NAME.wav) and where each plays.
class GameSounds {
  public:
    static constexpr const char* c_Button = "sfx_button";        // a button pressed
    static constexpr const char* c_Toggle = "sfx_toggle";        // a toggle switched
    static constexpr const char* c_Tick = "sfx_tick";            // the memorising countdown's last seconds
    static constexpr const char* c_Covers = "sfx_covers";        // the covers falling over the picture
    static constexpr const char* c_Scribble = "sfx_scribble";    // a loop while the finger paints
    static constexpr const char* c_StarMeter = "sfx_star_meter"; // a star lighting on the star meter
    static constexpr const char* c_Finish = "sfx_finish";        // a finish button
    static constexpr const char* c_Reveal = "sfx_reveal";        // the graded drawing revealed
    static constexpr const char* c_ResultStar[3] = {"sfx_result_star_1", "sfx_result_star_2",
                                                    "sfx_result_star_3"};
    static constexpr const char* c_Perfect = "sfx_perfect";          // "PERFECT!"
    static constexpr const char* c_Nice = "sfx_nice";                // "NICE!"
    static constexpr const char* c_TryAgain = "sfx_try_again";       // "TRY AGAIN"
    static constexpr const char* c_PuzzlePiece = "sfx_puzzle_piece"; // a puzzle piece uncovering
    static constexpr const char* c_HappyEnd = "sfx_happy_end";       // the level's happy end
    static constexpr const char* c_LevelUnlock = "sfx_level_unlock"; // a round that unlocked a level
    static constexpr const char* c_Locked = "sfx_locked";            // a locked level or piece tapped
    static constexpr const char* c_MenuMusic = "music_menu";
    static constexpr const char* c_RoundMusic = "music_round";

    static constexpr float c_MusicCrossfade = 1.0f; // seconds, at a scene change
    static constexpr float c_ScribbleFade = 0.12f;  // seconds, in and out
    static constexpr float c_ScribbleVolume = 0.45f;
    static constexpr int c_TickSeconds = 3; // the countdown ticks from this many seconds left
};
