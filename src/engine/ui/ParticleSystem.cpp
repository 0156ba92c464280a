/*
 * Creates particles from a rate or a burst and moves them step by step in one reused vector.
 * Update passes the frame time to Simulate, which ages and moves the live particles first, then
 * turns elapsed time into whole new ones and hands them to Emit. Play and Stop only switch
 * emission, so particles already in flight keep being simulated until they expire. The random
 * draws come from the system's own generator state, which advances with each draw, so the order of
 * the draws shapes the result.
 */
#include "engine/ui/ParticleSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/Time.h"

namespace engine {

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : ComponentT(other), m_Settings(other.m_Settings), m_Sprite(other.m_Sprite), m_Rng(other.m_Rng) {}

void ParticleSystem::SetSettings(const ParticleSettings& settings) {
    m_Settings = settings;
    // The comparison is written so that NaN fails it: -5 and NaN both become 0, and 250000 becomes
    // 100000.
    m_Settings.rate =
        m_Settings.rate >= 0 ? std::min(m_Settings.rate, ParticleSettings::c_MaxRate) : 0.0f; // NaN too
    m_Settings.burst = std::clamp(m_Settings.burst, 0, ParticleSettings::c_MaxParticles);
    m_Settings.maxParticles = std::clamp(m_Settings.maxParticles, 0, ParticleSettings::c_MaxParticles);
    // Emit indexes with n - 1, which would wrap around for an empty list, so there must be at
    // least one colour.
    if (m_Settings.colors.empty()) m_Settings.colors.push_back(Color{});
    if (int(m_Particles.size()) > m_Settings.maxParticles)
        m_Particles.resize(size_t(m_Settings.maxParticles));
    m_Particles.reserve(size_t(m_Settings.maxParticles));
}

void ParticleSystem::Awake() {
    // The range starts at 1 because a xorshift generator seeded with 0 would yield nothing but
    // zeros.
    m_Rng = uint32_t(Random::Range(1, INT_MAX));
    // A copied or default-constructed system has not been through SetSettings, so the space is
    // reserved here as well.
    m_Particles.reserve(size_t(m_Settings.maxParticles));
}

void ParticleSystem::OnEnable() {
    // Child systems are left out because each one follows its own playOnAwake.
    if (m_Settings.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    m_Emitting = false;
    // Must come before the clear, while it is still known that something was visible.
    if (!m_Particles.empty()) MarkChanged(ElementChange::Look);
    m_Particles.clear();
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}

double ParticleSystem::NextWake() const {
    // An emitting system with a rate of 0 counts as idle once its burst has died out.
    return !m_Particles.empty() || (m_Emitting && m_Settings.rate > 0) ? 0.0 : c_NoWake;
}

template <class Fn> void ParticleSystem::ForEachSystem(bool withChildren, Fn&& fn) {
    fn(*this);
    if (!withChildren || !gameObject()) return;
    // Walk the object's tree without collecting into a list (this runs on pointer presses).
    struct Walker {
        static void Visit(GameObject& o, ParticleSystem* self, Fn& f) {
            // The starting system sits on the root object of this walk and fn has already run on
            // it, so it is skipped to avoid a second call.
            for (auto& c : o.Components())
                if (auto* ps = dynamic_cast<ParticleSystem*>(c.get()); ps && ps != self && !ps->IsDestroyed())
                    f(*ps);
            for (auto& ch : o.Children())
                Visit(*ch, self, f);
        }
    };
    Walker::Visit(*gameObject(), this, fn);
}

void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& ps) {
        // Playing a system that already emits changes nothing: the burst is not repeated and the
        // duration does not start over.
        if (ps.m_Emitting) return;
        ps.m_Emitting = true;
        ps.m_EmitTime = 0;
        ps.m_Pending = 0;
        if (ps.m_Settings.burst > 0) ps.Emit(ps.m_Settings.burst);
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& ps) { ps.m_Emitting = false; });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& ps) {
        if (!ps.m_Particles.empty()) ps.MarkChanged(ElementChange::Look);
        ps.m_Particles.clear();
    });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (m_Emitting || !m_Particles.empty()) return true;
    if (!withChildren || !gameObject()) return false;
    for (auto* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        if (ps != this && (ps->m_Emitting || !ps->m_Particles.empty())) return true;
    return false;
}

uint32_t ParticleSystem::NextRandom() {
    // xorshift32: small, fast, and the same everywhere.
    uint32_t x = m_Rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Zero shifts and xors to zero, so a zero state would never recover without the constant.
    m_Rng = x ? x : 0x9E3779B9u;
    return m_Rng;
}

float ParticleSystem::Random01() {
    // Dropping 8 bits leaves 24, which a float holds exactly. The largest result is
    // 16777215/16777216, so 1 is never reached.
    return float(NextRandom() >> 8) * (1.0f / 16777216.0f);
}

float ParticleSystem::RandomIn(Vec2 range) {
    return range.x + (range.y - range.x) * Random01();
}

void ParticleSystem::Emit(int count) {
    GameObject* go = gameObject();
    if (!go || count <= 0) return;
    const Vec2 origin = go->WorldPosition();
    const Vec2 ws = go->WorldScale();
    // Absolute values keep a mirrored emitter from cancelling itself out: a scale of (-2, 2) gives
    // 2, not 0.
    const float scale = (std::abs(ws.x) + std::abs(ws.y)) * 0.5f;
    constexpr float c_DegToRad = 3.14159265358979f / 180.0f;
    for (int i = 0; i < count && int(m_Particles.size()) < m_Settings.maxParticles; ++i) {
        Particle p;
        p.position = origin;
        if (m_Settings.radius > 0) {
            // The square root spreads the points evenly over the area: a draw of 0.25 lands at
            // half the radius, which encloses a quarter of the circle.
            float a = Random01() * 360.0f * c_DegToRad, r = m_Settings.radius * std::sqrt(Random01()) * scale;
            p.position = origin + Vec2{std::cos(a) * r, std::sin(a) * r};
        }
        float angle = (m_Settings.direction + (Random01() - 0.5f) * m_Settings.spread) * c_DegToRad;
        float speed = RandomIn(m_Settings.speed) * scale;
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        // The floor of a millisecond keeps Simulate from dividing by a zero lifetime.
        p.lifetime = std::max(0.001f, RandomIn(m_Settings.lifetime));
        p.startSize = p.size = RandomIn(m_Settings.size) * scale;
        size_t n = m_Settings.colors.size();
        p.startColor = p.color = m_Settings.colors[std::min(n - 1, size_t(Random01() * float(n)))];
        m_Particles.push_back(p);
    }
    MarkChanged(ElementChange::Look);
}

void ParticleSystem::Simulate(float dt) {
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    if (!m_Particles.empty()) MarkChanged(ElementChange::Look); // they move, and vanish when they die
    GameObject* go = gameObject();
    const Vec2 ws = go ? go->WorldScale() : Vec2{1, 1};
    const float scale = (std::abs(ws.x) + std::abs(ws.y)) * 0.5f;
    const Vec2 g = m_Settings.gravity * scale;
    // Age and move the live particles; the dead ones are swapped out (order does not matter to the renderer).
    for (size_t i = 0; i < m_Particles.size();) {
        Particle& p = m_Particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle takes the dead one's slot and i stays put, so the moved one still
            // gets its own step.
            p = m_Particles.back();
            m_Particles.pop_back();
            continue;
        }
        // Velocity is updated before position, so gravity already acts on the move made in this
        // same step.
        p.velocity = p.velocity + g * dt;
        p.position = p.position + p.velocity * dt;
        float t = p.age / p.lifetime;
        p.size = p.startSize * (1 + (m_Settings.sizeEnd - 1) * t);
        p.color = p.startColor;
        if (m_Settings.fadeOut) p.color.a = p.startColor.a * (1 - t);
        ++i;
    }
    if (!m_Emitting) return;
    float emitDt = dt;
    if (!m_Settings.loop) {
        // Only the part of the frame inside the duration emits: with a duration of 1, 0.95 elapsed
        // and a dt of 0.1, that is 0.05 seconds.
        emitDt = std::min(dt, std::max(0.0f, m_Settings.duration - m_EmitTime));
        m_EmitTime += dt;
    }
    // At a rate of 10 and a dt of 0.25, 2.5 particles are pending: 2 are emitted and 0.5 is
    // carried over.
    m_Pending += m_Settings.rate * emitDt;
    // A particle due at the end of the emission is not lost to rounding; what does not fit is dropped, so the
    // count stays far inside an int whatever the rate.
    const float due = std::floor(m_Pending + 1e-4f);
    // The small tolerance can round due above m_Pending, hence the lower bound of 0.
    m_Pending = std::isfinite(m_Pending) ? std::max(0.0f, m_Pending - due) : 0.0f;
    const int room = std::max(0, m_Settings.maxParticles - int(m_Particles.size()));
    // Compared as floats first, because converting a float too large for an int is undefined.
    Emit(due > float(room) ? room : std::max(0, int(due)));
    if (!m_Settings.loop && m_EmitTime >= m_Settings.duration) m_Emitting = false;
}

} // namespace engine
