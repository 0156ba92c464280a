#pragma once
// What every front end that gets its input as events (the desktop window, the web page) shares: the
// pointer latch, the frame step and the pause edge. The headless runner feeds its frames directly.
#include "engine/Input.h"

namespace engine::platform {

// The primary pointer's events between two frames, turned into what each frame sees. Frames only sample
// the pointer, so without this a quick click (down and up between two frames) would never be seen held,
// and a press followed by a move before the next frame would lose the press position (the stroke's first
// segment). The rules:
// - a press is seen by a frame of its own, held at the press position;
// - a release before any frame saw its press is seen one frame later; if the pointer moved in between,
//   the frame after the press sees it held at the last position before the release;
// - a new press before the pending release was seen keeps the stroke going (no frame sees it released).
class InputLatch {
  public:
    void Press(Vec2 screen);   // ignored while held: one pointer at a time
    void Move(Vec2 screen);    // held or hovering
    void Release(Vec2 screen); // ignored when not held
    void Cancel();             // the press is cut short (focus lost, page hidden): the next frame is not held
    bool Held() const { return m_Now.held; } // as the events say
    Vec2 Position() const { return m_Now.position; }
    // Held, or samples wait that frames must still see.
    bool Busy() const { return m_Now.held || m_PendingCount > 0; }

    // The pointer the next frame sees; call once a frame.
    PointerState NextFrame();

  private:
    PointerState m_Now;
    PointerState m_Pending[2]; // samples that frames must see, oldest first
    int m_PendingCount = 0;
};

// The game time of a frame from the steady clock's seconds since the previous one: a stall (a breakpoint,
// a suspended machine) must not jump the game ahead, and a clock that did not move gives a nominal frame.
constexpr float c_MaxFrameStep = 0.1f;
constexpr float c_NominalFrameStep = 1.f / 60.f;
float ClampFrameStep(double seconds);
// The step of the first frame after the loop slept, waiting for wakeSeconds: nothing ran meanwhile, so the
// time slept counts in full up to the wake-up that was due (a routine waiting 2 s resumes 2 s later).
float FrameStepAfterSleep(double seconds, double wakeSeconds);

// One front end's frame loop state: the pointer, the steady clock and the pause.
class FrontEndLoop {
  public:
    InputLatch pointer;

    // The clock's reference for the first frame.
    void Start(double nowSeconds) { m_Last = nowSeconds; }
    // Focus lost or page hidden: the app pauses (OnApplicationPause) and its clock stands still; a press cut
    // short is dropped. False when nothing changed.
    bool SetPaused(bool paused, double nowSeconds);
    bool Paused() const { return m_Paused; }
    // Runs one frame (World::Frame) with the step since the last frame and the latched pointer; nothing
    // while paused.
    void Frame(double nowSeconds);
    // How long the loop may sleep from now before the next frame is due (0: run it now), waking earlier
    // for input: World::NextWake from the last frame, and none while the pointer needs frames. A frame run
    // after a sleep gets the time slept as its step (FrameStepAfterSleep).
    double SleepFor(double nowSeconds);

  private:
    double m_Last = 0;
    double m_Wake = 0; // the last SleepFor's wake-up, from the last frame
    bool m_Paused = false;
};

} // namespace engine::platform
