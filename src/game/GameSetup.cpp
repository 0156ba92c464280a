#include "GameSetup.h"

#include "GameSceneBuilder.h"
#include "MenuSceneBuilder.h"
#include "data/PlayerData.h"
#include "engine/World.h"

void RegisterGame(const GameLaunchOptions& options) {
    // --level (and --piece) choose the round the game scene starts with, as the menu would.
    if (options.level >= 0) {
        PlayerData::SetSelectedLevel(options.level);
        PlayerData::SetSelectedLevelPiece({options.pieceRow, options.pieceColumn});
    }
    engine::SceneManager::RegisterScene(MenuSceneBuilder::c_BuildIndex, [] { MenuSceneBuilder::Build(); });
    engine::SceneManager::RegisterScene(GameSceneBuilder::c_BuildIndex, [] { GameSceneBuilder::Build(); });
}
