// MemoDraw: the runner. Parses the command line, sets up the engine and the game, and hands over to a
// front end (the desktop window, or the headless runner with --headless).
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

#include "GameBoot.h"
#include "ads/AdsStartup.h"
#include "data/CatalogValidator.h"
#include "engine/ExitStatus.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"

namespace {

const char* c_Help = R"(memodraw - draw the shape you remember

Usage: memodraw [options]

  --help                 this text
  --headless             run without a window at a fixed frame step
  --frames N             headless without a script: run N frames (default 1)
  --script FILE          headless: scripted play, one JSON object a line (see README)
  --screenshot FILE      headless: write a PNG of the last frame
  --dt SECONDS           headless frame step (default 1/60)
  --screen WxH           screen size in pixels (default 1080x1920)
  --scene 0|1            first scene: 0 menu, 1 game (default 0)
  --level ID             with --scene 1: play this level
  --piece ROW,COL        with --level: play this piece (default 0,0)
  --seed N               seed of the random numbers
  --clock YYYY-MM-DDTHH:MM:SS   local clock at start (advances with game time)
  --data-dir DIR         folder of the saved progress (default: per-user data folder)
  --assets DIR           assets folder (default: the repository's assets)
  --dump-store           print the saved progress, one key a line, and exit
  --validate             check the level catalogue and its resources, and exit
  --dev                  development build: test ads, diagnostics
)";

struct Options {
    bool help = false, headless = false, dumpStore = false, validate = false, dev = false;
    engine::platform::RunConfig run;
    int scene = 0;
    std::string dataDir, assets = MEMODRAW_DEFAULT_ASSETS, clock;
    long long seed = -1;
    GameLaunchOptions game;
};

bool ParseInt(const std::string& s, long long& out) {
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && end && *end == 0;
}

// Returns an error message, empty on success.
std::string Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--dump-store")
            o.dumpStore = true;
        else if (a == "--validate")
            o.validate = true;
        else if (a == "--dev")
            o.dev = true;
        else if (a == "--frames") {
            if (!value(v) || !ParseInt(v, n) || n < 0) return "--frames needs a count";
            o.run.frames = n;
        } else if (a == "--script") {
            if (!value(o.run.script)) return "--script needs a file";
        } else if (a == "--screenshot") {
            if (!value(o.run.screenshot)) return "--screenshot needs a file";
        } else if (a == "--dt") {
            if (!value(v)) return "--dt needs seconds";
            char* end = nullptr;
            double dt = std::strtod(v.c_str(), &end);
            if (!end || *end || dt <= 0 || dt > 1) return "--dt needs seconds between 0 and 1";
            o.run.dt = float(dt);
        } else if (a == "--screen") {
            int w = 0, h = 0;
            char x = 0;
            if (!value(v) || std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 16 ||
                h < 16 || w > 8192 || h > 8192)
                return "--screen needs WxH, for example 1080x1920";
            o.run.screenWidth = w;
            o.run.screenHeight = h;
        } else if (a == "--scene") {
            if (!value(v) || !ParseInt(v, n) || (n != 0 && n != 1)) return "--scene needs 0 or 1";
            o.scene = int(n);
        } else if (a == "--level") {
            if (!value(v) || !ParseInt(v, n)) return "--level needs a level ID";
            o.game.level = int(n);
        } else if (a == "--piece") {
            int r = 0, c = 0;
            char comma = 0;
            if (!value(v) || std::sscanf(v.c_str(), "%d%c%d", &r, &comma, &c) != 3 || comma != ',')
                return "--piece needs ROW,COL";
            o.game.pieceRow = r;
            o.game.pieceColumn = c;
            o.game.hasPiece = true;
        } else if (a == "--seed") {
            if (!value(v) || !ParseInt(v, n)) return "--seed needs a number";
            o.seed = n;
        } else if (a == "--clock") {
            engine::LocalDateTime t;
            if (!value(o.clock) || !engine::LocalDateTime::Parse(o.clock, t))
                return "--clock needs YYYY-MM-DDTHH:MM:SS";
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return "--data-dir needs a folder";
        } else if (a == "--assets") {
            if (!value(o.assets)) return "--assets needs a folder";
        } else if (IsAdsOption(a)) {
            if (!value(v) || !ParseAdsOption(a, v)) return a + " has no valid value (see --help)";
        } else {
            return "unknown option " + a + " (see --help)";
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::string err = Parse(argc, argv, o);
    if (!err.empty()) {
        std::cerr << "memodraw: " << err << "\n";
        return engine::c_ExitBadInput;
    }
    if (o.help) {
        std::cout << c_Help << AdsOptionsHelp();
        return engine::c_ExitSuccess;
    }
    engine::Store::SetLogSink([](bool isError, const std::string& line) {
        isError ? engine::Log::Error(line) : engine::Log::Info(line);
    });
    std::filesystem::path dataDir =
        o.dataDir.empty() ? engine::Store::DefaultDataDir() : std::filesystem::path(o.dataDir);
    engine::Resources::SetAssetsRoot(o.assets);

    if (o.dumpStore) {
        engine::Store::Open(dataDir);
        engine::Store::Dump(std::cout);
        return engine::c_ExitSuccess;
    }

    if (o.validate) return RunValidate(std::cout);

    GameBootOptions boot;
    boot.assets = o.assets;
    boot.store = std::make_unique<engine::FileStoreBackend>(dataDir);
    boot.analyticsDir = dataDir;
    boot.dev = o.dev;
    boot.seed = o.seed;
    boot.clock = o.clock;
    boot.screenWidth = o.run.screenWidth;
    boot.screenHeight = o.run.screenHeight;
    boot.firstScene = o.scene;
    boot.renderInFrame = !o.headless; // the window shows each frame as drawn
    boot.game = o.game;
    if (!BootGame(boot)) return engine::c_ExitContentFault;
    int status = engine::c_ExitSuccess;
    if (o.headless) {
        status = engine::platform::RunHeadless(o.run);
    } else {
        status = engine::platform::RunDesktop(o.run);
        if (status < 0) {
            std::cout << "No display available: run headless instead, e.g. memodraw --headless --frames 120 "
                         "--screenshot shot.png\n";
            status = engine::c_ExitCheckFailed;
        }
    }
    engine::Store::Save();
    engine::World::Shutdown();
    return status;
}
