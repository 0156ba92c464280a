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
// Coordinates are pixels of the 1080 x 1920 reference screen, origin bottom-left, y up; on another screen
// they are mapped about its centre at the canvas's scale (CanvasScaler). A line holds one command and no
// field that command does not know; anything else ends the run as a bad line.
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

// The same play one frame at a time, for a front end whose frames are called by someone else (the
// browser's). Next() reads the script up to its next frame and gives that frame's pointer; the caller runs
// the frame before asking again, since a wait counts game time and a tap looks for its object as the last
// frame left the scene. hooks.frame is not used.
class ScriptPlayer {
  public:
    // The stream is read as play goes on: it must outlive the player.
    ScriptPlayer(std::istream& script, ScriptRunner::Hooks hooks);
    // False once the script has ended: Status() and Error() then say how.
    bool Next(PointerState& out);
    bool Ended() const { return m_Ended; }
    int Status() const { return m_Status; }
    const std::string& Error() const { return m_Error; }

  private:
    bool ReadLine(); // one line's command; false at the end or on an error
    bool Finish(int status, std::string error = {});

    std::istream& m_Script;
    ScriptRunner::Hooks m_Hooks;
    std::string m_Line;
    int m_LineNo = 0;
    PointerState m_Pointer;            // as the last frame saw it
    std::vector<PointerState> m_Queue; // the frames of the current line still to run
    size_t m_At = 0;
    double m_WaitUntil = -1; // a wait in progress: game time it ends at
    long long m_Repeat = 0;  // frames left of a "frames" line
    bool m_Ended = false;
    int m_Status = 0;
    std::string m_Error;
};

} // namespace engine
