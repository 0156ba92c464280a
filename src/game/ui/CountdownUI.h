#pragma once
// A countdown widget: a label that counts whole seconds down to zero and then calls a finish action.
//
// A count of n seconds shows n, n - 1, ..., 1 for one second of game time each and calls the finish action
// after n seconds; a count of 0 (or less) calls it at once, inside StartCountdown. With the scale animation
// every number shrinks to nothing during its last 0.3 s and springs back with the next one. The widget's
// object is active from StartCountdown until the count ends or ForceStop is called.
#include <functional>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Text;
}

class CountdownUI : public engine::ComponentT<CountdownUI> {
  public:
    static constexpr float c_ScaleAnimationTime = 0.3f;

    // Raised with the seconds left: at the start and after each second.
    engine::Event<int> OnUpdate;
    // Called when the count reaches 0; may be empty.
    std::function<void()> FinishCallback;

    // Scene data.
    engine::Ref<engine::Text> m_CounterLabel;
    bool m_DoScaleAnimation = false;
    // A tick for each of the last seconds shown (the memorising countdown).
    bool m_TickLastSeconds = false;

    // The running count, empty when none runs.
    engine::RoutineHandle CountdownRoutine;

    // Starts counting (a count already running is dropped without calling its finish action).
    void StartCountdown(int seconds, std::function<void()> finishCallback);
    // Stops the count without calling the finish action and hides the widget.
    void ForceStop();
    bool IsCounting() const { return CountdownRoutine.IsRunning(); }

  private:
    engine::Routine Count(int current);
    void SetLabelScale(float scale);
};
