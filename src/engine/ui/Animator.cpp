/*
 * Runs a controller's state machine and writes the sampled tracks into transforms, graphics and
 * canvas groups. Update hands the elapsed time to Advance, which takes transitions through
 * TryTransition and Enter and has ApplyPose write the result. ApplyPose finds its objects through
 * Resolve, which caches each path in m_Targets and watches the objects along it; UnwatchTargets
 * takes those watches off again. Once an end pose is written and no transition is ready, Update
 * goes to sleep, and m_SleptAt lets the slept time be added later.
 */
#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/Time.h"
#include "engine/VisualChanges.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

// The copy shares the controller and takes over values, state and time. Targets and watches start
// empty, because they refer to the original's objects and were registered under its address; the
// copy resolves its own.
Animator::Animator(const Animator& other)
    : ComponentT(other), m_Controller(other.m_Controller), m_Values(other.m_Values), m_State(other.m_State),
      m_Time(other.m_Time) {}

int Animator::StringToHash(const std::string& name) {
    uint32_t h = 2166136261u; // FNV-1a
    // Read as unsigned, so bytes above 127 are not sign-extended and give the same hash whether
    // char is signed or not. The 32-bit product wraps as the hash requires.
    for (unsigned char ch : name) {
        h ^= ch;
        h *= 16777619u;
    }
    return int(h);
}

Animator::~Animator() {
    // Freed with its object (whose own watch list is already gone) or after OnDestroy: only the targets.
    UnwatchTargets();
}

void Animator::OnDestroy() {
    // The own object is not in m_Watched, so its watch has to be taken off separately.
    if (gameObject()) gameObject()->Unwatch(this);
    UnwatchTargets();
}

void Animator::UnwatchTargets() {
    // Locked without the destroyed check: an object on its way out still holds the watch.
    for (auto& w : m_Watched)
        if (auto target = w.lock()) target->Unwatch(this);
    m_Watched.clear();
}

void Animator::WatchTarget(GameObject* obj) {
    // One watch per object, however many paths pass through it: "A/B" and "A/C" both lead through
    // A, which is watched once and so needs one Unwatch.
    for (auto& w : m_Watched)
        if (w.lock().get() == obj) return;
    // Drops entries of freed objects, so that targets replaced again and again do not make the
    // list grow.
    std::erase_if(m_Watched, [](const std::weak_ptr<GameObject>& w) { return w.expired(); });
    obj->Watch(this);
    m_Watched.push_back(std::static_pointer_cast<GameObject>(obj->shared_from_this()));
}

float Animator::CurrentStateTime() const {
    // m_Time stands still during sleep. Put to sleep at game time 10 with m_Time 1, the state is
    // 3.5 seconds old at game time 12.5.
    return m_Slept ? m_Time + float(Time::timeAsDouble() - m_SleptAt) : m_Time;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    UnwatchTargets();
    m_Controller = std::move(controller);
    // The cached paths belong to the old tracks. OnEnable resolves ahead only when this list is
    // empty, so leftovers would keep the new paths from being looked up there.
    m_Targets.clear();
    WakeUpdates();
    ResetValues();
    m_State = m_Controller ? m_Controller->DefaultState() : -1;
    m_Time = 0;
    if (gameObject()) gameObject()->Watch(this); // the targets watch in Resolve
}

void Animator::ResetValues() {
    // One value per parameter in the controller's order, so an index from FindParameter fits both
    // lists. Triggers start unset whatever their default says.
    m_Values.clear();
    if (!m_Controller) return;
    for (auto& p : m_Controller->Parameters())
        m_Values.push_back(p.kind == AnimatorParameterKind::Bool && p.defaultValue);
}

void Animator::SetBool(int id, bool value) {
    if (!m_Controller) return;
    int i = m_Controller->FindParameter(id);
    if (i >= 0 && m_Controller->Parameters()[size_t(i)].kind == AnimatorParameterKind::Bool) {
        m_Values[size_t(i)] = char(value);
        WakeUpdates();
    }
}

bool Animator::GetBool(int id) const {
    if (!m_Controller) return false;
    int i = m_Controller->FindParameter(id);
    return i >= 0 && m_Values[size_t(i)];
}

void Animator::SetTrigger(int id) {
    if (!m_Controller) return;
    int i = m_Controller->FindParameter(id);
    if (i >= 0 && m_Controller->Parameters()[size_t(i)].kind == AnimatorParameterKind::Trigger) {
        m_Values[size_t(i)] = 1;
        WakeUpdates();
    }
}

void Animator::ResetTrigger(int id) {
    if (!m_Controller) return;
    int i = m_Controller->FindParameter(id);
    if (i >= 0 && m_Controller->Parameters()[size_t(i)].kind == AnimatorParameterKind::Trigger)
        m_Values[size_t(i)] = 0;
}

bool Animator::HasParameter(const std::string& name) const {
    return m_Controller && m_Controller->FindParameter(StringToHash(name)) >= 0;
}

std::string Animator::CurrentStateName() const {
    if (!m_Controller || m_State < 0) return {};
    return m_Controller->States()[size_t(m_State)].name;
}

void Animator::Play(const std::string& stateName) {
    if (!m_Controller) return;
    // Goes straight to the state: no transition is consulted and no trigger is used up.
    int s = m_Controller->FindState(stateName);
    if (s < 0) return;
    Enter(s);
    ApplyPose();
}

void Animator::Awake() {
    // A copy arrives with the original's values and keeps them; they are rebuilt only when their
    // number does not fit the controller.
    if (m_Controller && m_Values.size() != m_Controller->Parameters().size()) ResetValues();
}

void Animator::OnEnable() {
    if (!m_Controller) return;
    // Every track's target is looked up once here, so that the frames that animate allocate nothing.
    if (m_Targets.empty())
        for (const AnimatorState& st : m_Controller->States())
            for (const AnimationTrack& track : st.tracks)
                Resolve(track.path);
    if (gameObject()) gameObject()->Watch(this); // the targets watch in Resolve
    Enter(m_Controller->DefaultState());
    ApplyPose();
}

void Animator::Update() {
    float dt = Time::deltaTime();
    if (m_Slept) { // woken: the frames slept through count too
        dt = float(Time::timeAsDouble() - m_SleptAt);
        // Cleared before Advance, which would otherwise add the slept time itself and then add dt
        // on top, counting it twice.
        m_Slept = false;
    }
    Advance(dt);
    if (!m_Controller || m_State < 0) return;
    const AnimatorState& st = m_Controller->States()[size_t(m_State)];
    // Ended, its pose written, and nothing to take it further: the next frames would change nothing.
    if (!st.loop && m_Time >= st.duration && m_EndPoseApplied && !FindTransition(true)) {
        m_Slept = true;
        m_SleptAt = Time::timeAsDouble();
        SleepUpdates();
    }
}

void Animator::Enter(int state) {
    // Entering the current state again restarts it. Clearing the sleep flag keeps slept seconds
    // out of the new state's time, and clearing the end pose flag makes sure its first pose is
    // written.
    m_State = state;
    m_Time = 0;
    m_Slept = false;
    m_EndPoseApplied = false;
    WakeUpdates();
}

// Needs a controller. Within each pass the first match in list order wins, and nothing is changed,
// so Update and NextWake can ask without using up a trigger.
const AnimatorTransition* Animator::FindTransition(bool atExitTime) const {
    // Any-state transitions first, then the current state's own.
    for (int pass = 0; pass < 2; ++pass)
        for (const AnimatorTransition& t : m_Controller->Transitions()) {
            if (pass == 0 ? t.from != -1 : t.from != m_State) continue;
            bool go = false;
            switch (t.condition) {
            case AnimatorTransition::Condition::ExitTime:
                go = atExitTime;
                break;
            case AnimatorTransition::Condition::Trigger:
                go = m_Values[size_t(t.parameter)] != 0;
                break;
            case AnimatorTransition::Condition::Bool:
                // Without the last test, an any-state transition would enter its own target again
                // at every update while the bool holds, and the state's time would stay at 0.
                go = bool(m_Values[size_t(t.parameter)]) == t.value && !(t.from == -1 && t.to == m_State);
                break;
            }
            if (go) return &t;
        }
    return nullptr;
}

bool Animator::TryTransition(bool atExitTime) {
    const AnimatorTransition* t = FindTransition(atExitTime);
    if (!t) return false;
    // Only a real trigger is used up; a Bool parameter named by a trigger condition keeps its
    // value.
    if (t->condition == AnimatorTransition::Condition::Trigger &&
        m_Controller->Parameters()[size_t(t->parameter)].kind == AnimatorParameterKind::Trigger)
        m_Values[size_t(t->parameter)] = 0;
    Enter(t->to);
    return true;
}

double Animator::NextWake() const {
    if (!m_Controller || m_State < 0) return c_NoWake;
    // A transition is ready now, so the next update must not wait.
    if (FindTransition(false)) return 0;
    const AnimatorState& st = m_Controller->States()[size_t(m_State)];
    // A state without tracks poses nothing: only the transition at its end matters (the only kind left).
    if (st.tracks.empty())
        return FindTransition(true) ? std::max(0.0, double(st.duration - m_Time)) : c_NoWake;
    if (m_Time < st.duration || st.loop || FindTransition(true)) return 0; // a pose every frame
    // Ended: the last pose stays, unless something changed since it was applied.
    return m_EndPoseApplied && m_EndPoseChanges == VisualChanges::Count() ? c_NoWake : 0.0;
}

void Animator::Advance(float dt) {
    if (m_Slept) { // called directly while asleep
        // Read while m_Slept is still set, since CurrentStateTime adds the slept time only then.
        m_Time = CurrentStateTime();
        m_Slept = false;
        WakeUpdates();
    }
    if (!m_Controller || m_State < 0) return;
    // The new state is posed at time 0 and this step's dt is not added to it.
    if (TryTransition(false)) {
        ApplyPose();
        return;
    }
    if (std::isfinite(dt) && dt > 0) m_Time += dt; // a NaN would stop the state's clock for good
    // A state that has ended leaves its last pose behind.
    if (!m_EndPoseApplied || m_EndPoseChanges != VisualChanges::Count()) ApplyPose();
    // Time past the end is not carried over: with a duration of 1.0 and m_Time at 1.1, the next
    // state starts at 0, not 0.1. A looping state can leave here too, once its first round is
    // complete.
    if (m_Time >= m_Controller->States()[size_t(m_State)].duration && TryTransition(true)) ApplyPose();
}

bool Animator::StillOnPath(const Target& target) const {
    // Every object of the chain alive and still where the path found it.
    const GameObject* parent = gameObject();
    // For "A/B", A's parent must be this object and B's parent must be A. A moved or destroyed
    // link fails, and Resolve searches again.
    for (const Ref<GameObject>& link : target.chain) {
        const GameObject* g = link.Get();
        if (!g || g->Parent() != parent) return false;
        parent = g;
    }
    return true;
}

GameObject* Animator::Resolve(const std::string& path) {
    GameObject* self = gameObject();
    if (path.empty() || !self) return self;
    Target* entry = nullptr;
    for (Target& t : m_Targets)
        if (t.path == path) {
            // A path that led nowhere is searched anew at each call, so an object created later is
            // found.
            if (t.found && StillOnPath(t)) return t.chain.back().Get();
            entry = &t;
            break;
        }
    // The pointer into m_Targets holds because nothing below adds to that vector.
    if (!entry) entry = &m_Targets.emplace_back(Target{path, {}, false});
    entry->chain.clear();
    entry->found = false;
    GameObject* found = nullptr;
    if (path.find('/') == std::string::npos) {
        // A bare name is looked for anywhere below: the chain is the way down to what it found.
        found = self->FindChild(path);
        // The walk goes upwards, so each object is put in front: C, then B C, then A B C.
        for (GameObject* g = found; g && g != self; g = g->Parent())
            entry->chain.insert(entry->chain.begin(), g);
    } else {
        found = self;
        size_t start = 0;
        // "A/B" gives "A" from 0 and "B" from 2. The first child with exactly that name is taken,
        // and a missing part ends the walk with the links found so far kept.
        while (found && start <= path.size()) {
            size_t end = path.find('/', start);
            const std::string_view part = std::string_view(path).substr(
                start, end == std::string::npos ? std::string::npos : end - start);
            GameObject* next = nullptr;
            for (auto& c : found->Children())
                if (c->Name() == part) {
                    next = c.get();
                    break;
                }
            found = next;
            if (found) entry->chain.emplace_back(found);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    // Watched as far as the path led: the missing object, once made, wakes the animation through its
    // parent.
    for (const Ref<GameObject>& link : entry->chain)
        WatchTarget(link.Get());
    entry->found = found != nullptr;
    return found;
}

void Animator::ApplyPose() {
    if (!m_Controller || m_State < 0) return;
    const AnimatorState& st = m_Controller->States()[size_t(m_State)];
    float t = m_Time;
    // With a duration of 1.0, m_Time 2.5 samples at 0.5. A zero duration would make fmod return
    // NaN, so it takes the clamp below.
    if (st.loop && st.duration > 0)
        t = std::fmod(m_Time, st.duration);
    else if (t > st.duration)
        t = st.duration;
    for (const AnimationTrack& track : st.tracks) {
        GameObject* target = Resolve(track.path);
        if (!target) continue;
        float v[4] = {0, 0, 0, 0};
        track.Sample(t, v);
        const RectTransform& now = target->GetRectTransform();
        switch (track.property) {
        case AnimatedProperty::Scale:
            // Compared through the const accessor first, so the writable Rect() is fetched only
            // when the value differs.
            if (!(now.localScale == Vec2{v[0], v[1]})) target->Rect().localScale = {v[0], v[1]};
            break;
        case AnimatedProperty::Position:
            if (!(now.anchoredPosition == Vec2{v[0], v[1]})) target->Rect().anchoredPosition = {v[0], v[1]};
            break;
        case AnimatedProperty::Rotation:
            if (now.localRotation != v[0]) target->Rect().localRotation = v[0];
            break;
        case AnimatedProperty::Color:
            if (auto* g = target->GetComponent<Graphic>()) g->SetColor({v[0], v[1], v[2], v[3]});
            break;
        case AnimatedProperty::Alpha:
            // A canvas group takes precedence over a graphic on the same object; the graphic's
            // branch changes only alpha and keeps its colour.
            if (auto* group = target->GetComponent<CanvasGroup>()) {
                group->SetAlpha(v[0]);
            } else if (auto* g = target->GetComponent<Graphic>()) {
                Color c = g->color();
                c.a = v[0];
                g->SetColor(c);
            }
            break;
        }
    }
    m_EndPoseApplied = !st.loop && m_Time >= st.duration;
    // Read after the writes above, so that the pose's own changes do not look like someone else's
    // and cause it to be written again.
    m_EndPoseChanges = VisualChanges::Count();
}

} // namespace engine
