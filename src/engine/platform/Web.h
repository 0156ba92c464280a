#pragma once
// The web front end's part for the page's start-up (src/WebMain.cpp): the canvas, the frame loop, and the
// page's events ("started", "paused", "resumed", "quit" come from the loop itself).
#include <string>

namespace engine::platform {

// How frames reach the canvas: putImageData of the changed rectangles, or a WebGL 2 texture updated with
// texSubImage2D over the changed rectangles and drawn as one quad (putImageData where there is no WebGL 2).
enum class WebPresent { Canvas2D, WebGl };
// Before WebPrepareCanvas: a canvas keeps the kind of context it was first given.
void WebSetPresent(WebPresent how);

// Sizes the canvas and the game's screen (Screen::SetSize) to the page; before the game boots.
void WebPrepareCanvas();
// Hands the frames over to the browser (requestAnimationFrame), the pointer glue and the page's
// visibility; after the game has booted. Returns at once.
void WebRunMainLoop();
// Plays a script from the page's file system (the headless runner's lines, ScriptRunner.h) in place of the
// player's input, one game frame of dt per browser frame; each frame's time goes to the page's
// Module.onFrameStats(frame, startMs, ms, pixelsDrawn, rects), and its end to the page event
// "script-ended" (the ExitStatus, the frames played), after which the frames stop on the last one. False,
// with an error line, when it cannot be read.
bool WebPlayScript(const std::string& path, float dt);
// Tells the page (its loading screen, its tests) how the game is doing.
void WebPageEvent(const char* name, int a, int b);

} // namespace engine::platform
