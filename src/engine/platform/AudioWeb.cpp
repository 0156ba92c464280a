// The web page's sound: a Web Audio context whose script processor pulls the mix on the page's thread. The
// context starts suspended until the first touch (browsers allow sound only after one), and a hidden page
// suspends it again (the mix is silent then too, since the app is paused).
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/platform/PlatformAudio.h"

namespace {

constexpr int c_Block = 2048;
std::array<float, c_Block> s_Block{};

class WebOutput : public engine::AudioOutput {
  public:
    explicit WebOutput(int rate) : m_Rate(rate) {}
    int SampleRate() const override { return m_Rate; }

  private:
    int m_Rate;
};

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE float* memodraw_audio_mix(int frames) {
    frames = std::clamp(frames, 0, c_Block);
    std::fill(s_Block.begin(), s_Block.begin() + frames, 0.0f);
    engine::Audio::Mix(s_Block.data(), frames);
    return s_Block.data();
}

// Returns the context's sample rate, 0 when the browser has no Web Audio. The context is kept as
// Module.memodrawAudio for the browser tests. (No comments inside: the code becomes one line.)
// clang-format off
EM_JS(int, memodraw_audio_open, (), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var ctx = new Context();
    var node = ctx.createScriptProcessor(2048, 0, 1);
    node.onaudioprocess = function(e) {
        var out = e.outputBuffer.getChannelData(0);
        var ptr = _memodraw_audio_mix(out.length) >> 2;
        out.set(HEAPF32.subarray(ptr, ptr + out.length));
    };
    node.connect(ctx.destination);
    var resume = function() {
        if (ctx.state !== "running" && !document.hidden) ctx.resume();
    };
    ["pointerdown", "touchstart", "keydown"].forEach(function(type) {
        window.addEventListener(type, resume, {capture: true, passive: true});
    });
    document.addEventListener("visibilitychange", function() {
        if (document.hidden) ctx.suspend(); else resume();
    });
    Module["memodrawAudio"] = ctx;
    return ctx.sampleRate | 0;
});
// clang-format on

namespace engine::platform {

void StartWebAudio() {
    const int rate = memodraw_audio_open();
    if (rate > 0) Audio::SetOutput(std::make_shared<WebOutput>(rate));
}

} // namespace engine::platform
