// Frame benchmark: whole frames of the game with its shipped content, each scene played by a committed script
// (scripts/bench-*.jsonl) through the headless runner with a render in every frame, once redrawing only what
// changed and once with --full-redraw, the two interleaved in one run (alternating which goes first). The
// runner's --frame-stats gives each frame's CPU time (the frame's thread) and the pixels it redrew; the
// measured window is the last frames of each script, as its "# bench:" line says. The ratio is the median of
// the rounds' own ratios (each round's damaged and full runs back to back), so a spell of load that slows one
// run moves one round's ratio, not the pooled medians of a whole mode.
//
//   build/bench/frames/bench_frames [--rounds N] [--scene NAME]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Scene {
    std::string name;    // bench-NAME.jsonl
    std::string options; // runner options
    bool onboarded = false;
    int measure = 0;
    double goal = 0; // damage / full at most; 0: none set
};

// The scenes in the order the README lists them, with the goals of the damage tracking.
const std::vector<std::pair<std::string, double>> c_Scenes = {{"menu-idle", 0.02},
                                                              {"level-list-idle", 0.02},
                                                              {"level-list-scroll", 1.0},
                                                              {"memorising", 0.1},
                                                              {"covers", 0},
                                                              {"drawing", 0.25},
                                                              {"reveal", 0.5},
                                                              {"end-screen", 0.6},
                                                              {"happy-end", 0},
                                                              {"scene-change", 1.0}};

bool ReadScene(const fs::path& file, Scene& s) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# bench:", 0) != 0) continue;
        // # bench: options=... | data=fresh|onboarded | measure=N
        const auto field = [&](const std::string& key) {
            const size_t at = line.find(key + "=");
            if (at == std::string::npos) return std::string();
            const size_t from = at + key.size() + 1, to = line.find('|', from);
            std::string v = line.substr(from, to == std::string::npos ? std::string::npos : to - from);
            while (!v.empty() && v.back() == ' ')
                v.pop_back();
            return v;
        };
        s.options = field("options");
        s.onboarded = field("data") == "onboarded";
        s.measure = std::atoi(field("measure").c_str());
        return s.measure > 0;
    }
    return false;
}

int Run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct FrameRow {
    long long cpuUs = 0, pixels = 0, rects = 0;
};

std::vector<FrameRow> ReadStats(const fs::path& csv) {
    std::vector<FrameRow> rows;
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        FrameRow r;
        long long frame = 0;
        if (std::sscanf(line.c_str(), "%lld,%lld,%lld,%lld", &frame, &r.cpuUs, &r.pixels, &r.rects) == 4)
            rows.push_back(r);
    }
    return rows;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Samples {
    std::vector<double> cpu, pixels, rects;
    std::vector<double> roundCpu; // the median of each round's measured frames
};

} // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--scene" && i + 1 < argc)
            only = argv[++i];
        else {
            std::cerr << "usage: bench_frames [--rounds N] [--scene NAME]\n";
            return 2;
        }
    }
    const fs::path source = MEMODRAW_SOURCE_DIR, runner = MEMODRAW_RUNNER;
    const fs::path dir = fs::temp_directory_path() / ("memodraw-bench-frames-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string quiet = " > '" + (dir / "log.txt").string() + "' 2>&1";

    // A data folder with the onboarding finished, copied afresh for every run.
    const fs::path onboarded = dir / "onboarded";
    if (Run("cd '" + dir.string() + "' && '" + runner.string() + "' --headless --seed 1 --script '" +
            (source / "scripts/full-play.jsonl").string() + "' --data-dir '" + onboarded.string() + "'" +
            quiet) != 0) {
        std::cerr << "the full play that prepares the data folder failed (" << (dir / "log.txt") << ")\n";
        return 1;
    }

    std::vector<Scene> scenes;
    for (const auto& [name, goal] : c_Scenes) {
        if (!only.empty() && name != only) continue;
        Scene s;
        s.name = name;
        s.goal = goal;
        if (!ReadScene(source / "scripts" / ("bench-" + name + ".jsonl"), s)) {
            std::cerr << "scripts/bench-" << name << ".jsonl has no valid \"# bench:\" line\n";
            return 1;
        }
        scenes.push_back(s);
    }

    std::map<std::string, Samples> damage, full;
    for (int round = 0; round < rounds; ++round) {
        for (const Scene& s : scenes) {
            for (int k = 0; k < 2; ++k) {
                const bool fullRedraw = (k == 0) == (round % 2 == 1); // alternate which goes first
                const fs::path data = dir / "data", csv = dir / "stats.csv";
                fs::remove_all(data);
                if (s.onboarded) fs::copy(onboarded, data, fs::copy_options::recursive);
                const std::string command =
                    "cd '" + dir.string() + "' && '" + runner.string() + "' --headless --seed 1 " +
                    s.options + (fullRedraw ? " --full-redraw" : "") + " --frame-stats '" + csv.string() +
                    "' --script '" + (source / "scripts" / ("bench-" + s.name + ".jsonl")).string() +
                    "' --data-dir '" + data.string() + "'" + quiet;
                if (Run(command) != 0) {
                    std::cerr << s.name << ": the run failed (" << (dir / "log.txt") << ")\n";
                    return 1;
                }
                const std::vector<FrameRow> rows = ReadStats(csv);
                Samples& into = (fullRedraw ? full : damage)[s.name];
                const size_t first = rows.size() > size_t(s.measure) ? rows.size() - size_t(s.measure) : 0;
                std::vector<double> cpu;
                for (size_t i = first; i < rows.size(); ++i) {
                    cpu.push_back(double(rows[i].cpuUs));
                    into.pixels.push_back(double(rows[i].pixels));
                    into.rects.push_back(double(rows[i].rects));
                }
                into.cpu.insert(into.cpu.end(), cpu.begin(), cpu.end());
                into.roundCpu.push_back(Median(cpu));
            }
        }
    }

    std::printf("%d rounds, damage and full redraw interleaved; median CPU per frame (the frame's thread);\n"
                "ratio: the median of the rounds' ratios, with their lowest and highest\n",
                rounds);
    std::printf("%-18s %10s %10s %7s %15s %6s %14s %14s %6s\n", "scene", "damage us", "full us", "ratio",
                "rounds' range", "goal", "px/frame dmg", "px/frame full", "rects");
    for (const Scene& s : scenes) {
        const Samples& d = damage[s.name];
        const Samples& f = full[s.name];
        const double dc = Median(d.cpu), fc = Median(f.cpu);
        std::vector<double> ratios;
        for (size_t r = 0; r < d.roundCpu.size() && r < f.roundCpu.size(); ++r)
            ratios.push_back(f.roundCpu[r] > 0 ? d.roundCpu[r] / f.roundCpu[r] : 0);
        const double ratio = Median(ratios);
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        char range[32];
        std::snprintf(range, sizeof range, "%.3f-%.3f", ratios.empty() ? 0 : *low,
                      ratios.empty() ? 0 : *high);
        const std::string goal = s.goal > 0 ? std::to_string(s.goal).substr(0, 4) : "-";
        std::printf("%-18s %10.0f %10.0f %7.3f %15s %6s %14.0f %14.0f %6.1f%s\n", s.name.c_str(), dc, fc,
                    ratio, range, goal.c_str(), Median(d.pixels), Median(f.pixels), Median(d.rects),
                    s.goal <= 0 || ratio <= s.goal ? "" : "  (goal missed)");
    }
    fs::remove_all(dir);
    return 0;
}
