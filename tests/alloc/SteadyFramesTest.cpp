// Steady frames allocate nothing: each scene's script runs once to warm up, then again from a fresh launch
// with every heap allocation of the main thread counted in frames 60 to 180 of the script (the end screen:
// from the finish press, apart from the frames that close the round and build the panels), logic and
// rendering both. This binary replaces the global allocation operators, so it is kept apart from the others.
#include <gtest/gtest.h>

#include <cstdlib>
#include <execinfo.h>
#include <functional>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "GameBoot.h"
#include "GameSceneBuilder.h"
#include "data/AllLevelsData.h"
#include "data/GameConfig.h"
#include "data/PlayerData.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "game/GameTestSupport.h"
#include "utils/AnalyticsHelper.h"

namespace {
thread_local bool t_Counting = false;
thread_local long t_Allocations = 0;
// MEMODRAW_ALLOC_TRACE=1 prints the call stack of every counted allocation (without allocating).
const bool c_Trace = std::getenv("MEMODRAW_ALLOC_TRACE") != nullptr;

void* Allocate(std::size_t n, std::size_t align = 0) {
    if (t_Counting) {
        ++t_Allocations;
        if (c_Trace) {
            void* frames[24];
            const int depth = backtrace(frames, 24);
            backtrace_symbols_fd(frames, depth, STDERR_FILENO);
            (void)!write(STDERR_FILENO, "--\n", 3);
        }
    }
    if (n == 0) n = 1;
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                                : std::malloc(n);
    if (!p) throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return Allocate(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return Allocate(n, std::size_t(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

constexpr float c_Dt = 1.0f / 60.0f;
constexpr int c_FirstSteady = 60, c_LastSteady = 180;

// Plays one scene's script frame by frame; frames are numbered from the last Restart().
class Player {
  public:
    explicit Player(bool count) : m_Count(count) {
        void* warm[1];
        backtrace(warm, 1); // loads what backtrace needs before anything is counted
    }

    void Frame() {
        const bool steady = m_Count && (m_CountAll || (m_Frame >= c_FirstSteady && m_Frame <= c_LastSteady));
        t_Allocations = 0;
        t_Counting = steady;
        engine::World::Frame(c_Dt, m_Pointer);
        t_Counting = false;
        if (steady && t_Allocations > 0)
            failures.push_back("frame " + std::to_string(m_Frame) + ": " + std::to_string(t_Allocations) +
                               " allocations");
        ++m_Frame;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Frames of the script are counted from here.
    void Restart() { m_Frame = 0; }
    // Every frame counted, whatever its number, as long as `going` holds after it; the frame that ends it
    // does the one-off work that ends it, and is not counted. Returns the frames played.
    int CountWhile(const std::function<bool()>& going, int most) {
        int n = 0;
        for (; n < most; ++n) {
            const long before = long(failures.size());
            m_CountAll = true;
            Frame();
            m_CountAll = false;
            if (!going()) {
                failures.resize(size_t(before));
                return n + 1;
            }
        }
        return n;
    }
    // Frames not counted until `ready` holds.
    void Until(const std::function<bool()>& ready, int most) {
        for (int n = 0; n < most && !ready(); ++n) {
            const bool count = m_Count;
            m_Count = false;
            Frame();
            m_Count = count;
        }
    }
    bool Tap(const std::string& name) {
        engine::GameObject* o = engine::GameObject::Find(name);
        if (!o) return false;
        const engine::Rect r = o->WorldRect();
        m_Pointer = {true, {r.x + r.width / 2, r.y + r.height / 2}};
        Frame();
        m_Pointer.held = false;
        Frame();
        return true;
    }
    void Hold(engine::Vec2 at) { m_Pointer = {true, at}; }
    void Release() { m_Pointer.held = false; }

    std::vector<std::string> failures;

  private:
    bool m_Count;
    bool m_CountAll = false;
    int m_Frame = 0;
    engine::PointerState m_Pointer;
};

struct SceneScript {
    std::string name;
    int firstScene = 0;
    int level = -1;
    bool onboardingDone = false;
    std::function<void(Player&)> play;
};

void Launch(const SceneScript& s) {
    // The game tests' full reset: a round left open by the scene before holds a piece of the catalogue that
    // is dropped here.
    gametest::ResetGameState();
    engine::Resources::SetAssetsRoot(MEMODRAW_ASSETS_DIR);
    GameBootOptions o;
    o.assets = MEMODRAW_ASSETS_DIR;
    o.store = gametest::PresetStore(s.onboardingDone);
    o.seed = 3;
    o.clock = "2026-06-01T10:00:00";
    o.firstScene = s.firstScene;
    o.renderInFrame = true;
    o.game.level = s.level;
    o.game.hasPiece = s.level >= 0;
    ASSERT_TRUE(BootGame(o));
}

// A zigzag over the middle of the screen, one point a frame, for n frames.
void Draw(Player& p, int n) {
    for (int i = 0; i < n; ++i) {
        const float x = 200.0f + float((i * 37) % 680);
        const float y = 700.0f + float((i * 53) % 600);
        p.Hold({x, y});
        p.Frame();
    }
    p.Release();
    p.Frame();
}

const std::vector<SceneScript>& Scripts() {
    static const std::vector<SceneScript> scripts = {
        {"main menu", 0, -1, false, [](Player& p) { p.Frames(200); }},
        {"level list", 0, -1, true, [](Player& p) { p.Frames(200); }},
        {"memorising", 1, 1, false, [](Player& p) { p.Frames(200); }},
        {"drawing", 1, 1, false,
         [](Player& p) {
             p.Frames(6 * 60); // memorising and covers
             p.Restart();
             Draw(p, 200);
         }},
        {"end screen", 1, 1, false,
         [](Player& p) {
             p.Frames(6 * 60);
             Draw(p, 100);
             p.Frames(11 * 60); // the finish button shows at the latest after 10 s of drawing
             if (!p.Tap("CompletionButtonGreen")) p.Tap("CompletionButtonBlue");
             p.Restart(); // frames named from the press
             // From the press: the grading's animations, counted until the frame that closes the round
             // (it saves the result and reports it: one-off work).
             const int graded =
                 p.CountWhile([] { return AnalyticsHelper::LevelPlaying() != nullptr; }, 10 * 60);
             if (AnalyticsHelper::LevelPlaying() || graded < 30)
                 p.failures.push_back("the round did not close within 10 s of the press, or at once");
             // Then the panels are built (objects: one-off); from the frame after, their animations (stars,
             // the new piece uncovering, the thumbnails fading, the happy end) are counted for 4 s.
             p.Until(
                 [] {
                     const engine::GameObject* grid =
                         engine::GameObject::Find(GameSceneBuilder::c_PuzzleGrid);
                     return grid && grid->ChildCount() > 0;
                 },
                 5 * 60);
             p.CountWhile([] { return true; }, 4 * 60);
         }},
    };
    return scripts;
}

class SteadyFrames : public ::testing::TestWithParam<size_t> {
  protected:
    void TearDown() override {
        engine::World::Shutdown();
        AllLevelsData::Reset();
        engine::Store::Close();
    }
};

TEST_P(SteadyFrames, AllocateNothing) {
    const SceneScript& s = Scripts()[GetParam()];
    for (bool count : {false, true}) {
        Launch(s);
        if (HasFatalFailure()) return;
        Player player(count);
        s.play(player);
        for (const std::string& f : player.failures)
            ADD_FAILURE() << s.name << ", " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SteadyFrames, ::testing::Range(size_t(0), Scripts().size()),
                         [](const auto& info) {
                             std::string n = Scripts()[info.param].name;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

} // namespace
