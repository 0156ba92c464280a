/*
 * Drives particle systems through fixed time steps and compares counts, positions and liveness
 * with values worked out by hand. Most tests start from Steady(), change a few settings, build the
 * system with Make() and advance it by whole frames or directly through Simulate(). The settings
 * leave little to chance, so the order and number of steps decide each result; adding or removing
 * a step shifts the expected counts after it.
 */
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "engine/Log.h"
#include "engine/ui/ParticleSystem.h"

namespace uitest {
namespace {

class UiParticleTest : public UiFixture {
  protected:
    // The box has no size, so particles start at one point, (500, 500) when there is no parent.
    // With playOnAwake left on, the system is already emitting when this returns.
    ParticleSystem* Make(const ParticleSettings& s, GameObject* parent = nullptr) {
        return Box("FX", 500, 500, 0, 0, parent)->AddComponent<ParticleSystem>(s);
    }
    // Equal ends in lifetime and speed leave no random spread: a 0.1 s step adds 100 * 0.1 = 10
    // particles, each living 0.5 s and moving 10 px per step.
    static ParticleSettings Steady() {
        ParticleSettings s;
        s.rate = 100;
        s.lifetime = {0.5f, 0.5f};
        s.speed = {100, 100};
        s.spread = 0; // straight up
        s.maxParticles = 1000;
        return s;
    }
    static void Step(float dt = 0.1f) { Frame(false, {}, dt); }
};

TEST_F(UiParticleTest, EmitsAtItsRateAndStopLetsLiveParticlesFinish) {
    ParticleSystem* ps = Make(Steady());
    EXPECT_TRUE(ps->IsEmitting()) << "plays when it becomes active";
    Step();
    Step();
    Step();
    EXPECT_EQ(ps->ParticleCount(), 30);
    // The oldest have flown up for two steps of 0.1 s at 100 px/s, from the emitter's place.
    float highest = 0;
    for (const Particle& p : ps->Particles())
        highest = std::max(highest, p.position.y);
    // New particles do not move in the step that emits them, so three steps give 500 + 2 * 10 =
    // 520.
    EXPECT_NEAR(highest, 520, 1e-3);

    ps->Stop();
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsAlive());
    Step();
    EXPECT_EQ(ps->ParticleCount(), 30) << "no new ones, none old enough to die yet";
    // The three batches came in steps 1 to 3 and reach 0.5 s in steps 6 to 8. This is step 5, the
    // next is step 6, and the last two empty the system.
    Step();
    Step();
    EXPECT_LT(ps->ParticleCount(), 30);
    Step();
    Step();
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(UiParticleTest, KeepsToMaxParticlesWithoutReallocating) {
    ParticleSettings s = Steady();
    s.maxParticles = 15;
    s.lifetime = {10, 10};
    ParticleSystem* ps = Make(s);
    Step();
    // Taken with 10 particles alive. The next step fills up to 15, so an unchanged address shows
    // that this growth did not move the storage.
    const Particle* data = ps->Particles().data();
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(ps->ParticleCount(), 15);
    EXPECT_EQ(ps->Particles().data(), data);
}

TEST_F(UiParticleTest, PlayAndStopReachChildSystemsOnRequest) {
    ParticleSettings s = Steady();
    s.playOnAwake = false;
    ParticleSystem* parent = Make(s);
    ParticleSystem* child = Make(s, parent->gameObject());
    parent->Play();
    EXPECT_TRUE(child->IsEmitting());
    parent->Stop(false);
    EXPECT_FALSE(parent->IsEmitting());
    EXPECT_TRUE(child->IsEmitting());
    EXPECT_TRUE(parent->IsAlive()) << "a child that emits keeps the system alive";
    // No step has run since Play(), so the parent has no particles of its own that could keep it
    // alive.
    EXPECT_FALSE(parent->IsAlive(false));
    parent->Stop();
    EXPECT_FALSE(child->IsEmitting());
}

TEST_F(UiParticleTest, SameSeedSameParticles) {
    ParticleSettings s = Steady();
    s.spread = 360;
    s.speed = {10, 200};
    s.size = {5, 30};
    auto run = [&] {
        // Seeded before the system is built, so random numbers drawn while it is made also repeat.
        Random::Seed(1234);
        ParticleSystem* ps = Make(s);
        for (int i = 0; i < 5; ++i)
            ps->Simulate(0.05f);
        // A copy by value, since the system that holds the particles is destroyed on the next
        // line.
        auto out = ps->Particles();
        Object::DestroyImmediate(ps->gameObject());
        return out;
    };
    auto a = run();
    auto b = run();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].size, b[i].size);
    }
}

TEST_F(UiParticleTest, NonLoopingSystemStopsAfterItsDuration) {
    ParticleSettings s = Steady();
    s.loop = false;
    s.duration = 0.25f;
    s.burst = 5;
    s.playOnAwake = false;
    ParticleSystem* ps = Make(s);
    EXPECT_FALSE(ps->IsEmitting());
    ps->Play();
    EXPECT_EQ(ps->ParticleCount(), 5) << "the burst comes at once";
    Step();
    Step();
    Step();
    EXPECT_FALSE(ps->IsEmitting());
    // The three steps cover 0.3 s, but emission ends at 0.25 s: 100 * 0.25 = 25, plus the burst of
    // 5, all still younger than 0.5 s.
    EXPECT_EQ(ps->ParticleCount(), 5 + 25);
}

TEST_F(UiParticleTest, HugeNumbersFromAFileStayInBounds) {
    LogCapture log;
    auto s = ParticleSettings::FromJson(
        nlohmann::json::parse(R"({"rate": 1e30, "maxParticles": 1e300, "burst": 1e300, "lifetime": 1e300})"));
    // 1e30 fits in a float, so the rate is capped without an error line; the three 1e300 values
    // account for the three lines.
    EXPECT_EQ(s.rate, ParticleSettings::c_MaxRate);
    EXPECT_EQ(s.maxParticles, ParticleSettings().maxParticles) << "out of range: the default";
    EXPECT_EQ(s.burst, 0);
    EXPECT_EQ(s.lifetime, ParticleSettings().lifetime);
    EXPECT_EQ(log.Errors().size(), 3u) << "one line for each number out of range";

    s.lifetime = {10, 10};
    ParticleSystem* ps = Make(s);
    Step();
    EXPECT_EQ(ps->ParticleCount(), s.maxParticles);
    // A step that is not a finite number must leave the live particles as they are.
    ps->Simulate(std::nanf(""));
    ps->Simulate(std::numeric_limits<float>::infinity());
    Step();
    EXPECT_EQ(ps->ParticleCount(), s.maxParticles);

    // Settings made in code are bounded the same way.
    ParticleSettings odd = Steady();
    odd.rate = std::nanf("");
    odd.maxParticles = -5;
    odd.burst = -1;
    ParticleSystem* other = Make(odd);
    Step();
    EXPECT_EQ(other->ParticleCount(), 0);
}

} // namespace
} // namespace uitest
