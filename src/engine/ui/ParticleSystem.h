#pragma once
// A particle emitter. Particles live in screen pixels and do not move with the emitter once emitted (a brush
// trail stays where it was drawn). Playing starts emission (with the child systems too by default); stopping
// ends the emission and lets the live particles finish their lives. Randomness comes from a generator of its
// own, seeded from engine::Random when the system is created, so a run with a fixed seed repeats exactly.
// The particle array is allocated once (maxParticles) and reused: simulating a frame allocates nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/ui/Particle.h"
#include "engine/ui/ParticleSettings.h"

namespace engine {

class ParticleSystem : public ComponentT<ParticleSystem> {
  public:
    ParticleSystem() = default;
    // With its settings from the start (AddComponent<ParticleSystem>(settings)), so playOnAwake applies to
    // them.
    explicit ParticleSystem(const ParticleSettings& settings) { SetSettings(settings); }
    // Copies the settings and the sprite; the copy starts without particles.
    ParticleSystem(const ParticleSystem& other);

    const ParticleSettings& Settings() const { return m_Settings; }
    void SetSettings(const ParticleSettings& settings);
    std::shared_ptr<Sprite> sprite() const { return m_Sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { m_Sprite = std::move(sprite); }

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    // Removes the live particles.
    void Clear(bool withChildren = true);
    // Emits count particles now (capped by maxParticles).
    void Emit(int count);

    bool IsEmitting() const { return m_Emitting; }
    // Emitting or with live particles (in this system, or also in its children).
    bool IsAlive(bool withChildren = true) const;
    int ParticleCount() const { return int(m_Particles.size()); }
    const std::vector<Particle>& Particles() const { return m_Particles; }

    // Moves the simulation on by dt seconds (Update does this with the frame's duration).
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    double NextWake() const override;

  private:
    template <class Fn> void ForEachSystem(bool withChildren, Fn&& fn);
    uint32_t NextRandom();
    float Random01();
    float RandomIn(Vec2 range);

    ParticleSettings m_Settings;
    std::shared_ptr<Sprite> m_Sprite;
    std::vector<Particle> m_Particles;
    bool m_Emitting = false;
    float m_EmitTime = 0;
    float m_Pending = 0; // fraction of a particle carried to the next frame
    uint32_t m_Rng = 0x9E3779B9u;
};

} // namespace engine
