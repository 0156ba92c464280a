#pragma once
// The front ends (desktop window, headless runner, web) share one core: they feed the pointer and the
// clock into World::Frame and present what the renderer drew. Each lives in one thin file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::platform {

struct RunConfig {
    int screenWidth = 1080, screenHeight = 1920;
    float dt = 1.f / 60.f;
    long long frames = 1;
    std::string script;      // headless: scripted play
    std::string screenshot;  // headless: PNG after the last frame
    std::string frameStats;  // headless: CSV of each frame's CPU time and redrawn pixels
    std::string windowTitle; // desktop: the window's title bar
};

// Draws the current frame into an RGBA8 framebuffer (bottom row first) of the screen's size.
// Set by the game's start-up once a renderer exists; empty means nothing is drawn. Defined in the engine
// (FrontEnd.cpp), so that the engine library links without a front end.
using DrawFrame = std::function<void(std::vector<uint8_t>& rgba, int width, int height)>;
void SetDrawFrame(DrawFrame draw);
const DrawFrame& GetDrawFrame();

// Called once a frame has been run; the store is saved and the app quits when the window closes.
int RunHeadless(const RunConfig& config);
// Returns -1 when no display is available.
int RunDesktop(const RunConfig& config);

} // namespace engine::platform
