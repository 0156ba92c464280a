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
// Coordinates are screen pixels, origin bottom-left, y up.
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "engine/Input.h"

namespace engine {

class ScriptRunner {
  public:
    struct Hooks {
        std::function<void(const PointerState&)> frame;          // runs one frame with this pointer
        std::function<bool(const std::string& path)> screenshot; // false: could not write
        float dt = 1.f / 60.f;
    };

    // An ExitStatus: success, a tap found nothing, a malformed line, a screenshot not written.
    static int Run(std::istream& script, const Hooks& hooks, std::string& error);
};

} // namespace engine
