#pragma once
// Wires the game into the engine: the two scenes by build index and the start-up operations.
#include <string>

struct GameLaunchOptions {
    int level = -1; // --level ID: start the game scene with this level selected
    int pieceRow = 0, pieceColumn = 0;
    bool hasPiece = false;
};

void RegisterGame(const GameLaunchOptions& options);
