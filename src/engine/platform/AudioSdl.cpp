// The desktop's sound: SDL2's audio device pulls the mix from its own thread.
#include <SDL.h>

#include <cstring>
#include <memory>

#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "engine/platform/PlatformAudio.h"

namespace engine::platform {

namespace {

class SdlOutput : public AudioOutput {
  public:
    explicit SdlOutput(int rate) : m_Rate(rate) {}
    int SampleRate() const override { return m_Rate; }

  private:
    int m_Rate;
};

SDL_AudioDeviceID s_Device = 0;

void Pull(void*, Uint8* stream, int bytes) {
    std::memset(stream, 0, size_t(bytes));
    Audio::Mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}

} // namespace

bool StartDesktopAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info("No sound: " + std::string(SDL_GetError()));
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512; // about 12 ms: a tap is heard at once
    want.callback = &Pull;
    s_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (s_Device == 0) {
        Log::Info("No sound: " + std::string(SDL_GetError()));
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Audio::SetOutput(std::make_shared<SdlOutput>(have.freq));
    SDL_PauseAudioDevice(s_Device, 0);
    return true;
}

void StopDesktopAudio() {
    if (s_Device == 0) return;
    SDL_CloseAudioDevice(s_Device); // waits for the audio thread, so nothing mixes after this
    s_Device = 0;
    Audio::SetOutput(nullptr);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace engine::platform
