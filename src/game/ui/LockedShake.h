#pragma once
// A short sideways shake of a control's content: the answer of a locked level card or piece tile to a tap,
// since a locked control that does nothing looks broken.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class LockedShake : public engine::ComponentT<LockedShake> {
  public:
    static constexpr float c_Duration = 0.4f;
    static constexpr float c_Amplitude = 16.0f; // canvas units
    static constexpr float c_Shakes = 3.0f;     // back-and-forth movements in the duration

    // Scene data: what moves (the control's content).
    engine::Ref<engine::GameObject> m_Target;

    // Starts the shake again from the content's resting place.
    void Shake();
    bool IsShaking() const { return m_Routine.IsRunning(); }

    void OnDisable() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    engine::Routine Run();
    void Rest();

    engine::RoutineHandle m_Routine;
    engine::Vec2 m_Rest;
    bool m_Moved = false;
};
