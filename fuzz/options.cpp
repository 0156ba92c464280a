// The runner's options, from the command line (native) or the web page's address (web): any list of
// arguments is either refused with a message or gives values inside the documented ranges. Input: the
// arguments separated by NUL bytes; a first byte 'w' reads them as the web page's.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "RunnerOptions.h"
#include "ads/AdsStartup.h"
#include "engine/Time.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const RunnerFront front = data[0] == 'w' ? c_FrontWeb : c_FrontNative;
    std::vector<std::string> args{"memodraw"};
    std::string arg;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] != 0) {
            arg += char(data[i]);
            continue;
        }
        args.push_back(arg);
        arg.clear();
    }
    args.push_back(arg);
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());

    RunnerOptions o;
    const std::string error = ParseRunnerOptions(int(argv.size()), argv.data(), front, o);
    if (error.empty()) {
        const auto& run = o.run;
        if (!(run.dt >= 0.001f && run.dt <= 1.f) || run.frames < 0 || run.screenWidth < 16 ||
            run.screenHeight < 16 || run.screenWidth > 8192 || run.screenHeight > 8192 ||
            (o.boot.firstScene != 0 && o.boot.firstScene != 1) || o.boot.game.pieceRow < 0 ||
            o.boot.game.pieceColumn < 0)
            std::abort();
        engine::LocalDateTime t;
        if (!o.boot.clock.empty() && !engine::LocalDateTime::Parse(o.boot.clock, t)) std::abort();
    }
    (void)RunnerOptionsHelp(front);
    ResetAdsForTests();
    return 0;
}
