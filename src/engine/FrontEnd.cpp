#include "engine/FrontEnd.h"

#include <algorithm>
#include <utility>

#include "engine/World.h"
#include "engine/platform/Platform.h"

namespace engine::platform {

void InputLatch::Press(Vec2 screen) {
    if (m_Now.held) return;
    m_Now = {true, screen};
    // After a release no frame has seen yet, the stroke goes on: its pending samples stay as they are.
    if (m_PendingCount == 0) m_Pending[m_PendingCount++] = m_Now;
}

void InputLatch::Move(Vec2 screen) {
    m_Now.position = screen;
}

void InputLatch::Release(Vec2 screen) {
    if (!m_Now.held) return;
    // The press is not seen yet: keep where the pointer went before lifting, for the frame after it.
    if (m_PendingCount > 0 && (m_Now.position.x != m_Pending[m_PendingCount - 1].position.x ||
                               m_Now.position.y != m_Pending[m_PendingCount - 1].position.y)) {
        if (m_PendingCount == 2) m_PendingCount = 1; // the latest position replaces an earlier one
        m_Pending[m_PendingCount++] = m_Now;
    }
    m_Now = {false, screen};
}

void InputLatch::Cancel() {
    m_Now.held = false;
    m_PendingCount = 0;
}

PointerState InputLatch::NextFrame() {
    if (m_PendingCount == 0) return m_Now;
    const PointerState seen = m_Pending[0];
    m_Pending[0] = m_Pending[1];
    --m_PendingCount;
    return seen;
}

float ClampFrameStep(double seconds) {
    if (!(seconds > 0)) return c_NominalFrameStep; // also nan
    return seconds > c_MaxFrameStep ? c_MaxFrameStep : float(seconds);
}

float FrameStepAfterSleep(double seconds, double wakeSeconds) {
    const double most = std::max(wakeSeconds, double(c_MaxFrameStep)); // at most what was waited for
    if (!(seconds > 0)) return c_NominalFrameStep;
    return float(std::min(seconds, most));
}

bool FrontEndLoop::SetPaused(bool paused, double nowSeconds) {
    if (paused == m_Paused) return false;
    m_Paused = paused;
    Application::SetPaused(paused);
    if (paused) pointer.Cancel();
    m_Last = nowSeconds; // the clock stood still while paused
    return true;
}

void FrontEndLoop::Frame(double nowSeconds) {
    const double elapsed = nowSeconds - m_Last;
    m_Last = nowSeconds;
    const double wake = std::exchange(m_Wake, 0.0);
    if (m_Paused) return;
    World::Frame(wake > 0 ? FrameStepAfterSleep(elapsed, wake) : ClampFrameStep(elapsed),
                 pointer.NextFrame());
}

double FrontEndLoop::SleepFor(double nowSeconds) {
    // A pointer that the last frame saw held is seen released only by a frame of its own.
    m_Wake = m_Paused || pointer.Busy() || Input::GetPointerHeld() ? 0.0 : World::NextWake();
    if (!(m_Wake > 0)) return m_Wake = 0;
    const double left = m_Wake - (nowSeconds - m_Last);
    return left > 0 ? left : 0.0;
}

// The frame source lives here, not in a front end, so that the engine library links on its own.
namespace {
DrawFrame& DrawFrameHook() {
    static DrawFrame s_Draw;
    return s_Draw;
}
} // namespace

void SetDrawFrame(DrawFrame draw) {
    DrawFrameHook() = std::move(draw);
}

const DrawFrame& GetDrawFrame() {
    return DrawFrameHook();
}

} // namespace engine::platform
