/*
 * Builds animation controllers from JSON or piece by piece in code, and samples single tracks at a
 * given time. FromJson reads parameters and states before the default state and the transitions,
 * because those refer to them by name and are stored as indices. Lists only grow here, so an index
 * once handed out stays good. Sampling needs sorted keys, which ParseTrack provides for tracks
 * read from JSON.
 */
#include "engine/ui/AnimatorController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/ui/Animator.h"
#include "engine/ui/UiJson.h"

namespace engine {

// Without keys, out is left untouched, so the caller must fill it beforehand. Otherwise all four
// values are written, even for a property that uses one.
void AnimationTrack::Sample(float time, float out[4]) const {
    if (keys.empty()) return;
    auto hold = [out](const AnimationKey& k) {
        for (int i = 0; i < 4; ++i)
            out[i] = k.value[i];
    };
    // Written so that a NaN time (which fails every comparison) holds the first key, never a key past the
    // end.
    if (!(time > keys.front().time)) return hold(keys.front());
    if (!(time < keys.back().time)) return hold(keys.back());
    // Finds the first key later than time. With keys at 0, 1 and 3 and a time of 1.5, b is the key
    // at 3, a the one at 1, and f is 0.25.
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimationKey& k) { return t < k.time; });
    if (it == keys.begin()) return hold(keys.front());
    if (it == keys.end()) return hold(keys.back());
    const AnimationKey& a = *(it - 1);
    const AnimationKey& b = *it;
    const float span = b.time - a.time;
    const float f = span > 0 ? std::clamp((time - a.time) / span, 0.0f, 1.0f) : 0.0f;
    for (int i = 0; i < 4; ++i)
        out[i] = a.value[i] + (b.value[i] - a.value[i]) * f;
}

// When names repeat, the first state wins.
int AnimatorController::FindState(const std::string& name) const {
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i].name == name) return int(i);
    return -1;
}

int AnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < m_Parameters.size(); ++i)
        if (m_Parameters[i].hash == hash) return int(i);
    return -1;
}

// Keeps the hash beside the name because FindParameter compares hashes only. A repeated name gets
// an index of its own, but lookups still return the first.
int AnimatorController::AddParameter(const std::string& name, AnimatorParameterKind kind, bool defaultValue) {
    m_Parameters.push_back({name, Animator::StringToHash(name), kind, defaultValue});
    return int(m_Parameters.size()) - 1;
}

int AnimatorController::AddState(AnimatorState state) {
    m_States.push_back(std::move(state));
    // The first state added serves as the default until another is chosen.
    if (m_DefaultState < 0) m_DefaultState = 0;
    return int(m_States.size()) - 1;
}

namespace {
// count is how many of a key's values the property uses. An unknown name leaves p and count
// unchanged.
bool ParseProperty(const std::string& s, AnimatedProperty& p, int& count) {
    if (s == "scale")
        p = AnimatedProperty::Scale, count = 2;
    else if (s == "position")
        p = AnimatedProperty::Position, count = 2;
    else if (s == "color")
        p = AnimatedProperty::Color, count = 4;
    else if (s == "alpha")
        p = AnimatedProperty::Alpha, count = 1;
    else if (s == "rotation")
        p = AnimatedProperty::Rotation, count = 1;
    else
        return false;
    return true;
}

// ok is true only if the property is known and at least one key was kept, so the caller may use
// keys.back().
AnimationTrack ParseTrack(const nlohmann::json& j, bool& ok) {
    AnimationTrack t;
    int count = 0;
    ok = ParseProperty(uijson::String(j, "property"), t.property, count);
    if (!ok) return t;
    t.path = uijson::String(j, "path");
    if (j.contains("keys") && j["keys"].is_array())
        for (auto& k : j["keys"]) {
            float v[5] = {0, 0, 0, 0, 1}; // a colour without alpha is opaque
            int n = uijson::Numbers(k, v, 5);
            // A key needs its time and at least one value.
            if (n < 2) continue;
            AnimationKey key;
            key.time = v[0];
            // The key [0.5, 2] scales both axes by 2; without this copy y would stay 0.
            if (t.property == AnimatedProperty::Scale && n == 2) v[2] = v[1]; // one value: uniform scale
            for (int i = 0; i < count; ++i)
                key.value[i] = v[1 + i];
            t.keys.push_back(key);
        }
    // Sample's binary search needs this order. Being stable, the sort keeps keys of equal time as
    // listed, so two of them make a jump from the first value to the second.
    std::stable_sort(t.keys.begin(), t.keys.end(),
                     [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
    ok = !t.keys.empty();
    return t;
}
} // namespace

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const nlohmann::json& desc) {
    auto c = std::make_shared<AnimatorController>();
    if (desc.contains("parameters") && desc["parameters"].is_array())
        for (auto& p : desc["parameters"]) {
            std::string name = uijson::String(p, "name");
            if (name.empty()) continue;
            auto kind = uijson::String(p, "kind", "bool") == "trigger" ? AnimatorParameterKind::Trigger
                                                                       : AnimatorParameterKind::Bool;
            c->AddParameter(name, kind, uijson::Bool(p, "default", false));
        }
    if (desc.contains("states") && desc["states"].is_array())
        for (auto& s : desc["states"]) {
            AnimatorState st;
            st.name = uijson::String(s, "name");
            if (st.name.empty()) continue;
            st.loop = uijson::Bool(s, "loop", false);
            float lastKey = 0;
            if (s.contains("tracks") && s["tracks"].is_array())
                for (auto& tj : s["tracks"]) {
                    bool ok = false;
                    AnimationTrack t = ParseTrack(tj, ok);
                    if (!ok) continue;
                    // The latest key of all tracks is the default duration: tracks ending at 0.4
                    // and 1.2 give 1.2.
                    lastKey = std::max(lastKey, t.keys.back().time);
                    st.tracks.push_back(std::move(t));
                }
            st.duration = std::max(0.0f, uijson::Float(s, "duration", lastKey));
            c->AddState(std::move(st));
        }
    // A name that matches no state leaves the first state as the default.
    if (int d = c->FindState(uijson::String(desc, "defaultState")); d >= 0) c->m_DefaultState = d;
    if (desc.contains("transitions") && desc["transitions"].is_array())
        for (auto& tj : desc["transitions"]) {
            AnimatorTransition t;
            std::string from = uijson::String(tj, "from", "*");
            // -1 means both "any state" here and "not found" from FindState, so the check below
            // looks at the name again to tell them apart.
            t.from = from == "*" ? -1 : c->FindState(from);
            t.to = c->FindState(uijson::String(tj, "to"));
            if ((from != "*" && t.from < 0) || t.to < 0) continue;
            // If both "trigger" and "bool" are given, the trigger wins.
            if (tj.contains("trigger")) {
                t.condition = AnimatorTransition::Condition::Trigger;
                t.parameter = c->FindParameter(Animator::StringToHash(uijson::String(tj, "trigger")));
            } else if (tj.contains("bool")) {
                t.condition = AnimatorTransition::Condition::Bool;
                t.parameter = c->FindParameter(Animator::StringToHash(uijson::String(tj, "bool")));
                t.value = uijson::Bool(tj, "value", true);
            } else if (t.from < 0) {
                continue; // "from any state at the end of the state" would fire forever
            }
            // Exit-time transitions have no parameter, so they are exempt.
            if (t.condition != AnimatorTransition::Condition::ExitTime && t.parameter < 0) continue;
            c->m_Transitions.push_back(t);
        }
    return c;
}

} // namespace engine
