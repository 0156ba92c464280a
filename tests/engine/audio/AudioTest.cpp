// The mixer and the sound files: decoding (and refusing) WAV files, starting and muting effects, loops that
// fade in and out, music that cross-fades, and silence while suspended.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "engine/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Wav.h"

namespace {

using engine::Audio;

// Builds small WAV files in memory, feeds them to the decoder, and writes them to a temporary
// assets folder for the mixer. The mixer tests have no sound device: each call to Mix moves
// playback on by the frames it asks for, so at 8000 frames a second a test steps through fades
// exactly. Results are read from the mean level, the count of active voices and the names the
// output was told about. Audio holds static state, so the fixture resets it before and after each
// test. The bits argument changes just the header field, as samples are written as 16 bits
// whatever it says.
std::string Wav(int channels, int rate, int bits, const std::vector<int16_t>& samples,
                bool truncate = false) {
    std::string out;
    // WAV numbers are little-endian, so the lowest byte goes first whatever the host's byte order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(char(v & 0xff));
        out.push_back(char(v >> 8));
    };
    const uint32_t data = uint32_t(samples.size() * 2);
    out += "RIFF";
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of the fmt chunk, 8 of the data
    // header, then the samples. Three samples give 42.
    u32(36 + data);
    out += "WAVEfmt ";
    u32(16);
    // Format 1 is uncompressed PCM.
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    // Bytes per second, then bytes per frame: stereo at 44100 gives 176400 and 4.
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(uint16_t(bits));
    out += "data";
    // A truncated file claims 100 bytes more than follow, while its RIFF size stays true.
    u32(truncate ? data + 100 : data);
    for (int16_t s : samples)
        u16(uint16_t(s));
    return out;
}

TEST(AudioWav, DecodesPcm16AndRefusesTheRest) {
    std::vector<int16_t> mono;
    int rate = 0;
    std::string error;
    ASSERT_TRUE(engine::DecodeWav(Wav(1, 22050, 16, {100, -200, 300}), mono, rate, error)) << error;
    EXPECT_EQ(mono, (std::vector<int16_t>{100, -200, 300}));
    EXPECT_EQ(rate, 22050);
    // Each left and right pair is averaged: (100 + 300) / 2 is 200 and (-50 - 150) / 2 is -100.
    // The samples of the earlier decode are replaced, not added to.
    ASSERT_TRUE(engine::DecodeWav(Wav(2, 44100, 16, {100, 300, -50, -150}), mono, rate, error));
    EXPECT_EQ(mono, (std::vector<int16_t>{200, -100})) << "stereo is mixed down";

    // The last row is one byte over the limit and is no RIFF file either, so its error shows that
    // the size is checked before the content.
    const struct {
        const char* name;
        std::string bytes;
        const char* error;
    } refused[] = {
        {"not a wave", "hello, this is text", "not a RIFF WAVE file"},
        {"8-bit", Wav(1, 22050, 8, {1, 2}), "only 16-bit samples are read"},
        {"too fast", Wav(1, 96000, 16, {1, 2}), "sample rate outside 8000-48000"},
        {"six channels", Wav(6, 22050, 16, {1, 2}), "only mono and stereo are read"},
        {"data past the end", Wav(1, 22050, 16, {1, 2}, true), "a chunk runs past the end of the file"},
        {"huge", std::string(engine::c_MaxWavBytes + 1, 'x'), "larger than 8 MiB"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(engine::DecodeWav(r.bytes, mono, rate, error));
        EXPECT_EQ(error, r.error);
        // mono still holds the stereo result when the loop starts, so this shows that a refused
        // file empties it.
        EXPECT_TRUE(mono.empty());
    }
}

// An output that records what started, at a rate equal to the files', so one sample is one frame.
class RecordingOutput : public engine::AudioOutput {
  public:
    int SampleRate() const override { return 8000; }
    // Copies the name into a string, as the view need not outlive the call.
    void Started(std::string_view name) override { started.emplace_back(name); }
    std::vector<std::string> started;
};

class AudioMixer : public ::testing::Test {
  protected:
    void SetUp() override {
        m_Previous = engine::Resources::AssetsRoot();
        // The process id keeps test runs going on at the same time out of each other's files.
        m_Dir = std::filesystem::temp_directory_path() / ("memodraw-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Dir / "sounds");
        // 16384 of 32768 is 0.5, the level the tests expect before volume is applied.
        Write("beep", std::vector<int16_t>(800, 16384)); // 0.1 s at half scale
        Write("loop", std::vector<int16_t>(80, 16384));
        Write("songA", std::vector<int16_t>(8000, 16384));
        // The opposite sign lets a test tell from the mean which song is louder.
        Write("songB", std::vector<int16_t>(8000, -16384));
        std::ofstream(m_Dir / "sounds" / "broken.wav") << "not a sound";
        engine::Resources::SetAssetsRoot(m_Dir);
        Audio::Reset();
        m_Output = std::make_shared<RecordingOutput>();
        Audio::SetOutput(m_Output);
    }
    void TearDown() override {
        Audio::Reset();
        engine::Resources::SetAssetsRoot(m_Previous);
        std::filesystem::remove_all(m_Dir);
    }
    void Write(const std::string& name, const std::vector<int16_t>& samples) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads it. Binary mode keeps the bytes as they are.
        std::ofstream(m_Dir / "sounds" / (name + ".wav"), std::ios::binary) << Wav(1, 8000, 16, samples);
    }
    // The mean of the next n frames.
    static float Next(int n) {
        // Mixing is what makes time pass here, so a call whose result is dropped still moves
        // playback on. n must be above 0, as the sum is divided by it.
        std::vector<float> out(size_t(n), 0.0f);
        Audio::Mix(out.data(), n);
        double sum = 0;
        for (float v : out)
            sum += v;
        return float(sum / n);
    }

    std::filesystem::path m_Dir, m_Previous;
    std::shared_ptr<RecordingOutput> m_Output;
};

TEST_F(AudioMixer, EffectsStartOnceAndEndWithTheirSound) {
    Audio::Play("beep");
    Audio::Play("missing");
    Audio::Play("broken"); // refused once, with an error line
    EXPECT_EQ(m_Output->started, (std::vector<std::string>{"beep"}));
    EXPECT_NEAR(Next(400), 0.5f * Audio::c_EffectsVolume, 1e-3);
    // Uses up the other 400 of the 800 frames, after which the voice is gone.
    Next(400);
    EXPECT_EQ(Audio::ActiveVoices(), 0);
    EXPECT_EQ(Next(100), 0.0f);
}

TEST_F(AudioMixer, SwitchedOffEffectsDoNotStartAndStopWhatPlays) {
    Audio::Play("beep");
    Audio::SetEffectsOn(false);
    // The voice is dropped at once, with no mixing in between.
    EXPECT_EQ(Audio::ActiveVoices(), 0);
    Audio::Play("beep");
    // An id of 0 means that no loop was started.
    EXPECT_EQ(Audio::StartLoop("loop", 1, 0), 0u);
    EXPECT_EQ(m_Output->started.size(), 1u);
    EXPECT_EQ(Next(100), 0.0f);
    Audio::SetEffectsOn(true);
    Audio::Play("beep");
    EXPECT_GT(Next(100), 0.0f);
}

TEST_F(AudioMixer, ALoopFadesInPlaysOnAndFadesOut) {
    const Audio::VoiceId loop = Audio::StartLoop("loop", 1, 0.1f); // 800 frames of fade
    ASSERT_NE(loop, 0u);
    // Halfway through the fade the gain has reached about half, so the mean must stay below half
    // the full level; a linear ramp averages about a quarter.
    const float rising = Next(400);
    EXPECT_GT(rising, 0.0f);
    EXPECT_LT(rising, 0.5f * Audio::c_EffectsVolume * 0.5f + 1e-3);
    Next(400);
    EXPECT_NEAR(Next(800), 0.5f * Audio::c_EffectsVolume, 1e-3) << "full volume, looping past its 80 frames";
    // The voice lives on through its 800 frames of fade and is removed once they are mixed.
    Audio::StopLoop(loop, 0.1f);
    EXPECT_GT(Next(400), 0.0f);
    Next(400);
    EXPECT_EQ(Audio::ActiveVoices(), 0);
}

TEST_F(AudioMixer, MusicCrossFadesAndKeepsItsTrackWhileSwitchedOff) {
    Audio::PlayMusic("songA", 0);
    EXPECT_NEAR(Next(100), 0.5f * Audio::c_MusicVolume, 1e-3);
    Audio::PlayMusic("songA", 1); // the same track goes on
    EXPECT_EQ(m_Output->started.size(), 1u);
    Audio::PlayMusic("songB", 0.5f); // 4000 frames
    EXPECT_GT(Next(10), 0.0f) << "mostly A at first";
    // With the 10 frames before, this reaches frame 3990, so the next 10 are the last of the
    // 4000-frame fade.
    Next(3980);
    EXPECT_LT(Next(10), 0.0f) << "mostly B at the end";
    Next(100);
    EXPECT_NEAR(Next(100), -0.5f * Audio::c_MusicVolume, 1e-3);
    EXPECT_EQ(Audio::ActiveVoices(), 1);

    Audio::SetMusicOn(false);
    // A second of mixing leaves room for a fade-out; the voice ends, but the chosen track is still
    // remembered and comes back when music is switched on.
    Next(8000);
    EXPECT_EQ(Audio::ActiveVoices(), 0);
    EXPECT_EQ(Audio::Music(), "songB");
    Audio::SetMusicOn(true);
    EXPECT_EQ(m_Output->started.back(), "songB");
    EXPECT_EQ(Audio::ActiveVoices(), 1);
}

TEST_F(AudioMixer, SuspendedIsSilentAndGoesOnWhereItWas) {
    Audio::PlayMusic("songA", 0);
    Audio::SetSuspended(true);
    EXPECT_EQ(Next(100), 0.0f);
    Audio::SetSuspended(false);
    EXPECT_GT(Next(100), 0.0f);
}

TEST_F(AudioMixer, WithoutAnOutputNothingStarts) {
    Audio::SetOutput(nullptr);
    Audio::Play("beep");
    // Without an output the effect is lost, while the music choice is kept.
    Audio::PlayMusic("songA", 0);
    EXPECT_EQ(Audio::ActiveVoices(), 0);
    EXPECT_TRUE(m_Output->started.empty());
    Audio::SetOutput(m_Output); // the track chosen meanwhile starts with the output
    EXPECT_EQ(m_Output->started, (std::vector<std::string>{"songA"}));
}

} // namespace
