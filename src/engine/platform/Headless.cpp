// The headless front end: a fixed frame step, no window. Runs N frames or a script, and writes screenshots.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine/ExitStatus.h"
#include "engine/Log.h"
#include "engine/ScriptRunner.h"
#include "engine/World.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Platform.h"
#include "engine/render/Png.h"
#include "engine/render/UiRenderer.h"

namespace engine::platform {

namespace {
bool Screenshot(const std::string& path, int w, int h, std::string& error) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0);
    if (const DrawFrame& draw = GetDrawFrame()) draw(rgba, w, h);
    return WritePng(path, w, h, rgba.data(), error);
}

// CPU time of this thread in microseconds (wall time where there is no such clock).
long long ThreadCpuMicros() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
#else
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

// One line per frame: its number, CPU time, and what the renderer redrew.
class FrameStats {
  public:
    bool Open(const std::string& path) {
        m_Out.open(path, std::ios::trunc);
        m_Out << "frame,cpu_us,pixels_drawn,rects\n";
        return bool(m_Out);
    }
    bool IsOpen() const { return m_Out.is_open(); }
    void Frame(float dt, const PointerState& p) {
        if (!IsOpen()) {
            World::Frame(dt, p);
            return;
        }
        const long long t0 = ThreadCpuMicros();
        World::Frame(dt, p);
        const long long t1 = ThreadCpuMicros();
        const UiRenderer& r = UiRenderer::Instance();
        m_Out << ++m_Frames << ',' << (t1 - t0) << ',' << r.PixelsDrawn() << ',' << r.DamageRects().size()
              << '\n';
    }
    bool Close() {
        m_Out.close();
        return !m_Out.fail();
    }

  private:
    std::ofstream m_Out;
    long long m_Frames = 0;
};

} // namespace

int RunHeadless(const RunConfig& config) {
    int status = c_ExitSuccess;
    // No device: every sound started is a log line, which scripts and tests can read.
    Audio::SetOutput(std::make_shared<LoggingAudioOutput>());
    FrameStats stats;
    if (!config.frameStats.empty() && !stats.Open(config.frameStats)) {
        Log::Error("cannot write frame stats " + config.frameStats);
        return c_ExitOutputFailed;
    }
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
        hooks.frame = [&](const PointerState& p) { stats.Frame(config.dt, p); };
        hooks.screenshot = [&](const std::string& path, std::string& why) {
            return Screenshot(path, config.screenWidth, config.screenHeight, why);
        };
        std::string error;
        status = ScriptRunner::Run(in, hooks, error);
        if (status != c_ExitSuccess) Log::Error(error);
    } else {
        PointerState idle;
        for (long long i = 0; i < config.frames && !Application::IsQuitRequested(); ++i)
            stats.Frame(config.dt, idle);
    }
    if (stats.IsOpen() && !stats.Close()) {
        Log::Error("cannot write frame stats " + config.frameStats);
        if (status == c_ExitSuccess) status = c_ExitOutputFailed;
    }
    if (UiRenderer::DamageMismatches() > 0) {
        Log::Error("damage check: " + std::to_string(UiRenderer::DamageMismatches()) +
                   " frames differ from a full redraw");
        if (status == c_ExitSuccess) status = c_ExitCheckFailed;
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
