// How the game's logic grows with the catalogue. Catalogues of 14, 200 and 1000 levels are made from the
// shipped pictures in a temporary folder (level i is shipped level i % 14 with ID i + 1), each with a store
// in which every piece has been played. Measured for each:
//   start-up   the runner (memodraw --headless --frames 1) booting into the level list and one frame, CPU
//   idle frame an idle level-list frame's logic (no rendering), median of frames 60 to 180
//   game load  loading the game scene from the level list
//   save       one Store::Save after one write: the journal append it makes on the game's thread
//   rewrite    the whole-store rewrite with its fsyncs that the writer thread makes after a frame's saves
//              (timed as Store::Flush, which waits for it)
//   validate   memodraw --validate, CPU
// Then a round's end with 20,000 keys in the store: the longest frame from the finish press to the end
// screen's buttons, with saving to the data folder and with saving stubbed out.
//
//   build/bench/scale/bench_scale [repeats]     (default 3; each figure is the median of the repeats)
//   build/bench/scale/bench_scale FRAMES --idle [LEVELS]   idle level-list frames only, for a profiler
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <string>
#include <vector>

#include "GameBoot.h"
#include "data/AllLevelsData.h"
#include "data/GameConfig.h"
#include "data/PlayerData.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "utils/AnalyticsHelper.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr float c_Dt = 1.0f / 60.0f;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

void WriteJson(const fs::path& p, const nlohmann::json& j) {
    std::ofstream out(p);
    out << j.dump(1) << "\n";
}

// A catalogue of n levels: the shipped folders linked, the data folder written anew.
struct Catalogue {
    int levels = 0;
    fs::path assets, data;
};

Catalogue MakeCatalogue(const fs::path& root, int n, int extraKeys = 0) {
    const fs::path shipped = MEMODRAW_ASSETS_DIR;
    const std::string tag = std::to_string(n) + (extraKeys ? "-" + std::to_string(extraKeys) : "");
    Catalogue c{n, root / ("assets-" + tag), root / ("data-" + tag)};
    fs::create_directories(c.assets / "data");
    for (const auto& entry : fs::directory_iterator(shipped))
        if (entry.is_directory() && entry.path().filename() != "data")
            fs::create_directory_symlink(entry.path(), c.assets / entry.path().filename());
        else if (!entry.is_directory())
            fs::copy_file(entry.path(), c.assets / entry.path().filename());
    std::vector<std::string> base = ReadJson(shipped / "data/AllLevelsData.json")["m_AllLevels"];
    for (const auto& entry : fs::directory_iterator(shipped / "data")) {
        const std::string name = entry.path().stem().string();
        if (name.rfind("level_", 0) != 0 && name != "AllLevelsData")
            fs::copy_file(entry.path(), c.assets / "data" / entry.path().filename());
    }
    nlohmann::json names = nlohmann::json::array();
    for (int i = 0; i < n; ++i) {
        const std::string from = base[size_t(i) % base.size()];
        const std::string name = i < int(base.size()) ? from : from + "_" + std::to_string(i);
        nlohmann::json level = ReadJson(shipped / "data" / (from + ".json"));
        if (i >= int(base.size())) level["m_ID"] = i + 1;
        WriteJson(c.assets / "data" / (name + ".json"), level);
        names.push_back(name);
    }
    WriteJson(c.assets / "data/AllLevelsData.json", {{"m_AllLevels", names}});

    // Every piece played, as a player who has been through the whole catalogue would have it.
    engine::Resources::SetAssetsRoot(c.assets);
    AllLevelsData::Reset();
    engine::Store::Open(c.data);
    engine::Store::SetInt(PlayerData::HAS_PLAYED_MENU_TUTORIAL, 1);
    engine::Store::SetInt(PlayerData::HAS_PLAYED_LEVEL_SELECT_TUTORIAL, 1);
    int order = 0;
    for (const LevelData* level : AllLevelsData::Instance()->AllLevels())
        for (const PieceData* piece : level->Pieces()) {
            engine::Store::SetFloat(
                PlayerData::LevelMatchKey(level->ID(), piece->PieceIndex().x, piece->PieceIndex().y), 0.9f);
            engine::Store::SetInt(piece->LEVEL_ATTEMPS_KEY(), 2);
            engine::Store::SetInt(piece->PLAYED_ORDER_GLOBAL_KEY(), ++order);
        }
    for (int i = 0; i < extraKeys; ++i)
        engine::Store::SetInt("SCALE_PADDING_" + std::to_string(i), i);
    engine::Store::SetInt(PlayerData::GAMES_PLAYED_KEY, order);
    engine::Store::Save();
    engine::Store::Close();
    AllLevelsData::Reset();
    return c;
}

// CPU seconds (user + system) of one run of the runner; -1 when it failed.
double RunnerCpu(const std::vector<std::string>& args, int* status = nullptr) {
    std::vector<char*> argv;
    std::string runner = MEMODRAW_RUNNER;
    argv.push_back(runner.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    if (posix_spawn(&pid, runner.c_str(), &actions, nullptr, argv.data(), environ) != 0) return -1;
    posix_spawn_file_actions_destroy(&actions);
    int st = 0;
    rusage use{};
    if (wait4(pid, &st, 0, &use) != pid) return -1;
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(use.ru_utime) + secs(use.ru_stime);
}

void Launch(const fs::path& assets, std::unique_ptr<engine::StoreBackend> store, int scene, int level,
            bool render) {
    engine::World::Shutdown();
    engine::Time::Reset();
    engine::Input::Reset();
    engine::Resources::Clear();
    AllLevelsData::Reset();
    AnalyticsHelper::Reset(); // a round left open holds a piece of the catalogue dropped above
    PlayerData::ResetSelection();
    GameBootOptions o;
    o.assets = assets;
    o.store = std::move(store);
    o.seed = 3;
    o.clock = "2026-06-01T10:00:00";
    o.firstScene = scene;
    o.renderInFrame = render;
    o.game.level = level;
    o.game.hasPiece = level >= 0;
    if (!BootGame(o))
        std::fprintf(stderr, "bench_scale: the catalogue in %s does not boot\n", assets.c_str());
}

[[gnu::noinline]] void IdleFrames(int n) {
    for (int i = 0; i < n; ++i)
        engine::World::Frame(c_Dt, {});
}

struct Figures {
    double startup = 0, idleFrame = 0, gameLoad = 0, save = 0, rewrite = 0, validate = 0;
};

Figures Measure(const Catalogue& c, int repeats) {
    Figures f;
    std::vector<double> startup, idle, load, save, rewrite, validate;
    for (int r = 0; r < repeats; ++r) {
        const fs::path runData = c.data.string() + "-run";
        fs::remove_all(runData);
        fs::copy(c.data, runData);
        startup.push_back(RunnerCpu(
            {"--headless", "--frames", "1", "--assets", c.assets.string(), "--data-dir", runData.string()}));
        int status = 0;
        validate.push_back(RunnerCpu({"--validate", "--assets", c.assets.string()}, &status));
        if (status != 0)
            std::fprintf(stderr, "bench_scale: --validate exited %d for %d levels\n", status, c.levels);

        Launch(c.assets, std::make_unique<engine::FileStoreBackend>(runData), 0, -1, false);
        const engine::PointerState idlePointer;
        std::vector<double> frames;
        for (int i = 0; i <= 180; ++i) {
            const double t0 = Now();
            engine::World::Frame(c_Dt, idlePointer);
            if (i >= 60) frames.push_back(Now() - t0);
        }
        idle.push_back(Median(frames));

        engine::Store::SetInt("SCALE_BENCH_WRITE", r);
        double t0 = Now();
        engine::Store::Save();
        save.push_back(Now() - t0);
        t0 = Now();
        engine::Store::Flush();
        rewrite.push_back(Now() - t0);

        PlayerData::SetSelectedLevel(AllLevelsData::Instance()->AllLevels().front()->ID());
        t0 = Now();
        engine::SceneManager::LoadScene(1);
        load.push_back(Now() - t0);
        engine::World::Shutdown();
        engine::Store::Close();
    }
    f.startup = Median(startup);
    f.idleFrame = Median(idle);
    f.gameLoad = Median(load);
    f.save = Median(save);
    f.rewrite = Median(rewrite);
    f.validate = Median(validate);
    return f;
}

// The longest frame (render included) from the finish press until the end screen's buttons show.
double LongestEndFrame(const Catalogue& c, bool stubSaves) {
    const fs::path runData = c.data.string() + "-round";
    fs::remove_all(runData);
    fs::copy(c.data, runData);
    // The first level: its finish button shows at the latest 10 s into the drawing.
    const int level = 1;
    Launch(c.assets, std::make_unique<engine::FileStoreBackend>(runData), 1, level, true);
    engine::Store::StubSaving(stubSaves); // the same frames without the cost of saving
    engine::PointerState p;
    for (int i = 0; i < 6 * 60; ++i)
        engine::World::Frame(c_Dt, p);
    for (int i = 0; i < 120; ++i) {
        p = {true, {200.0f + float((i * 37) % 680), 700.0f + float((i * 53) % 600)}};
        engine::World::Frame(c_Dt, p);
    }
    p.held = false;
    engine::World::Frame(c_Dt, p); // the finger lifts
    double longest = 0;
    bool pressed = false;
    for (int i = 0; i < 15 * 60 && !pressed; ++i) {
        engine::GameObject* finish = engine::GameObject::Find("CompletionButtonGreen");
        if (!finish) finish = engine::GameObject::Find("CompletionButtonBlue");
        if (finish) {
            const engine::Rect r = finish->WorldRect();
            p = {true, {r.x + r.width / 2, r.y + r.height / 2}};
            pressed = true;
        }
        const double t0 = Now();
        engine::World::Frame(c_Dt, p);
        if (pressed) longest = Now() - t0; // the press frame counts
        p.held = false;
    }
    int frames = 0;
    bool shown = false;
    for (; pressed && frames < 12 * 60 && !shown; ++frames) {
        const double t0 = Now();
        engine::World::Frame(c_Dt, p);
        longest = std::max(longest, Now() - t0);
        shown = engine::GameObject::Find("ButtonsRoot") != nullptr;
    }
    if (!pressed || !shown)
        std::fprintf(stderr, "bench_scale: the round did not reach the end screen's buttons (%s)\n",
                     pressed ? "no buttons" : "no finish button");
    engine::World::Shutdown();
    engine::Store::StubSaving(false);
    engine::Store::Close();
    return longest;
}

void Row(const char* what, const char* unit, double scale, const std::vector<Figures>& f,
         double Figures::*field, const char* goal) {
    std::printf("%-34s", what);
    for (const Figures& x : f)
        std::printf(" %10.3f", x.*field * scale);
    const double a = f[0].*field, b = f[1].*field, c = f[2].*field;
    std::printf("   %s   200/14 %.2f  1000/200 %.2f  1000/14 %.2f   %s\n", unit, b / a, c / b, c / a, goal);
}

} // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    engine::Log::SetSink([](bool, const std::string&) {}); // the game's own log lines are not figures
    const fs::path root = fs::temp_directory_path() / ("memodraw-scale-" + std::to_string(::getpid()));
    fs::remove_all(root);
    if (argc > 2 && std::string(argv[2]) == "--idle") {
        // For a profiler: idle level-list frames of a catalogue (1000 levels, or the count given), after 120
        // frames of warm-up (the cards' happy ends are over), in IdleFrames (valgrind --tool=callgrind
        // --toggle-collect='*IdleFrames*').
        const Catalogue c = MakeCatalogue(root, argc > 3 ? std::max(1, std::atoi(argv[3])) : 1000);
        Launch(c.assets, std::make_unique<engine::FileStoreBackend>(c.data), 0, -1, false);
        for (int i = 0; i < 120; ++i)
            engine::World::Frame(c_Dt, {});
        IdleFrames(repeats);
        engine::World::Shutdown();
        fs::remove_all(root);
        return 0;
    }
    std::vector<Figures> figures;
    for (int n : {14, 200, 1000}) {
        std::fprintf(stderr, "bench_scale: %d levels...\n", n);
        figures.push_back(Measure(MakeCatalogue(root, n), repeats));
    }
    std::printf("Catalogue size (levels)            %10d %10d %10d\n", 14, 200, 1000);
    Row("level-list start-up (CPU)", "s ", 1, figures, &Figures::startup,
        "goal 1000/200 <= 6, t(1000) <= 1 s");
    Row("idle level-list frame, logic", "us", 1e6, figures, &Figures::idleFrame, "goal 1000/14 <= 2");
    Row("game scene load", "ms", 1e3, figures, &Figures::gameLoad, "");
    Row("one save (journal append, 1 key)", "ms", 1e3, figures, &Figures::save, "");
    Row("store rewrite (writer thread)", "ms", 1e3, figures, &Figures::rewrite, "");
    Row("--validate (CPU)", "s ", 1, figures, &Figures::validate, "");

    std::fprintf(stderr, "bench_scale: a round's end with 20,000 keys...\n");
    const Catalogue big = MakeCatalogue(root, 14, 20000);
    std::vector<double> saving, stubbed;
    for (int r = 0; r < repeats; ++r) { // interleaved, so that both see the same load of the machine
        saving.push_back(LongestEndFrame(big, false));
        stubbed.push_back(LongestEndFrame(big, true));
    }
    const double a = Median(saving), b = Median(stubbed);
    std::printf("Longest frame, finish press to end-screen buttons, 20,000 keys: saving %.2f ms, saving "
                "stubbed %.2f ms, difference %.2f ms (goal at most 2 ms)\n",
                a * 1e3, b * 1e3, (a - b) * 1e3);
    fs::remove_all(root);
    return 0;
}
