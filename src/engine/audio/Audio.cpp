/*
 * Keeps one process-wide mixer: a fixed set of voice slots, a cache of decoded clips and the
 * on/off switches. Starting a sound finds or decodes its clip outside the lock, then fills a slot
 * under it; Mix, which may run on an audio thread, takes the same lock and advances the slots. A
 * fade-out only changes a slot's target, and Mix clears the slot when a step brings it to silence.
 * Slots hold plain pointers into the clip cache, so voices must be cleared before the cache is.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <vector>

#include "engine/Log.h"
#include "engine/RegularFile.h"
#include "engine/Resources.h"
#include "engine/audio/Wav.h"

namespace engine {

namespace {

using VoiceId = Audio::VoiceId;

struct AudioClip {
    std::vector<int16_t> samples;
    int rate = 22050;
};

enum class AudioBus { Effects, Music };

// A slot is free exactly when clip is null, so assigning MixVoice{} is what stops a voice and
// gives its slot back.
struct MixVoice {
    const AudioClip* clip = nullptr; // clips are kept until Reset, which stops every voice first
    VoiceId id = 0;
    AudioBus bus = AudioBus::Effects;
    double position = 0;
    // Clip samples per output frame: a 22050 Hz clip on a 44100 Hz output steps by 0.5, so each
    // sample spans two frames.
    double step = 1;
    float volume = 0;
    float target = 0;
    float fadePerFrame = 0; // volume change per output frame towards target
    bool loop = false;
    bool endWhenSilent = false;
};

constexpr int c_MixVoices = 12;

struct MixerState {
    std::mutex lock; // guards voices, gains and the output's rate
    std::array<MixVoice, c_MixVoices> voices{};
    int rate = 22050;
    bool effectsOn = true, musicOn = true, suspended = false;

    // Main thread only.
    std::shared_ptr<AudioOutput> output;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
    std::string music;
    VoiceId musicVoice = 0;
    VoiceId nextId = 1;
};

MixerState& Mixer() {
    static MixerState s;
    return s;
}

const AudioClip* LoadAudioClip(std::string_view view) {
    auto& s = Mixer();
    if (auto it = s.clips.find(view); it != s.clips.end()) return it->second.get();
    const std::string name(view); // first use only
    std::unique_ptr<AudioClip> clip;
    if (Resources::IsValidName(name)) {
        const auto path = Resources::AssetsRoot() / "sounds" / (name + ".wav");
        std::string bytes, error;
        const FileRead read = ReadRegularFile(path, bytes, c_MaxWavBytes, error);
        auto decoded = std::make_unique<AudioClip>();
        // A missing file gives null without a log line, as an invalid name does; other failures
        // are logged once, because the null is cached too.
        if (read == FileRead::Ok && DecodeWav(bytes, decoded->samples, decoded->rate, error))
            clip = std::move(decoded);
        else if (read != FileRead::Missing)
            Log::Error("Audio: sounds/" + name + ".wav: " + error);
    }
    const AudioClip* result = clip.get();
    s.clips[name] = std::move(clip); // a missing sound is looked for once
    return result;
}

// The step that covers the change within the time (a hair early, so float rounding never adds a frame).
float FadePerFrame(float change, float seconds, int rate) {
    // Half a second at 44100 is 22050 frames; dividing by 22049.5 makes the last step overshoot
    // slightly, and Mix clamps it to the target. One frame or less takes the whole change in one
    // step.
    const float frames = seconds * float(rate);
    return frames > 1 ? change / (frames - 0.5f) : change;
}

// Under the lock: a free voice, else the quietest effect.
MixVoice* FreeMixVoice() {
    auto& s = Mixer();
    MixVoice* quietest = nullptr;
    for (MixVoice& v : s.voices) {
        if (!v.clip) return &v;
        // Music and loops are not taken over, so the result is null when they fill every slot. An
        // effect taken over is cut off without a fade.
        if (v.bus == AudioBus::Effects && !v.loop && (!quietest || v.volume < quietest->volume))
            quietest = &v;
    }
    return quietest;
}

VoiceId StartVoice(std::string_view name, AudioBus bus, float volume, bool loop, float fadeSeconds) {
    auto& s = Mixer();
    if (!s.output) return 0;
    // Loading reads a file, so it comes before the lock is taken; otherwise Mix would wait for the
    // disk.
    const AudioClip* clip = LoadAudioClip(name);
    if (!clip || clip->samples.empty()) return 0;
    const VoiceId id = s.nextId++;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        MixVoice* v = FreeMixVoice();
        if (!v) return 0;
        *v = MixVoice{};
        v->clip = clip;
        v->id = id;
        v->bus = bus;
        v->step = double(clip->rate) / double(s.rate);
        v->loop = loop;
        v->target = volume;
        v->volume = fadeSeconds > 0 ? 0 : volume;
        v->fadePerFrame = FadePerFrame(volume, fadeSeconds, s.rate);
    }
    s.output->Started(name);
    return id;
}

void FadeOutVoice(VoiceId id, float seconds) {
    auto& s = Mixer();
    if (id == 0) return;
    std::lock_guard<std::mutex> hold(s.lock);
    for (MixVoice& v : s.voices)
        if (v.clip && v.id == id) {
            v.target = 0;
            v.fadePerFrame = FadePerFrame(std::max(v.volume, 0.0001f), seconds, s.rate);
            v.endWhenSilent = true;
        }
}

} // namespace

void Audio::SetOutput(std::shared_ptr<AudioOutput> output) {
    auto& s = Mixer();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // Each step was worked out for the old rate, so no voice may live on into the new one.
        // Only the music is started again, from its beginning.
        for (MixVoice& v : s.voices)
            v = MixVoice{};
        s.rate = output ? std::max(8000, output->SampleRate()) : 22050;
    }
    s.output = std::move(output);
    s.musicVoice = 0;
    if (s.output && s.musicOn && !s.music.empty())
        s.musicVoice = StartVoice(s.music, AudioBus::Music, c_MusicVolume, true, 0);
}

void Audio::Play(std::string_view name, float volume) {
    if (!Mixer().effectsOn) return;
    StartVoice(name, AudioBus::Effects, c_EffectsVolume * volume, false, 0);
}

Audio::VoiceId Audio::StartLoop(std::string_view name, float volume, float fadeSeconds) {
    if (!Mixer().effectsOn) return 0;
    return StartVoice(name, AudioBus::Effects, c_EffectsVolume * volume, true, fadeSeconds);
}

void Audio::StopLoop(VoiceId voice, float fadeSeconds) {
    FadeOutVoice(voice, fadeSeconds);
}

void Audio::PlayMusic(std::string_view name, float crossfadeSeconds) {
    auto& s = Mixer();
    if (name == s.music) return;
    s.music = name;
    // The old id must be used before it is overwritten below; during the crossfade both tracks can
    // hold a slot.
    FadeOutVoice(s.musicVoice, crossfadeSeconds);
    s.musicVoice = 0;
    if (s.musicOn && !name.empty())
        s.musicVoice = StartVoice(name, AudioBus::Music, c_MusicVolume, true, crossfadeSeconds);
}

const std::string& Audio::Music() {
    return Mixer().music;
}

void Audio::SetEffectsOn(bool on) {
    auto& s = Mixer();
    s.effectsOn = on;
    if (on) return;
    std::lock_guard<std::mutex> hold(s.lock);
    // Loops are cut as well, and switching effects on again does not bring them back.
    for (MixVoice& v : s.voices)
        if (v.bus == AudioBus::Effects) v = MixVoice{};
}

bool Audio::EffectsOn() {
    return Mixer().effectsOn;
}

void Audio::SetMusicOn(bool on) {
    auto& s = Mixer();
    // Without this check, switching on twice would start a second copy of the track and lose the
    // first one's id.
    if (s.musicOn == on) return;
    s.musicOn = on;
    if (!on) {
        FadeOutVoice(s.musicVoice, 0.3f);
        s.musicVoice = 0;
    } else if (!s.music.empty()) {
        s.musicVoice = StartVoice(s.music, AudioBus::Music, c_MusicVolume, true, 0.5f);
    }
}

bool Audio::MusicOn() {
    return Mixer().musicOn;
}

void Audio::SetSuspended(bool suspended) {
    auto& s = Mixer();
    std::lock_guard<std::mutex> hold(s.lock);
    s.suspended = suspended;
}

void Audio::Mix(float* out, int frames) {
    auto& s = Mixer();
    std::lock_guard<std::mutex> hold(s.lock);
    // Returning before any position moves is what lets playback resume in place; out is left as
    // the caller filled it.
    if (s.suspended) return;
    for (MixVoice& v : s.voices) {
        if (!v.clip) continue;
        const std::vector<int16_t>& samples = v.clip->samples;
        const double length = double(samples.size());
        for (int i = 0; i < frames; ++i) {
            const size_t at = size_t(v.position);
            const float t = float(v.position - double(at));
            // The last sample blends into the first when looping and into itself otherwise. In a
            // loop of 100 samples, position 99.5 gives the mean of samples 99 and 0.
            const size_t next = at + 1 < samples.size() ? at + 1 : (v.loop ? 0 : at);
            const float sample = (float(samples[at]) * (1 - t) + float(samples[next]) * t) * (1.0f / 32768);
            out[i] += sample * v.volume;
            if (v.volume != v.target) {
                v.volume = v.volume < v.target ? std::min(v.target, v.volume + v.fadePerFrame)
                                               : std::max(v.target, v.volume - v.fadePerFrame);
                if (v.volume <= 0 && v.endWhenSilent) {
                    v = MixVoice{};
                    break;
                }
            }
            v.position += v.step;
            if (v.position >= length) {
                if (!v.loop) {
                    v = MixVoice{};
                    break;
                }
                // Subtracting keeps the fraction, so the loop stays in time: with 100 samples,
                // 100.25 becomes 0.25.
                v.position -= length;
            }
        }
    }
    // Clamped after all voices are added, so a sum that passes 1 on the way can come back: 0.8 +
    // 0.8 - 0.8 gives 0.8, not 0.2.
    for (int i = 0; i < frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

int Audio::ActiveVoices() {
    auto& s = Mixer();
    std::lock_guard<std::mutex> hold(s.lock);
    return int(
        std::count_if(s.voices.begin(), s.voices.end(), [](const MixVoice& v) { return v.clip != nullptr; }));
}

void Audio::Reset() {
    auto& s = Mixer();
    // Must come first, because it clears the voices that point into clips. With no output it
    // starts no music either, though the track's name is still set.
    SetOutput(nullptr);
    s.clips.clear();
    s.music.clear();
    s.musicVoice = 0;
    s.effectsOn = s.musicOn = true;
    std::lock_guard<std::mutex> hold(s.lock);
    s.suspended = false;
}

void LoggingAudioOutput::Started(std::string_view name) {
    Log::Info("[Audio] " + std::string(name));
}

} // namespace engine
