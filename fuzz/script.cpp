// Script lines for the headless runner, run against a small live scene (a button and a canvas), so that
// taps, drags and waits reach the world as they do in play.
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "engine/Object.h"
#include "engine/ScriptRunner.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace {

// A script may rightly wait for hours; the fuzzer only needs its first frames.
constexpr long long c_FrameBudget = 2000;
struct OutOfFrames {};

void AddButton(engine::GameObject& canvas) {
    engine::GameObject* play = engine::GameObject::Create("Play", &canvas);
    play->Rect().sizeDelta = {300, 120};
    play->AddComponent<engine::Image>();
    play->AddComponent<engine::Button>();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::StartWorld(1080, 1920, AddButton);

    long long frames = 0;
    engine::ScriptRunner::Hooks hooks;
    hooks.frame = [&](const engine::PointerState& p) {
        if (++frames > c_FrameBudget) throw OutOfFrames{};
        engine::World::Frame(hooks.dt, p);
    };
    hooks.screenshot = [](const std::string& path, std::string&) { return !path.empty(); };

    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    try {
        engine::ScriptRunner::Run(script, hooks, error);
    } catch (const OutOfFrames&) {
    }
    fuzzsupport::StopWorld();
    return 0;
}
