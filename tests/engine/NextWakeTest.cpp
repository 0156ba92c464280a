// World::NextWake: when a front end may sleep instead of running frames, and for how long. Anything it does
// not know about must keep the frames coming (0), or the game would freeze on screen.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "EngineFixture.h"
#include "engine/FrontEnd.h"
#include "engine/Routine.h"
#include "engine/VisualChanges.h"
#include "engine/ui/Animator.h"
#include "engine/ui/ParticleSystem.h"

namespace enginetest {
namespace {

using engine::Component;

// A component whose routines and calls the cases below start.
class Host : public engine::ComponentT<Host> {};

engine::Routine WaitSeconds(float s) {
    co_await engine::WaitForSeconds(s);
}
engine::Routine WaitFrames() {
    for (;;)
        co_await engine::WaitForFrame();
}
engine::Routine WaitForever() {
    co_await engine::WaitUntil([] { return false; });
}
// Moves the object at the end of each frame, after the render step has drawn it.
engine::Routine MoveAfterRender(engine::GameObject* go) {
    co_await engine::WaitForEndOfFrame();
    go->Rect().anchoredPosition.x += 1;
}

std::shared_ptr<const engine::AnimatorController> Fade(float duration) {
    return engine::AnimatorController::FromJson(nlohmann::json::parse(
        R"({"states": [{"name": "Fade", "duration": )" + std::to_string(duration) +
        R"(, "tracks": [{"path": "", "property": "scale", "keys": [[0, 1, 1], [1, 2, 2]]}]}]})"));
}

class NextWake : public EngineFixture {
  protected:
    Host* host = nullptr;
    void SetUp() override {
        EngineFixture::SetUp();
        BootWith([this] { host = engine::GameObject::Create("Host")->AddComponent<Host>(); });
    }
};

TEST_F(NextWake, SaysHowLongUntilAFrameCanChangeAnything) {
    const double never = Component::c_NoWake;
    const struct {
        const char* what;
        std::function<void(Host&)> start;
        int frames;      // of c_Dt (0.1 s) before asking
        double expected; // seconds from the last frame
    } cases[] = {
        {"nothing running", [](Host&) {}, 2, never},
        {"a routine waiting 2 s", [](Host& h) { h.StartRoutine(WaitSeconds(2)); }, 1, 1.9},
        {"a delayed call in 3 s",
         [](Host& h) {
             h.RegisterInvoke("Later", [] {});
             h.Invoke("Later", 3);
         },
         2, 2.8},
        {"the earliest of two waits",
         [](Host& h) {
             h.StartRoutine(WaitSeconds(5));
             h.StartRoutine(WaitSeconds(1));
         },
         1, 0.9},
        {"a routine waiting frames", [](Host& h) { h.StartRoutine(WaitFrames()); }, 2, 0},
        {"a routine waiting for a condition", [](Host& h) { h.StartRoutine(WaitForever()); }, 2, 0},
        {"a change made after the render step",
         [](Host& h) { h.StartRoutine(MoveAfterRender(h.gameObject())); }, 1, 0},
        {"a component that says nothing about itself", [](Host& h) { h.gameObject()->AddComponent<Probe>(); },
         2, 0},
        {"an animation playing",
         [](Host& h) { h.gameObject()->AddComponent<engine::Animator>()->SetController(Fade(1)); }, 3, 0},
        {"an animation ended",
         [](Host& h) { h.gameObject()->AddComponent<engine::Animator>()->SetController(Fade(1)); }, 12,
         never},
        {"particles alive",
         [](Host& h) {
             engine::ParticleSettings s;
             s.playOnAwake = false;
             s.lifetime = {5, 5};
             h.gameObject()->AddComponent<engine::ParticleSystem>(s)->Emit(3);
         },
         2, 0},
        {"a particle system with none left",
         [](Host& h) {
             engine::ParticleSettings s;
             s.playOnAwake = false;
             s.lifetime = {0.1f, 0.1f};
             h.gameObject()->AddComponent<engine::ParticleSystem>(s)->Emit(3);
         },
         3, never},
    };
    for (const auto& c : cases) {
        ResetWorld();
        SetUp();
        c.start(*host);
        Frames(c.frames);
        std::string reason;
        const double wake = engine::World::NextWake(&reason);
        if (std::isinf(c.expected))
            EXPECT_TRUE(std::isinf(wake)) << c.what << ": " << wake << ", " << reason;
        else
            EXPECT_NEAR(wake, c.expected, 1e-4) << c.what << ": " << reason;
    }
}

TEST_F(NextWake, ACallbackPostedFromAnotherThreadWakesTheLoop) {
    Frames(2);
    ASSERT_TRUE(std::isinf(engine::World::NextWake()));
    std::atomic<int> wakes{0};
    std::atomic<bool> wokenOnPoster{false};
    engine::MainThreadQueue::SetWakeHook([&] { ++wakes; });
    bool ran = false;
    std::thread poster([&] {
        engine::MainThreadQueue::Post([&] { ran = true; });
        wokenOnPoster = wakes == 1; // the hook ran on the posting thread, before Post returned
    });
    poster.join();
    EXPECT_TRUE(wokenOnPoster);
    EXPECT_EQ(engine::World::NextWake(), 0); // the callback waits for a frame
    Frame();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(std::isinf(engine::World::NextWake()));
    engine::MainThreadQueue::SetWakeHook(nullptr);
}

// The front end's side: it sleeps what the world says, and the frame after the sleep gets the time slept,
// so that a timed wait resumes on time and not a clamped frame step later.
TEST_F(NextWake, AFrontEndSleepsUntilATimedWaitAndTheNextFrameReachesIt) {
    bool resumed = false;
    host->StartRoutine([](bool* done) -> engine::Routine {
        co_await engine::WaitForSeconds(2);
        *done = true;
    }(&resumed));
    engine::platform::FrontEndLoop loop;
    loop.Start(10.0);
    loop.Frame(10.016);
    EXPECT_NEAR(loop.SleepFor(10.016), 2.0 - 0.016, 1e-4);
    EXPECT_NEAR(loop.SleepFor(11.0), 2.0 - 0.016 - 0.984, 1e-4); // part of it slept already
    loop.Frame(12.016);
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(std::isinf(loop.SleepFor(12.016)));

    // A held pointer needs frames whatever the world says, and so does its release.
    loop.pointer.Press({5, 5});
    EXPECT_EQ(loop.SleepFor(12.02), 0);
    loop.Frame(12.03);
    loop.pointer.Release({5, 5});
    EXPECT_EQ(loop.SleepFor(12.04), 0);
    loop.Frame(12.05);
    EXPECT_TRUE(std::isinf(loop.SleepFor(12.06)));
}

TEST(FrameStepAfterSleep, CountsTheTimeSleptUpToTheWakeUpThatWasDue) {
    using engine::platform::FrameStepAfterSleep;
    const struct {
        double slept, wake;
        float step;
    } cases[] = {
        {2.0, 2.0, 2.0f},                   // woken by the timed wait
        {0.5, 2.0, 0.5f},                   // woken early by input
        {3.0, 2.0, 2.0f},                   // overslept: no further than what was due
        {0.05, 0.01, 0.05f},                // a short wait still gets an ordinary frame step
        {600, Component::c_NoWake, 600.0f}, // nothing was due: the whole sleep
        {-1, 2.0, engine::platform::c_NominalFrameStep},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(FrameStepAfterSleep(c.slept, c.wake), c.step) << c.slept << " " << c.wake;
}

} // namespace
} // namespace enginetest
