#include "engine/audio/Audio.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/audio/Wav.h"

namespace engine {

namespace {

using VoiceId = Audio::VoiceId;

struct Clip {
    std::vector<int16_t> samples;
    int rate = 22050;
};

enum class Bus { Effects, Music };

struct Voice {
    const Clip* clip = nullptr; // clips are kept until Reset, which stops every voice first
    VoiceId id = 0;
    Bus bus = Bus::Effects;
    double position = 0;
    double step = 1;
    float volume = 0;
    float target = 0;
    float fadePerFrame = 0; // volume change per output frame towards target
    bool loop = false;
    bool endWhenSilent = false;
};

constexpr int c_Voices = 12;

struct State {
    std::mutex lock; // guards voices, gains and the output's rate
    std::array<Voice, c_Voices> voices{};
    int rate = 22050;
    bool effectsOn = true, musicOn = true, suspended = false;

    // Main thread only.
    std::shared_ptr<AudioOutput> output;
    std::map<std::string, std::unique_ptr<Clip>> clips;
    std::string music;
    VoiceId musicVoice = 0;
    VoiceId nextId = 1;
};

State& S() {
    static State s;
    return s;
}

const Clip* LoadClip(const std::string& name) {
    auto& s = S();
    if (auto it = s.clips.find(name); it != s.clips.end()) return it->second.get();
    std::unique_ptr<Clip> clip;
    if (Resources::IsValidName(name)) {
        const auto path = Resources::AssetsRoot() / "sounds" / (name + ".wav");
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec) &&
            std::filesystem::file_size(path, ec) <= c_MaxWavBytes) {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            auto decoded = std::make_unique<Clip>();
            std::string error;
            if (DecodeWav(bytes, decoded->samples, decoded->rate, error))
                clip = std::move(decoded);
            else
                Log::Error("Audio: sounds/" + name + ".wav: " + error);
        }
    }
    const Clip* result = clip.get();
    s.clips[name] = std::move(clip); // a missing sound is looked for once
    return result;
}

// The step that covers the change within the time (a hair early, so float rounding never adds a frame).
float PerFrame(float change, float seconds, int rate) {
    const float frames = seconds * float(rate);
    return frames > 1 ? change / (frames - 0.5f) : change;
}

// Under the lock: a free voice, else the quietest effect.
Voice* FreeVoice() {
    auto& s = S();
    Voice* quietest = nullptr;
    for (Voice& v : s.voices) {
        if (!v.clip) return &v;
        if (v.bus == Bus::Effects && !v.loop && (!quietest || v.volume < quietest->volume)) quietest = &v;
    }
    return quietest;
}

VoiceId Start(const std::string& name, Bus bus, float volume, bool loop, float fadeSeconds) {
    auto& s = S();
    if (!s.output) return 0;
    const Clip* clip = LoadClip(name);
    if (!clip || clip->samples.empty()) return 0;
    const VoiceId id = s.nextId++;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Voice* v = FreeVoice();
        if (!v) return 0;
        *v = Voice{};
        v->clip = clip;
        v->id = id;
        v->bus = bus;
        v->step = double(clip->rate) / double(s.rate);
        v->loop = loop;
        v->target = volume;
        v->volume = fadeSeconds > 0 ? 0 : volume;
        v->fadePerFrame = PerFrame(volume, fadeSeconds, s.rate);
    }
    s.output->Started(name);
    return id;
}

void FadeOut(VoiceId id, float seconds) {
    auto& s = S();
    if (id == 0) return;
    std::lock_guard<std::mutex> hold(s.lock);
    for (Voice& v : s.voices)
        if (v.clip && v.id == id) {
            v.target = 0;
            v.fadePerFrame = PerFrame(std::max(v.volume, 0.0001f), seconds, s.rate);
            v.endWhenSilent = true;
        }
}

} // namespace

void Audio::SetOutput(std::shared_ptr<AudioOutput> output) {
    auto& s = S();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        for (Voice& v : s.voices)
            v = Voice{};
        s.rate = output ? std::max(8000, output->SampleRate()) : 22050;
    }
    s.output = std::move(output);
    s.musicVoice = 0;
    if (s.output && s.musicOn && !s.music.empty())
        s.musicVoice = Start(s.music, Bus::Music, c_MusicVolume, true, 0);
}

void Audio::Play(const std::string& name, float volume) {
    if (!S().effectsOn) return;
    Start(name, Bus::Effects, c_EffectsVolume * volume, false, 0);
}

Audio::VoiceId Audio::StartLoop(const std::string& name, float volume, float fadeSeconds) {
    if (!S().effectsOn) return 0;
    return Start(name, Bus::Effects, c_EffectsVolume * volume, true, fadeSeconds);
}

void Audio::StopLoop(VoiceId voice, float fadeSeconds) {
    FadeOut(voice, fadeSeconds);
}

void Audio::PlayMusic(const std::string& name, float crossfadeSeconds) {
    auto& s = S();
    if (name == s.music) return;
    s.music = name;
    FadeOut(s.musicVoice, crossfadeSeconds);
    s.musicVoice = 0;
    if (s.musicOn && !name.empty())
        s.musicVoice = Start(name, Bus::Music, c_MusicVolume, true, crossfadeSeconds);
}

const std::string& Audio::Music() {
    return S().music;
}

void Audio::SetEffectsOn(bool on) {
    auto& s = S();
    s.effectsOn = on;
    if (on) return;
    std::lock_guard<std::mutex> hold(s.lock);
    for (Voice& v : s.voices)
        if (v.bus == Bus::Effects) v = Voice{};
}

bool Audio::EffectsOn() {
    return S().effectsOn;
}

void Audio::SetMusicOn(bool on) {
    auto& s = S();
    if (s.musicOn == on) return;
    s.musicOn = on;
    if (!on) {
        FadeOut(s.musicVoice, 0.3f);
        s.musicVoice = 0;
    } else if (!s.music.empty()) {
        s.musicVoice = Start(s.music, Bus::Music, c_MusicVolume, true, 0.5f);
    }
}

bool Audio::MusicOn() {
    return S().musicOn;
}

void Audio::SetSuspended(bool suspended) {
    auto& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    s.suspended = suspended;
}

void Audio::Mix(float* out, int frames) {
    auto& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.suspended) return;
    for (Voice& v : s.voices) {
        if (!v.clip) continue;
        const std::vector<int16_t>& samples = v.clip->samples;
        const double length = double(samples.size());
        for (int i = 0; i < frames; ++i) {
            const size_t at = size_t(v.position);
            const float t = float(v.position - double(at));
            const size_t next = at + 1 < samples.size() ? at + 1 : (v.loop ? 0 : at);
            const float sample = (float(samples[at]) * (1 - t) + float(samples[next]) * t) * (1.0f / 32768);
            out[i] += sample * v.volume;
            if (v.volume != v.target) {
                v.volume = v.volume < v.target ? std::min(v.target, v.volume + v.fadePerFrame)
                                               : std::max(v.target, v.volume - v.fadePerFrame);
                if (v.volume <= 0 && v.endWhenSilent) {
                    v = Voice{};
                    break;
                }
            }
            v.position += v.step;
            if (v.position >= length) {
                if (!v.loop) {
                    v = Voice{};
                    break;
                }
                v.position -= length;
            }
        }
    }
    for (int i = 0; i < frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

int Audio::ActiveVoices() {
    auto& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    return int(
        std::count_if(s.voices.begin(), s.voices.end(), [](const Voice& v) { return v.clip != nullptr; }));
}

void Audio::Reset() {
    auto& s = S();
    SetOutput(nullptr);
    s.clips.clear();
    s.music.clear();
    s.musicVoice = 0;
    s.effectsOn = s.musicOn = true;
    std::lock_guard<std::mutex> hold(s.lock);
    s.suspended = false;
}

void LoggingAudioOutput::Started(const std::string& name) {
    Log::Info("[Audio] " + name);
}

} // namespace engine
