/*
 * Swings the target sideways in a fading sine wave. Shake records the resting place and starts
 * Run, which offsets the target frame by frame; Rest restores the place at the end, on a restart
 * or on disable.
 */
#include "ui/LockedShake.h"

#include <cmath>

#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "feedback/GameSounds.h"

void LockedShake::Shake() {
    engine::GameObject* target = m_Target.Get();
    if (!target || !IsActiveAndEnabled()) return;
    if (m_Routine) StopRoutine(m_Routine);
    // Must come before m_Rest is read: otherwise a tap mid-shake would record the swung position
    // as the resting place.
    Rest();
    m_Rest = target->GetRectTransform().anchoredPosition;
    m_Moved = true;
    m_Routine = StartRoutine(Run());
    engine::Audio::Play(GameSounds::c_Locked);
}

engine::Routine LockedShake::Run() {
    constexpr float c_TwoPi = 6.28318530718f;
    for (float t = 0; t < c_Duration; t += engine::Time::deltaTime()) {
        engine::GameObject* target = m_Target.Get();
        if (!target) co_return;
        const float fade = 1 - t / c_Duration;
        // At t = 0.1 the fade is 0.75 and the sine, three quarters through a cycle, is -1, so x is
        // -12.
        const float x = c_Amplitude * fade * std::sin(c_TwoPi * c_Shakes * t / c_Duration);
        target->Rect().anchoredPosition = m_Rest + engine::Vec2{x, 0};
        co_await engine::WaitForFrame();
    }
    Rest();
}

void LockedShake::Rest() {
    if (!m_Moved) return;
    if (engine::GameObject* target = m_Target.Get()) target->Rect().anchoredPosition = m_Rest;
    m_Moved = false;
}

void LockedShake::OnDisable() {
    Rest(); // a page that fades out mid-shake leaves its card where it belongs
}

void LockedShake::RemapReferences(const engine::CloneMap& map) {
    m_Target.Remap(map);
}
