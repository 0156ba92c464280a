// MemoDraw in a browser page: the options from the page's address (?seed=3&dev=1, the runner's option
// table; a script the page has fetched), the store in localStorage, the haptic pop as navigator.vibrate, then
// the web front end's frames.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "GameBoot.h"
#include "RunnerOptions.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Store.h"
#include "engine/platform/Web.h"
#include "engine/platform/WebStoreBackend.h"
#include "engine/render/UiRenderer.h"
#include "services/haptics/WebVibration.h"

namespace {
// Players' saved progress lives under this localStorage key: renaming it would lose it.
constexpr const char* c_StoreItem = "memodraw.store";
} // namespace

int main(int argc, char** argv) {
    using namespace engine;
    // Information lines to the console's log, errors to its error stream (where the page's tests look).
    Log::SetSink([](bool isError, const std::string& line) {
        emscripten_log(isError ? EM_LOG_ERROR : EM_LOG_CONSOLE, "%s", line.c_str());
    });
    // A store that cannot be written (private mode, a full quota) says so once; the game goes on with its
    // progress in memory, and every later save would only repeat the same line.
    Store::SetLogSink([](bool isError, const std::string& line) {
        static bool s_Reported = false;
        if (!isError) return Log::Info(line);
        if (line.rfind("[Store] ", 0) == 0) {
            if (s_Reported && line.rfind("[Store] save failed", 0) == 0) return;
            if (!s_Reported) {
                s_Reported = true;
                return Log::Error(line + " (progress is kept for this visit only)");
            }
        }
        Log::Error(line);
    });

    // A page cannot exit with a status: a bad option is reported and the game starts without it.
    RunnerOptions options;
    std::string err = ParseRunnerOptions(argc, argv, c_FrontWeb, options);
    if (!err.empty()) Log::Error("memodraw: " + err + " (ignored)");
    GameBootOptions& boot = options.boot;
    boot.assets = "/assets";
    boot.store = std::make_unique<platform::WebStoreBackend>(c_StoreItem);
    boot.analyticsDir.clear(); // the analytics stand-in's log would only grow the page's memory
    boot.renderInFrame = true;

    platform::WebSetPresent(options.presentWebGl ? platform::WebPresent::WebGl
                                                 : platform::WebPresent::Canvas2D);
    platform::WebPrepareCanvas();
    boot.screenWidth = Screen::width();
    boot.screenHeight = Screen::height();
    boot.safeTop = Screen::safeTop();
    boot.safeBottom = Screen::safeBottom();
    services::Vibration::SetInstance(std::make_unique<services::WebVibration>());

    if (!BootGame(boot)) {
        platform::WebPageEvent("failed", 0, 0);
        return 1;
    }
    UiRenderer::Instance().SetFullRedraw(options.fullRedraw);
    if (!options.run.script.empty()) platform::WebPlayScript(options.run.script, options.run.dt);
    platform::WebRunMainLoop();
    return 0;
}
