#pragma once
// Plays an animation controller on its object: one state at a time, its tracks written to the object and its
// descendants each frame (in the update step, by the frame's duration).
//
// Each frame: a transition whose condition holds is taken first (triggers are used up by the transition that
// takes them; any-state transitions come before the current state's own); otherwise the state's time advances
// and, once it has reached the state's duration, a transition without a condition is taken. A trigger that no
// transition takes stays set until ResetTrigger. A trigger's any-state transition may restart the state it
// leads to; a bool's does not. When the object becomes active the animator starts again in the default state;
// parameters keep their values. Unknown parameter names are ignored.
//
// A state that has ended with no transition ready leaves the update step (an idle screen of many ended
// animations costs nothing) until a parameter is set, a state is played, or one of its targets changes (the
// pose is then written again, as it would have been at every frame).
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/AnimatorController.h"

namespace engine {

class Animator : public ComponentT<Animator> {
  public:
    Animator() = default;
    Animator(const Animator& other);

    // A stable id for a parameter name (the same for the same text, in every run).
    static int StringToHash(const std::string& name);

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return m_Controller.get(); }

    void SetBool(const std::string& name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int id, bool value);
    bool GetBool(const std::string& name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const; // for a trigger: whether it is set
    void SetTrigger(const std::string& name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int id);
    void ResetTrigger(const std::string& name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    bool HasParameter(const std::string& name) const;

    std::string CurrentStateName() const;
    float CurrentStateTime() const; // seconds since the state was entered
    // Jumps to a state (from its start); an unknown name changes nothing.
    void Play(const std::string& stateName);

    // Moves the animation on by dt seconds and writes the pose (Update does this with the frame's duration).
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    double NextWake() const override;
    void OnDestroy() override;
    ~Animator() override;

  private:
    void ResetValues();
    void Enter(int state);
    // The transition the current state would take now (nullptr: none).
    const AnimatorTransition* FindTransition(bool atExitTime) const;
    bool TryTransition(bool atExitTime);
    void ApplyPose();
    GameObject* Resolve(const std::string& path);
    void UnwatchTargets();

    std::shared_ptr<const AnimatorController> m_Controller;
    std::vector<char> m_Values; // per parameter of the controller
    int m_State = -1;
    float m_Time = 0;
    // The ended pose of a state, and the count of visual changes right after it was applied: while nothing
    // changed since (VisualChanges), applying it again would change nothing.
    bool m_EndPoseApplied = false;
    uint64_t m_EndPoseChanges = 0;
    // A resolved track path: the objects it passes through below this one, its target last (short of it
    // when the path led nowhere). Every one of them is watched: replacing any wakes the animation.
    struct Target {
        std::string path;
        std::vector<Ref<GameObject>> chain;
        bool found = false;
    };
    bool StillOnPath(const Target& target) const;
    void WatchTarget(GameObject* obj);
    std::vector<Target> m_Targets;                    // per instance
    std::vector<std::weak_ptr<GameObject>> m_Watched; // besides its own object; unwatched when it goes
    // Asleep (out of the update step) since game time m_SleptAt: those frames' time counts at the next
    // update.
    bool m_Slept = false;
    double m_SleptAt = 0;
};

} // namespace engine
