/*
 * Turns the canvas's paint events into one looping voice. Painted records the time and starts the
 * loop if none is running, and Update stops it once that time is more than c_Quiet ago. A zero
 * m_Voice means that no loop is held.
 */
#include "feedback/ScribbleSound.h"

#include <algorithm>

#include "core/DrawableImage.h"
#include "engine/Time.h"
#include "feedback/GameSounds.h"

void ScribbleSound::Start() {
    if (DrawableImage* canvas = m_DrawableImage.Get()) canvas->OnScratch.Add(this, &ScribbleSound::Painted);
}

void ScribbleSound::Painted() {
    m_LastPaint = engine::Time::time();
    if (m_Voice == 0)
        m_Voice = engine::Audio::StartLoop(GameSounds::c_Scribble, GameSounds::c_ScribbleVolume,
                                           GameSounds::c_ScribbleFade);
}

void ScribbleSound::Update() {
    if (m_Voice != 0 && engine::Time::time() - m_LastPaint > c_Quiet) Stop();
}

double ScribbleSound::NextWake() const {
    if (m_Voice == 0) return c_NoWake;
    // With the last paint at 10.00 s and the time now 10.05 s, this asks to wake in 0.07 s; an
    // overdue stop gives 0.
    return std::max(0.0, double(m_LastPaint) + c_Quiet - engine::Time::timeAsDouble());
}

void ScribbleSound::Stop() {
    engine::Audio::StopLoop(m_Voice, GameSounds::c_ScribbleFade);
    // Lets the next Painted start a new loop.
    m_Voice = 0;
}

void ScribbleSound::OnDisable() {
    Stop();
}

void ScribbleSound::OnDestroy() {
    Stop();
    if (DrawableImage* canvas = m_DrawableImage.Get())
        canvas->OnScratch.Remove(this, &ScribbleSound::Painted);
}

void ScribbleSound::RemapReferences(const engine::CloneMap& map) {
    m_DrawableImage.Remap(map);
}
