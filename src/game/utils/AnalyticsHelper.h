#pragma once
// Reports every piece the player plays to the analytics service as one level of a progression (start, then
// completion with the stars or failure, and a retry from the end screen), with design events that encode the
// level, the piece's place in the grid, the order of play, the stars and the attempts. The round controller
// calls it at fixed points of a round; every report is also written to the log with the "[Analytics] "
// prefix.
class PieceData;

class AnalyticsHelper {
  public:
    AnalyticsHelper() = delete;

    // The game scene has begun the round of pieceData. Ignored while another round is open.
    static void LevelStarted(const PieceData* pieceData);
    // The open round ended with stars (0 to 3). Call before the match and the attempts are stored.
    static void LevelCompleted(int stars);
    // The player left the open round for the menu. Call before the attempts are stored.
    static void LevelFailed();
    // The player plays the last closed piece again. Call after its attempts have been stored.
    static void LevelRetry();

    // The piece whose round is open; empty when none is.
    static const PieceData* LevelPlaying() { return s_LevelPlaying; }
    static void SetLevelPlaying(const PieceData* piece) { s_LevelPlaying = piece; }
    // The piece of the last closed round; empty until a round has closed.
    static const PieceData* LastLevelPlaying() { return s_LastLevelPlaying; }
    static void SetLastLevelPlaying(const PieceData* piece) { s_LastLevelPlaying = piece; }

    // Forgets both pieces, as at launch. For code that drops the catalogue (tests): the pieces kept here
    // belong to it.
    static void Reset();

  private:
    static void CloseRound(int stars, bool completed);

    static inline const PieceData* s_LevelPlaying = nullptr;
    static inline const PieceData* s_LastLevelPlaying = nullptr;
};
