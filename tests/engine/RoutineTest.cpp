// Timed routines: when each kind of wait resumes within the frame, stopping, and the end of routines with
// their component or its object's activity.
#include <algorithm>
#include <memory>
#include <type_traits>

#include "engine/EngineFixture.h"
#include "engine/Log.h"
#include "engine/Routine.h"

using namespace engine;
using namespace enginetest;

using Routines = EngineFixture;

namespace {

// Sets a flag when the routine's frame goes away, finished or not.
struct FrameGuard {
    // Points into the test, so the flag has to outlive the routine, including one that is still
    // waiting when the test is done with it.
    bool* gone;
    ~FrameGuard() { *gone = true; }
};

// Notes "tag:<step>" before each wait of the given kind; `steps` steps, then "tag:end".
Routine Steps(std::string tag, int steps, WaitKind kind, bool* gone = nullptr) {
    // A local of a coroutine lives in the coroutine's frame, so the guard is destroyed when the
    // body ends and also when a waiting routine is thrown away half way.
    std::unique_ptr<FrameGuard> guard;
    // Built in place on the heap, so no temporary guard exists whose destructor would set the flag
    // early. Without a flag the pointer stays empty and nothing is written.
    if (gone) guard.reset(new FrameGuard{gone});
    // Two steps give "r:0", a wait, "r:1", a wait and "r:end", so the end comes one wait after the
    // last numbered step.
    for (int i = 0; i < steps; ++i) {
        Note(tag + ":" + std::to_string(i));
        if (kind == WaitKind::Frame) co_await WaitForFrame();
        if (kind == WaitKind::EndOfFrame) co_await WaitForEndOfFrame();
    }
    Note(tag + ":end");
}

// A 0.4 s fade driven by the duration of each frame.
Routine FadeByFrames(float duration, std::vector<std::pair<long long, float>>* out) {
    for (float t = 0; t < duration;) {
        // The frame's time is added before the value is noted, so the starting frame already
        // counts: with frames of 0.1 s a 0.4 s fade notes 0.25 first and not 0.
        t += Time::deltaTime();
        out->push_back({Time::frameCount(), std::min(t / duration, 1.0f)});
        co_await WaitForFrame();
    }
    // Reached after the wait that follows the value 1, so the marker carries the number of the
    // next frame.
    out->push_back({Time::frameCount(), -1}); // finished
}

// The same fade in four timed steps.
Routine FadeBySeconds(float duration, std::vector<std::pair<long long, float>>* out) {
    for (int i = 1; i <= 4; ++i) {
        // Noted before the wait, which puts the first value in the starting frame and the marker
        // one quarter of the duration after the value 1, as in the fade by frames.
        out->push_back({Time::frameCount(), float(i) / 4});
        co_await WaitForSeconds(duration / 4);
    }
    out->push_back({Time::frameCount(), -1});
}

// Writes the frame number after the wait and nothing before it, so a caller's starting value of -1
// means the routine has not resumed.
Routine NoteAfterSeconds(float seconds, long long* resumedFrame) {
    co_await WaitForSeconds(seconds);
    *resumedFrame = Time::frameCount();
}

Routine NoteWhen(const bool* flag, long long* resumedFrame) {
    // The condition reads the flag through a pointer whenever it is checked, so a test can change
    // the flag during the wait. The closure owns nothing, which is why it may be written inside
    // the co_await.
    co_await WaitUntil([flag] { return *flag; });
    *resumedFrame = Time::frameCount();
}

// Something a condition owns a share of, as a review request is owned by the wait on it.
struct Ticket {
    bool done = false;
};

// Three waits in a row, each on a condition that owns its ticket.
Routine WaitForEach(std::vector<std::shared_ptr<Ticket>> tickets, int* passed) {
    // The vector was taken by value and lives in the routine's frame, so this reference stays good
    // across the waits.
    for (const std::shared_ptr<Ticket>& t : tickets) {
        // The closure takes a share of its own and has a name, as WaitUntil requires of one that
        // owns something. It is local to the loop body, so its share is gone before the next
        // ticket's turn.
        auto ticketDone = [ticket = t] { return ticket->done; };
        co_await WaitUntil(ticketDone);
        ++*passed;
    }
    // Keeps the frame, and with it the vector, alive for one more wait after the last ticket, so
    // the test can still see that the vector holds the one remaining share.
    co_await WaitForFrame();
}

} // namespace

TEST_F(Routines, FirstStepRunsInsideStartRoutineAndAFrameWaitResumesInTheNextRoutineStep) {
    Probe *a = nullptr, *b = nullptr;
    // A is made before B, and the journal lists their steps in that order, which lets the test see
    // where a routine's line falls between them.
    BootWith([&] {
        a = Probed("A");
        b = Probed("B");
    });
    a->onUpdate = [](Probe& p) {
        // Limited to frame 1, since Update runs every frame and would otherwise start a new
        // routine each time.
        if (Time::frameCount() == 1) p.StartRoutine(Steps("r", 2, WaitKind::Frame));
    };
    // Empties the journal of whatever was noted while booting, so the next comparison covers one
    // frame.
    Take();
    Frame();
    // "r:0" stands between the updates of A and B: the first step runs inside the StartRoutine
    // call and is not put off until the routines' turn.
    EXPECT_EQ(Take(),
              (Journal{"A.Start", "B.Start", "A.Update", "r:0", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"A.Update", "B.Update", "r:1", "A.LateUpdate", "B.LateUpdate"}))
        << "after every step, before the late steps";
    Frame();
    EXPECT_EQ(Take(), (Journal{"A.Update", "B.Update", "r:end", "A.LateUpdate", "B.LateUpdate"}));
}

TEST_F(Routines, AFadeStartedInAFrameSetsItsFirstValueThenAndItsSecondInTheNext) {
    using Fade = Routine (*)(float, std::vector<std::pair<long long, float>>*);
    // The casts give both functions one pointer type. Each fade gets a fresh world, so frame
    // numbers start over and one table of expected values serves both.
    for (Fade fade : {Fade(FadeByFrames), Fade(FadeBySeconds)}) {
        ResetWorld();
        std::vector<std::pair<long long, float>> seen;
        Probe* a = nullptr;
        BootWith([&] { a = Probed("A"); });
        a->onUpdate = [&](Probe& p) {
            if (Time::frameCount() == 1) p.StartRoutine(fade(0.4f, &seen));
        };
        // Two frames more than the fade needs, so a value noted after the end marker would make
        // the count wrong.
        Frames(7);
        ASSERT_EQ(seen.size(), 5u);
        const std::pair<long long, float> expected[] = {
            {1, 0.25f}, {2, 0.5f}, {3, 0.75f}, {4, 1.0f}, {5, -1}};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(seen[i].first, expected[i].first) << "value " << i;
            EXPECT_NEAR(seen[i].second, expected[i].second, 1e-5) << "value " << i;
        }
    }
}

TEST_F(Routines, SecondsWaitResumesInTheFirstFrameWhoseGameTimeHasReachedIt) {
    struct Case {
        float seconds;
        long long frame; // started in frame 1 at game time 0.1, frames of 0.1 s
    };
    // The due time is 0.1 plus the wait. A wait of 0.25 s is due at 0.35 and resumes at 0.4, frame
    // 4; 0.3 s is due at exactly 0.4, the same frame; 1.0 s is due at 1.1, frame 11. Even a wait
    // of 0 s goes to the next frame.
    const Case cases[] = {{0, 2}, {0.05f, 2}, {0.1f, 2}, {0.25f, 4}, {0.3f, 4}, {1.0f, 11}};
    for (const Case& c : cases) {
        ResetWorld();
        long long resumed = -1;
        Probe* a = nullptr;
        BootWith([&] { a = Probed("A"); });
        a->onUpdate = [&](Probe& p) {
            if (Time::frameCount() == 1) p.StartRoutine(NoteAfterSeconds(c.seconds, &resumed));
        };
        // One frame past the latest expected resume, frame 11.
        Frames(12);
        EXPECT_EQ(resumed, c.frame) << c.seconds << " s";
    }
}

TEST_F(Routines, EndOfFrameWaitResumesAtTheEndOfTheFrameItBeganIn) {
    Probe* a = nullptr;
    BootWith([&] { a = Probed("A"); });
    // Puts a mark in the journal where rendering happens, to show that the end of the frame comes
    // after it.
    World::SetRenderHook([] { Note("render"); });
    a->onUpdate = [](Probe& p) {
        if (Time::frameCount() == 1) p.StartRoutine(Steps("r", 2, WaitKind::EndOfFrame));
    };
    Take();
    Frame();
    // The first wait begins in Update and ends in the same frame. The second begins at the end of
    // that frame and is not resumed in the same pass, so "r:end" belongs to frame 2.
    EXPECT_EQ(Take(), (Journal{"A.Start", "A.Update", "r:0", "A.LateUpdate", "render", "r:1"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"A.Update", "A.LateUpdate", "render", "r:end"}))
        << "the second wait spans a frame";

    a->StartRoutine(Steps("idle", 1, WaitKind::EndOfFrame)); // between frames: the end of the next one
    // The first step runs at once even when no frame is under way.
    EXPECT_EQ(Take(), (Journal{"idle:0"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"A.Update", "A.LateUpdate", "render", "idle:end"}));
}

TEST_F(Routines, ConditionWaitResumesInTheRoutineStepOnceTheConditionHolds) {
    Probe* a = nullptr;
    BootWith([&] { a = Probed("A"); });
    // Brings the frame count to 1, the number the first check expects.
    Frame();
    bool flag = true;
    long long resumed = -1;
    // Runs from start to finish inside this call, as no frame passes before the check.
    a->StartRoutine(NoteWhen(&flag, &resumed));
    EXPECT_EQ(resumed, 1) << "a condition that already holds does not wait";

    flag = false;
    resumed = -1;
    a->StartRoutine(NoteWhen(&flag, &resumed));
    // Frames 2 to 4 go by with the flag down, so the frame after it is raised is number 5.
    Frames(3);
    EXPECT_EQ(resumed, -1);
    flag = true;
    Frame();
    EXPECT_EQ(resumed, 5);
}

TEST_F(Routines, ConditionsThatOwnTheirCapturesAreReleasedOnceEachWhenTheirWaitEnds) {
    Probe* a = nullptr;
    BootWith([&] { a = Probed("A"); });
    std::vector<std::shared_ptr<Ticket>> tickets;
    for (int i = 0; i < 3; ++i)
        tickets.push_back(std::make_shared<Ticket>());
    // Weak pointers let the test watch the tickets without adding to the share counts it checks.
    const std::vector<std::weak_ptr<Ticket>> watch(tickets.begin(), tickets.end());
    // An owning closure as a temporary of a co_await is refused (g++ 12 would destroy it twice); a named one,
    // a closure that owns nothing and a plain function pointer are taken.
    {
        // This closure holds a share of the first ticket. The block ends its life before the
        // counting starts, since an extra share would spoil the count.
        auto owning = [t = tickets[0]] { return t->done; };
        const Ticket* first = tickets[0].get();
        auto plain = [first] { return first->done; };
        // A bare closure type stands for a temporary here and the reference types after it for a
        // named object, so the same closure is refused in one form and taken in the other.
        static_assert(!std::is_constructible_v<WaitUntil, decltype(owning)>);
        static_assert(std::is_constructible_v<WaitUntil, decltype(owning)&>);
        static_assert(std::is_constructible_v<WaitUntil, const decltype(owning)&>);
        static_assert(std::is_constructible_v<WaitUntil, decltype(plain)>);
        static_assert(std::is_constructible_v<WaitUntil, bool (*)()>);
    }

    int passed = 0;
    RoutineHandle h = a->StartRoutine(WaitForEach(tickets, &passed));
    tickets.clear(); // the routine's copies are all that is left

    for (int i = 0; i < 3; ++i) {
        // Two frames with the ticket still open must not let the routine past it.
        Frames(2);
        EXPECT_EQ(passed, i);
        // Fatal, because the next line follows the pointer that lock returns, which would be null
        // for an expired ticket.
        ASSERT_FALSE(watch[i].expired());
        // The share that lock returns lasts for this statement, so it is gone again before the
        // count is read.
        watch[i].lock()->done = true;
        Frame();
        EXPECT_EQ(passed, i + 1);
        EXPECT_EQ(watch[i].use_count(), 1)
            << "after wait " << i << " only the routine's argument holds the ticket";
    }
    // Lets the routine's closing frame wait run out. The body then ends and its frame goes, with
    // the vector that held the last shares.
    Frames(2);
    EXPECT_FALSE(h.IsRunning());
    for (const auto& w : watch)
        EXPECT_TRUE(w.expired());
}

TEST_F(Routines, AStoppedConditionWaitReleasesWhatItsConditionOwns) {
    Probe* a = nullptr;
    BootWith([&] { a = Probed("A"); });
    auto ticket = std::make_shared<Ticket>();
    std::weak_ptr<Ticket> watch = ticket;
    int passed = 0;
    RoutineHandle h = a->StartRoutine(WaitForEach({ticket}, &passed));
    // The test gives up its own share, so from here on the routine alone keeps the ticket alive.
    ticket.reset();
    Frame();
    // Stops the routine while it waits on the condition, so both the closure's share and the
    // vector's have to be released without the body ever resuming.
    a->StopRoutine(h);
    Frame();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(passed, 0);
}

TEST_F(Routines, StoppingByHandleEndsThatRoutineOnly) {
    Probe* a = nullptr;
    BootWith([&] { a = Probed("A"); });
    bool stoppedGone = false;
    RoutineHandle stopped = a->StartRoutine(Steps("s", 5, WaitKind::Frame, &stoppedGone));
    // Notes "k:0" here, "k:1" in the first frame and "k:end" in the second, so it is half way when
    // the other routine is stopped.
    RoutineHandle kept = a->StartRoutine(Steps("k", 2, WaitKind::Frame));
    ASSERT_TRUE(stopped && kept);
    EXPECT_TRUE(stopped.IsRunning());
    Frame();
    Take();
    a->StopRoutine(stopped);
    EXPECT_FALSE(stopped.IsRunning());
    // Checked with no frame in between: the stop itself has to free the frame.
    EXPECT_TRUE(stoppedGone) << "its frame is freed";
    Frames(2);
    // Covers two frames. The kept routine ends in the first, and no "s:" line appears in either.
    EXPECT_EQ(Take(), (Journal{"A.Update", "k:end", "A.LateUpdate", "A.Update", "A.LateUpdate"}));
    EXPECT_FALSE(kept.IsRunning());
}

TEST_F(Routines, RoutinesEndWithTheirComponentAndOnDeactivationButNotWhenTheComponentIsDisabled) {
    enum class End { DestroyComponent, DestroyObject, DeactivateObject, DeactivateParent, DisableComponent };
    struct Case {
        End how;
        bool runsOn;
    };
    // The odd one out is disabling: it leaves the object active, and the routines and delayed
    // calls are expected to carry on.
    const Case cases[] = {{End::DestroyComponent, false},
                          {End::DestroyObject, false},
                          {End::DeactivateObject, false},
                          {End::DeactivateParent, false},
                          {End::DisableComponent, true}};
    for (const Case& c : cases) {
        ResetWorld();
        GameObject* parent = nullptr;
        Probe* a = nullptr;
        BootWith([&] {
            // The parent is there so that the object can become inactive through it while its own
            // active flag stays set.
            parent = GameObject::Create("P");
            a = Probed("A", parent);
        });
        bool gone = false;
        // A hundred steps are far more than the frames run here, so a routine that is gone was
        // ended and did not simply finish.
        a->StartRoutine(Steps("r", 100, WaitKind::Frame, &gone));
        a->StartRoutine(Steps("eof", 100, WaitKind::EndOfFrame));
        a->RegisterInvoke("Ping", [] { Note("ping"); });
        // With frames of 0.1 s this call is still pending after the one frame that runs before the
        // ending, and would fall due within the three frames that follow.
        a->Invoke("Ping", 0.25f);
        Frame();
        Take();
        switch (c.how) {
        case End::DestroyComponent:
            Object::Destroy(a);
            break;
        case End::DestroyObject:
            Object::Destroy(a->gameObject());
            break;
        case End::DeactivateObject:
            a->gameObject()->SetActive(false);
            break;
        case End::DeactivateParent:
            parent->SetActive(false);
            break;
        case End::DisableComponent:
            a->SetEnabled(false);
            break;
        }
        // Drops whatever the ending itself noted, so the counts cover just the frames after it.
        Take();
        Frames(3);
        Journal j = Take();
        auto count = [&](const std::string& s) { return std::count(j.begin(), j.end(), s); };
        // Step 0 ran at the start and step 1 in the first frame, so a routine that lives on notes
        // steps 2, 3 and 4 in these three frames.
        EXPECT_EQ(count("r:2") + count("r:3") + count("r:4"), c.runsOn ? 3 : 0) << int(c.how);
        EXPECT_EQ(count("eof:2") + count("eof:3") + count("eof:4"), c.runsOn ? 3 : 0) << int(c.how);
        EXPECT_EQ(count("ping"), c.runsOn ? 1 : 0) << int(c.how);
        EXPECT_EQ(gone, !c.runsOn) << int(c.how);
        if (c.how == End::DeactivateObject || c.how == End::DeactivateParent) {
            // Both are set active, so the same two lines undo either way of deactivating.
            parent->SetActive(true);
            a->gameObject()->SetActive(true);
            Frames(2);
            // The counting closure holds the journal by reference, so it counts the new lines
            // after this assignment. A routine that had merely been paused after step 1 would note
            // steps 2 and 3 in the two frames.
            j = Take();
            EXPECT_EQ(count("r:3") + count("r:4") + count("ping"), 0)
                << "reactivation does not bring them back";
        }
        ResetWorld(); // ends the routines that still run while `gone` is alive
    }
}

TEST_F(Routines, RoutineStartedOnAnInactiveObjectDoesNotRun) {
    Probe* a = nullptr;
    BootWith([&] {
        a = Probed("A");
        a->gameObject()->SetActive(false);
    });
    Take();
    RoutineHandle h = a->StartRoutine(Steps("r", 1, WaitKind::Frame));
    // An empty handle is how the caller learns that the routine was not started.
    EXPECT_FALSE(h);
    a->gameObject()->SetActive(true);
    Frames(2);
    // Searching backwards from position 0 can match at the very start alone, so this tests for the
    // prefix. Not even the first step may appear, and activating the object later does not start
    // the routine.
    for (const std::string& line : Take())
        EXPECT_NE(line.rfind("r:", 0), 0u) << line;
}

TEST_F(Routines, InvokeByNameRunsAfterTheDelayUnlessCancelled) {
    Probe* a = nullptr;
    BootWith([&] { a = Probed("A"); });
    std::vector<long long> shown, hidden;
    // Registering ties a name to a function and runs nothing; the call is scheduled later by
    // Invoke.
    a->RegisterInvoke("Show", [&] { shown.push_back(Time::frameCount()); });
    a->RegisterInvoke("Hide", [&] { hidden.push_back(Time::frameCount()); });
    a->onUpdate = [](Probe& p) {
        if (Time::frameCount() != 1) return;
        p.Invoke("Show", 0.3f);
        p.Invoke("Hide", 0.3f);
    };
    Frame();
    EXPECT_TRUE(a->IsInvoking("Show"));
    a->CancelInvoke("Hide");
    EXPECT_FALSE(a->IsInvoking("Hide"));
    EXPECT_TRUE(a->IsInvoking("Show")) << "cancelling by name leaves the others";
    // Called in frame 1 at 0.1 s with a delay of 0.3 s, "Show" is due at 0.4 s, frame 4. These
    // frames run on to number 7, so a call that repeated would leave a second entry.
    Frames(6);
    EXPECT_EQ(shown, (std::vector<long long>{4}));
    EXPECT_TRUE(hidden.empty());
    EXPECT_FALSE(a->IsInvoking("Show"));

    a->Invoke("Show", 0.1f);
    a->Invoke("Hide", 0.1f);
    a->CancelInvoke(); // all of them
    Frames(3);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(hidden.empty());

    LogCapture log;
    a->Invoke("Nothing", 0.1f);
    // The unknown name is reported by Invoke itself, with no frame needed for the delay to pass.
    EXPECT_EQ(log.Errors().size(), 1u);
}

// The call under way keeps the function it started with, even when that function registers its own name
// again while it runs.
TEST_F(Routines, ADelayedCallThatRegistersItsNameAgainRunsWhole) {
    Probe* a = nullptr;
    BootWith([&] { a = Probed("A"); });
    std::vector<std::string> ran;
    const std::string first(40, 'a'); // on the heap: a capture freed under the running call would show
    a->RegisterInvoke("Ping", [&ran, a, first] {
        // Replaces the function that is running at this moment. The next line then reads a capture
        // of the old one, which must still be alive.
        a->RegisterInvoke("Ping", [&ran] { ran.push_back("second"); });
        ran.push_back(first);
    });
    a->Invoke("Ping", 0.1f);
    Frames(3);
    a->Invoke("Ping", 0.1f);
    Frames(3);
    // The first call finished with its own capture, and the later call by the same name used the
    // function registered meanwhile.
    EXPECT_EQ(ran, (std::vector<std::string>{first, "second"}));
}
