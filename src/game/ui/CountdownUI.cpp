/*
 * Counts whole seconds in a routine, showing each number, reporting it through OnUpdate and
 * running a finish action at the end. CountdownRoutine holds the count in progress; StartCountdown
 * uses it to replace a running count, and Count uses it to see whether the finish action began
 * another.
 */
#include "ui/CountdownUI.h"

#include "engine/audio/Audio.h"
#include "feedback/GameSounds.h"

#include <algorithm>
#include <string>

#include "engine/Time.h"
#include "engine/ui/Text.h"

void CountdownUI::StartCountdown(int seconds, std::function<void()> finishCallback) {
    if (CountdownRoutine) StopRoutine(CountdownRoutine);
    CountdownRoutine = {};
    FinishCallback = std::move(finishCallback);
    // Shown before the routine starts, because a count of 0 hides the widget inside StartRoutine
    // and activating it afterwards would leave it visible.
    if (engine::GameObject* owner = gameObject()) owner->SetActive(true);
    engine::RoutineHandle handle = StartRoutine(Count(seconds));
    // A count of 0 has already finished inside StartRoutine.
    if (handle.IsRunning()) CountdownRoutine = handle;
}

// Ends the count without running the finish action or OnUpdate. With no count running it just
// hides the widget.
void CountdownUI::ForceStop() {
    if (CountdownRoutine) {
        StopRoutine(CountdownRoutine);
        CountdownRoutine = {};
    }
    if (engine::GameObject* owner = gameObject()) owner->SetActive(false);
}

engine::Routine CountdownUI::Count(int current) {
    // The starting value is reported too, so a count of 3 sends 3, 2, 1, 0.
    OnUpdate.Invoke(current);
    while (current > 0) {
        float counter = 1.0f;
        if (engine::Text* label = m_CounterLabel.Get()) label->SetText(std::to_string(current));
        if (m_TickLastSeconds && current <= GameSounds::c_TickSeconds)
            engine::Audio::Play(GameSounds::c_Tick);
        SetLabelScale(1.0f);
        while (counter > 0) {
            counter -= engine::Time::deltaTime();
            // The label shrinks over the last part of each second: with half of
            // c_ScaleAnimationTime left the scale is 0.5. The clamp turns the final frame's
            // negative counter into 0.
            if (counter <= c_ScaleAnimationTime && m_DoScaleAnimation)
                SetLabelScale(std::clamp(counter / c_ScaleAnimationTime, 0.0f, 1.0f));
            co_await engine::WaitForFrame();
        }
        --current;
        OnUpdate.Invoke(current);
    }
    // Cleared before the finish action, so that a handle found afterwards can only belong to a new
    // count.
    CountdownRoutine = {};
    // Copied: the finish action may start another count on this widget.
    std::function<void()> finish = FinishCallback;
    if (finish) finish();
    // Unless the finish action started a new count, the widget goes away with this one.
    if (!CountdownRoutine)
        if (engine::GameObject* owner = gameObject()) owner->SetActive(false);
}

void CountdownUI::SetLabelScale(float scale) {
    engine::Text* label = m_CounterLabel.Get();
    if (engine::GameObject* o = label ? label->gameObject() : nullptr) o->Rect().localScale = {scale, scale};
}
