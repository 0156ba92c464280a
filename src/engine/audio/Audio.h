#pragma once
// The sound of the game: short effects and one music track, mixed into one mono stream.
//
// Game code calls Play, StartLoop/StopLoop and PlayMusic on the main thread. A front end gives an
// AudioOutput: a device that pulls the mix with Mix (from its own audio thread on the desktop, from the
// page's audio processing on the web), or the headless stand-in that plays nothing and logs "[Audio] NAME"
// once for every sound started. Mix allocates nothing and holds the lock only while it adds up a block.
//
// Sounds are assets: sounds/NAME.wav (docs/content.md), loaded on first use and kept. A name that finds
// nothing plays nothing. Effects and music can be switched off separately (the player's settings): a switched
// off effect is not started at all; switched off music keeps its track and starts it again when switched on.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual int SampleRate() const = 0;
    // A sound started playing.
    virtual void Started(std::string_view name) { (void)name; }
};

class Audio {
  public:
    using VoiceId = uint32_t; // 0: none

    static constexpr float c_EffectsVolume = 0.8f;
    static constexpr float c_MusicVolume = 0.3f;

    // nullptr: silence (and nothing is logged).
    static void SetOutput(std::shared_ptr<AudioOutput> output);

    // Names are views: a name longer than a short string's room builds no string on the way.
    static void Play(std::string_view name, float volume = 1.0f);
    // A looping effect that fades in; StopLoop fades it out and ends it.
    static VoiceId StartLoop(std::string_view name, float volume, float fadeSeconds);
    static void StopLoop(VoiceId voice, float fadeSeconds);
    // Cross-fades from the playing track to this one (the same track goes on as it is).
    static void PlayMusic(std::string_view name, float crossfadeSeconds);
    static const std::string& Music();

    static void SetEffectsOn(bool on);
    static bool EffectsOn();
    static void SetMusicOn(bool on);
    static bool MusicOn();
    // Everything silent while the app is paused or its page hidden; playback goes on where it was.
    static void SetSuspended(bool suspended);

    // The output's side: adds the next frames of the mix into out (mono, -1 to 1).
    static void Mix(float* out, int frames);
    // Voices sounding now (tests).
    static int ActiveVoices();

    // Stops everything and forgets the loaded sounds and the output (tests, shutdown).
    static void Reset();
};

// The headless runner's output: nothing is played, every sound started is one log line.
class LoggingAudioOutput : public AudioOutput {
  public:
    int SampleRate() const override { return 22050; }
    void Started(std::string_view name) override;
};

} // namespace engine
