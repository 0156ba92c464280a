#pragma once
// The web front end's part for the page's start-up (src/WebMain.cpp): the canvas, the frame loop, and the
// page's events ("started", "paused", "resumed", "quit" come from the loop itself).
namespace engine::platform {

// Sizes the canvas and the game's screen (Screen::SetSize) to the page; before the game boots.
void WebPrepareCanvas();
// Hands the frames over to the browser (requestAnimationFrame), the pointer glue and the page's
// visibility; after the game has booted. Returns at once.
void WebRunMainLoop();
// Tells the page (its loading screen, its tests) how the game is doing.
void WebPageEvent(const char* name, int a, int b);

} // namespace engine::platform
