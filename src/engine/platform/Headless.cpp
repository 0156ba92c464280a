// The headless front end: a fixed frame step, no window. Runs N frames or a script, and writes screenshots.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine/ExitStatus.h"
#include "engine/Log.h"
#include "engine/ScriptRunner.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Png.h"

namespace engine::platform {

namespace {
bool Screenshot(const std::string& path, int w, int h, std::string& error) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0);
    if (const DrawFrame& draw = GetDrawFrame()) draw(rgba, w, h);
    return WritePng(path, w, h, rgba.data(), error);
}
} // namespace

int RunHeadless(const RunConfig& config) {
    int status = c_ExitSuccess;
    if (!config.script.empty()) {
        // A folder opens as a stream that reads nothing, which would be a run of no lines.
        std::error_code ec;
        std::ifstream in;
        if (!std::filesystem::is_directory(config.script, ec)) in.open(config.script);
        if (!in.is_open()) {
            Log::Error("cannot open script " + config.script + ": not a readable file");
            return c_ExitBadInput;
        }
        ScriptRunner::Hooks hooks;
        hooks.dt = config.dt;
        hooks.frame = [&](const PointerState& p) { World::Frame(config.dt, p); };
        hooks.screenshot = [&](const std::string& path, std::string& why) {
            return Screenshot(path, config.screenWidth, config.screenHeight, why);
        };
        std::string error;
        status = ScriptRunner::Run(in, hooks, error);
        if (status != c_ExitSuccess) Log::Error(error);
    } else {
        PointerState idle;
        for (long long i = 0; i < config.frames && !Application::IsQuitRequested(); ++i)
            World::Frame(config.dt, idle);
    }
    std::string why;
    if (!config.screenshot.empty() &&
        !Screenshot(config.screenshot, config.screenWidth, config.screenHeight, why)) {
        Log::Error("cannot write screenshot " + config.screenshot + ": " + why);
        if (status == c_ExitSuccess) status = c_ExitOutputFailed;
    }
    return status;
}

} // namespace engine::platform
