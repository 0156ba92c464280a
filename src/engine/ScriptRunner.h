#pragma once
// Scripted play for the headless runner: one JSON object a line, run in order.
//   {"wait": 1.5}              frames until 1.5 s of game time have passed
//   {"frames": 10}             10 frames
//   {"down": [x, y]}           the pointer goes down (one frame)
//   {"move": [x, y]}           the pointer moves while held (one frame)
//   {"up": true}               the pointer is released (one frame)
//   {"drag": [[x1, y1], ...]}  down at the first point, held at each next one, released after the last
//   {"tap": "Name"}            down on the centre of the first active object with that name, released next
//   frame
//                              ("optional": true: a missing object is skipped instead of ending the run)
//   {"screenshot": "f.png"}    writes the current frame as PNG
//   {"dump": "f.json"}         writes every object of the scene in draw order (SceneDump.h)
// Coordinates are screen pixels, origin bottom-left, y up. A line holds one command and no field that
// command does not know; anything else ends the run as a bad line.
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "engine/Input.h"

namespace engine {

class ScriptRunner {
  public:
    struct Hooks {
        std::function<void(const PointerState&)> frame; // runs one frame with this pointer
        // false, with the reason, when the file could not be written
        std::function<bool(const std::string& path, std::string& error)> screenshot;
        float dt = 1.f / 60.f;
    };

    // Limits of a line's numbers: hours of game time, so that a hostile line cannot hang the runner.
    static constexpr double c_MaxWait = 3600;
    static constexpr long long c_MaxFrames = 1000000;

    // An ExitStatus: success, a tap found nothing, a malformed line, a screenshot not written.
    static int Run(std::istream& script, const Hooks& hooks, std::string& error);
};

} // namespace engine
