#pragma once
// An animation controller as the templates describe it (docs/content.md): parameters (bools and triggers),
// states that play clips of keyed tracks, and transitions between states. It is immutable once built and
// shared by every Animator made from the same template.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

enum class AnimatorParameterKind { Bool, Trigger };
enum class AnimatedProperty { Scale, Position, Color, Alpha, Rotation };

struct AnimatorParameter {
    std::string name;
    int hash = 0;
    AnimatorParameterKind kind = AnimatorParameterKind::Bool;
    bool defaultValue = false;
};

// A key: time in seconds and up to four values (scale x y, position x y, colour r g b a, alpha, rotation).
struct AnimationKey {
    float time = 0;
    float value[4] = {0, 0, 0, 0};
};

struct AnimationTrack {
    std::string path; // descendant by name ("a/b" walks children by name); empty: the animated object itself
    AnimatedProperty property = AnimatedProperty::Scale;
    std::vector<AnimationKey> keys; // sorted by time
    // Linear between keys; holds the first value before the first key and the last after the last.
    void Sample(float time, float out[4]) const;
};

struct AnimatorState {
    std::string name;
    float duration = 0; // default: the time of the last key
    bool loop = false;
    std::vector<AnimationTrack> tracks;
};

struct AnimatorTransition {
    enum class Condition { ExitTime, Trigger, Bool };
    int from = -1; // -1: from any state
    int to = 0;
    Condition condition = Condition::ExitTime;
    int parameter = -1; // index into the parameters
    bool value = true;  // for bool conditions
};

class AnimatorController {
  public:
    // Reads {"parameters": [...], "states": [...], "transitions": [...], "defaultState": "Name"}. Unknown
    // states or parameters in transitions, and malformed keys, are left out.
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& desc);

    const std::vector<AnimatorParameter>& Parameters() const { return m_Parameters; }
    const std::vector<AnimatorState>& States() const { return m_States; }
    const std::vector<AnimatorTransition>& Transitions() const { return m_Transitions; }
    int DefaultState() const { return m_DefaultState; } // -1 without states
    int FindState(const std::string& name) const;
    int FindParameter(int hash) const; // index, -1 when unknown

    // Building in code.
    int AddParameter(const std::string& name, AnimatorParameterKind kind, bool defaultValue = false);
    int AddState(AnimatorState state);
    void AddTransition(const AnimatorTransition& t) { m_Transitions.push_back(t); }
    void SetDefaultState(int index) { m_DefaultState = index; }

  private:
    std::vector<AnimatorParameter> m_Parameters;
    std::vector<AnimatorState> m_States;
    std::vector<AnimatorTransition> m_Transitions;
    int m_DefaultState = -1;
};

} // namespace engine
