// MemoDraw: the runner. Parses the command line, sets up the engine and the game, and hands over to a
// front end (the desktop window, or the headless runner with --headless).
#include <cstdlib>
#include <iostream>
#include <memory>

#include "AssetsFolder.h"
#include "GameBoot.h"
#include "RunnerOptions.h"
#include "data/CatalogValidator.h"
#include "engine/ExitStatus.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/UiRenderer.h"
#include "services/haptics/LocalVibration.h"

namespace {

// The player's progress lives in this folder of the data home: renaming it would lose it.
const char* c_AppFolder = "memodraw";

const char* c_Usage = "memodraw - draw the shape you remember\n\nUsage: memodraw [options]\n\n";

// A report on standard output is the run's output file: a full disk there is an error, not a success.
bool StdoutWritten(const char* what) {
    if (std::cout.flush()) return true;
    std::cerr << "memodraw: cannot write " << what << " to standard output\n";
    return false;
}

} // namespace

int main(int argc, char** argv) {
    RunnerOptions o;
    o.assets = DefaultAssetsFolder();
    std::string err = ParseRunnerOptions(argc, argv, c_FrontNative, o);
    if (!err.empty()) {
        std::cerr << "memodraw: " << err << "\n";
        return engine::c_ExitBadInput;
    }
    if (o.help) {
        std::cout << c_Usage << RunnerOptionsHelp(c_FrontNative);
        return engine::c_ExitSuccess;
    }
    engine::Store::SetLogSink([](bool isError, const std::string& line) {
        isError ? engine::Log::Error(line) : engine::Log::Info(line);
    });
    std::filesystem::path dataDir =
        o.dataDir.empty() ? engine::Store::DefaultDataDir(c_AppFolder) : std::filesystem::path(o.dataDir);
    engine::Resources::SetAssetsRoot(o.assets);

    // The dump only reads (damaged files stay where they are), so it needs no lock and works beside a game.
    if (o.dumpStore) {
        engine::Store::OpenReadOnly(dataDir);
        engine::Store::Dump(std::cout);
        return StdoutWritten("the store's dump") ? engine::c_ExitSuccess : engine::c_ExitOutputFailed;
    }

    if (o.validate) {
        const int status = RunValidate(std::cout);
        return StdoutWritten("the validation report") ? status : engine::c_ExitOutputFailed;
    }

    // One game per data folder: a second one would overwrite the first one's progress.
    engine::DataFolderLock folderLock;
    std::string lockWhy;
    switch (folderLock.Acquire(dataDir, lockWhy)) {
    case engine::DataFolderLock::Result::Locked:
        break;
    case engine::DataFolderLock::Result::InUse:
        std::cerr << "memodraw: " << lockWhy << "; close it or choose another --data-dir\n";
        return engine::c_ExitDataFolderInUse;
    case engine::DataFolderLock::Result::Failed:
        engine::Log::Error("[Store] " + lockWhy + "; playing without the lock");
        break;
    }

    GameBootOptions& boot = o.boot;
    boot.assets = o.assets;
    boot.store = std::make_unique<engine::FileStoreBackend>(dataDir);
    boot.analyticsDir = dataDir;
    // The window shows each frame as drawn; headless runs draw only for screenshots unless asked to.
    boot.renderInFrame = !o.headless || o.render || o.checkDamage > 0 || !o.run.frameStats.empty();
    if (!BootGame(boot)) return engine::c_ExitContentFault;
    engine::UiRenderer::Instance().SetFullRedraw(o.fullRedraw);
    engine::UiRenderer::SetDamageCheck(o.checkDamage);
    int status = engine::c_ExitSuccess;
    if (o.headless) {
        status = engine::platform::RunHeadless(o.run);
    } else {
#if MEMODRAW_HAS_SDL
        o.run.windowTitle = "MemoDraw";
        // Pops are counted, not logged: a line for each would bury the game's own lines.
        services::Vibration::SetInstance(std::make_unique<services::LocalVibration>(false));
        status = engine::platform::RunDesktop(o.run);
        if (status < 0)
            std::cout << "No display available: run headless instead, e.g. memodraw --headless --frames 120 "
                         "--screenshot shot.png\n";
#else
        status = -1;
        std::cout << "The window is not built in (built without SDL2): run headless instead, e.g. memodraw "
                     "--headless --frames 120 --screenshot shot.png\n";
#endif
        if (status < 0) status = engine::c_ExitCheckFailed;
    }
    // What was saved reaches the store file itself before the process ends.
    engine::Store::Save();
    engine::Store::Flush();
    engine::World::Shutdown();
    return status;
}
