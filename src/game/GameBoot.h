#pragma once
// The launch of the game once its options are known (from the command line or from the web page's
// address): engine settings, the store, the catalogue check, the services, the scenes, then the first scene.
// The runner and the web page both start the game through here, so that they start it the same way.
#include <filesystem>
#include <memory>
#include <string>

#include "GameSetup.h"
#include "engine/Store.h"

struct GameBootOptions {
    std::filesystem::path assets;                // the content folder
    std::unique_ptr<engine::StoreBackend> store; // where progress lives between launches
    std::filesystem::path analyticsDir;          // the analytics stand-in's folder; empty writes nothing
    bool dev = false;                            // development build: test ads, diagnostics
    long long seed = -1;                         // seed of the random numbers; negative keeps the default
    std::string clock; // local clock at start (YYYY-MM-DDTHH:MM:SS); empty: the device's
    int screenWidth = 1080, screenHeight = 1920;
    int safeTop = 0, safeBottom = 0; // the screen's insets for a notch and a home indicator, in pixels
    int firstScene = 0;
    bool renderInFrame = false; // draw in every frame's render step (see UiRenderer::Install)
    GameLaunchOptions game;
};

// Returns false, with an error line in the log, when the level catalogue is broken; no scene is loaded then.
bool BootGame(GameBootOptions& options);
