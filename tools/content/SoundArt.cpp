/*
 * Synthesises sound effects and music loops from formulas and returns each one as the bytes of a
 * WAV file, with a name and a description. For each sound, SoundArt::All sets up a Track of fixed
 * length, mixes notes and noise into its samples, and has Wav turn the result into 16-bit mono.
 * MusicLoop fills its track through the same Note calls, driven by chords and a step pattern.
 * Everything must be mixed in before the conversion, which copies the samples as they are at that
 * moment.
 */
#include "SoundArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ArtKit.h"

namespace content {

namespace {

constexpr double c_SoundPi = 3.14159265358979323846;
constexpr int c_EffectRate = 22050;
// A track can hold frequencies up to half its rate, here 8000 Hz. The highest plucked note in the
// loops below is Midi(84), about 1047 Hz.
constexpr int c_MusicRate = 16000;

enum class Wave { Sine, Triangle, Soft }; // Soft: a sine with a little of its octave, rounder than a sine

// A mono mixing buffer of fixed length. Note and Noise add to it, so sounds overlap freely, and
// samples past its end are dropped. Levels may exceed 1 while mixing; Wav clips them.
struct Track {
    int rate;
    std::vector<double> s;
    // Adding 0.5 rounds the sample count to the nearest whole number, so a product just below an
    // integer does not lose a sample.
    explicit Track(int rate_, double seconds) : rate(rate_), s(size_t(seconds * rate_ + 0.5), 0.0) {}

    // The phase is in cycles, not radians: 1.0 is one full period. Results stay within -1 to 1 for
    // each wave.
    double Osc(Wave wave, double phase) const {
        switch (wave) {
        case Wave::Sine:
            return std::sin(2 * c_SoundPi * phase);
        case Wave::Triangle: {
            // The triangle rises from -1 at phase 0 to 1 at phase 0.5 and falls back, passing 0 at
            // 0.25 and 0.75.
            const double f = phase - std::floor(phase);
            return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
        }
        case Wave::Soft:
            return 0.8 * std::sin(2 * c_SoundPi * phase) + 0.2 * std::sin(4 * c_SoundPi * phase);
        }
        return 0;
    }

    // A note from `at` seconds: a quick attack, then an exponential decay; the pitch may glide.
    void Note(double at, double seconds, double freq, double gain, Wave wave = Wave::Soft, double decay = 6,
              double glideTo = 0, double attack = 0.005) {
        // at must not be negative, because it is converted to an unsigned index.
        const size_t start = size_t(at * rate);
        const size_t n = size_t(seconds * rate);
        double phase = 0;
        for (size_t i = 0; i < n && start + i < s.size(); ++i) {
            const double t = double(i) / rate;
            // The glide is linear in Hz: from 880 to 560 it is at 720 halfway through. A glideTo
            // of 0 keeps the pitch fixed.
            const double f = glideTo > 0 ? freq + (glideTo - freq) * (t / seconds) : freq;
            // Phase is summed sample by sample, since f * t would give the wrong pitch while f is
            // changing.
            phase += f / rate;
            // With a decay of 6 the level is down to about 5% after half a second. An attack of 0
            // skips the ramp below, and with it the division.
            double env = std::exp(-decay * t);
            if (t < attack) env *= t / attack;
            const double tail = seconds - t; // no click at the end
            if (tail < 0.01) env *= tail / 0.01;
            s[start + i] += gain * env * Osc(wave, phase);
        }
    }

    // Noise through a one-pole low-pass, shaped by an envelope function of time.
    template <class Env>
    void Noise(double at, double seconds, double gain, double smooth, uint32_t seed, Env env) {
        ArtKit::Random rnd(seed);
        const size_t start = size_t(at * rate);
        const size_t n = size_t(seconds * rate);
        double lp = 0, lp2 = 0;
        for (size_t i = 0; i < n && start + i < s.size(); ++i) {
            const double white = rnd.Range(-1, 1);
            lp += smooth * (white - lp);
            // The second filter follows the slow part of the first, and subtracting it below
            // leaves a band of middle frequencies. smooth belongs between 0 and 1; at either end
            // the difference, and so the sound, vanishes.
            lp2 += smooth * (lp - lp2);
            s[start + i] += gain * env(double(i) / rate) * (lp - lp2) * 4;
        }
    }

    // Builds a canonical WAV file: a 44-byte header followed by the samples, with numbers written
    // low byte first regardless of the machine's byte order.
    std::string Wav() const {
        std::string out;
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.push_back(char((v >> (8 * i)) & 0xff));
        };
        auto u16 = [&](uint16_t v) {
            out.push_back(char(v & 0xff));
            out.push_back(char(v >> 8));
        };
        const uint32_t data = uint32_t(s.size() * 2);
        out += "RIFF";
        // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and
        // 8 for the data chunk's header make 36.
        u32(36 + data);
        out += "WAVEfmt ";
        u32(16);
        u16(1); // PCM
        u16(1); // mono
        u32(uint32_t(rate));
        // Bytes per second, then bytes per sample frame, then bits per sample. All three follow
        // from 16-bit mono and must change together with it.
        u32(uint32_t(rate * 2));
        u16(2);
        u16(16);
        out += "data";
        u32(data);
        for (double v : s) {
            // Clamping makes an overloud mix clip; without it the 16-bit value would wrap round to
            // the opposite sign.
            const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767);
            u16(uint16_t(int16_t(q)));
        }
        return out;
    }
};

// Note 69 is 440 Hz and 12 steps double the frequency, so 81 is 880 Hz and 60 about 261.6 Hz.
double Midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A gentle loop: soft chord pads, a plucked arpeggio over them, a low note on each bar. The last bar leads
// back into the first, and every note ends inside the loop, so it repeats without a seam.
Track MusicLoop(const std::vector<std::vector<int>>& chords, double bpm, double padGain, double pluckGain,
                const std::vector<int>& pattern) {
    // At 84 beats a minute a beat lasts about 0.714 s and a bar 2.857 s, so four chords make 11.43
    // s. Each chord needs at least one note and the pattern at least one step, none of them
    // negative.
    const double beat = 60.0 / bpm;
    const double bar = 4 * beat;
    Track t(c_MusicRate, bar * double(chords.size()));
    for (size_t b = 0; b < chords.size(); ++b) {
        const double at = bar * double(b);
        const std::vector<int>& chord = chords[b];
        for (int note : chord)
            t.Note(at, bar, Midi(note), padGain, Wave::Triangle, 0.9, 0, 0.25);
        // The bass plays the chord's first note an octave down, with a shorter attack than the
        // pads so that the bar's start is heard.
        t.Note(at, bar * 0.9, Midi(chord[0] - 12), padGain * 1.3, Wave::Sine, 1.2, 0, 0.02);
        for (size_t i = 0; i < 8; ++i) {
            // Eight plucks a bar, half a beat apart. A pattern of 4 steps is played twice in each
            // bar.
            const int step = pattern[i % pattern.size()];
            // Steps beyond the chord wrap round an octave higher: in {60, 64, 67}, step 3 gives 60
            // + 12 = 72, and the call below lifts it to 84.
            const int note = chord[size_t(step) % chord.size()] + (step >= int(chord.size()) ? 12 : 0);
            t.Note(at + double(i) * beat / 2, beat * 0.9, Midi(note + 12), pluckGain, Wave::Soft, 7);
        }
    }
    return t;
}

} // namespace

// The sounds come back in the order of the blocks below. Each block has its own Track, so nothing
// carries over from one to the next.
std::vector<SoundArt::Sound> SoundArt::All() {
    std::vector<Sound> out;
    // Renders the track straight away, so notes added after this call would not be heard.
    auto add = [&](const std::string& name, const Track& t, const std::string& what) {
        out.push_back({name, t.Wav(), what});
    };
    {
        Track t(c_EffectRate, 0.09);
        t.Note(0, 0.09, 880, 0.5, Wave::Sine, 40, 560);
        add("sfx_button", t, "button press");
    }
    {
        Track t(c_EffectRate, 0.16);
        t.Note(0, 0.07, 740, 0.4, Wave::Sine, 30);
        t.Note(0.07, 0.09, 1110, 0.4, Wave::Sine, 30);
        add("sfx_toggle", t, "toggle switched");
    }
    {
        Track t(c_EffectRate, 0.08);
        t.Note(0, 0.08, 1568, 0.45, Wave::Triangle, 55);
        add("sfx_tick", t, "a tick of the memorising countdown's last seconds");
    }
    {
        Track t(c_EffectRate, 0.7);
        // The half sine is 0 at the start and at 0.7 s, so the noise swells and dies away without
        // a click; the exponential moves its peak towards the start.
        t.Noise(0, 0.7, 0.7, 0.08, 11, [](double x) { return std::sin(c_SoundPi * x / 0.7) * std::exp(-2 * x); });
        t.Note(0.05, 0.6, 520, 0.12, Wave::Sine, 3, 260);
        add("sfx_covers", t, "the covers falling over the picture");
    }
    {
        // A soft scratch of a marker: filtered noise swelling with each stroke, 4 strokes a loop.
        Track t(c_EffectRate, 1.0);
        // The envelope runs between 0.1 and 1. It starts at its low point and is back there after
        // 1 s, so the loudness matches where the loop restarts.
        t.Noise(0, 1.0, 0.5, 0.25, 23,
                [](double x) { return 0.55 + 0.45 * std::sin(2 * c_SoundPi * 4 * x - c_SoundPi / 2); });
        add("sfx_scribble", t, "drawing (loop while the finger paints)");
    }
    {
        Track t(c_EffectRate, 0.45);
        t.Note(0, 0.45, 1319, 0.35, Wave::Sine, 7);
        // Almost exactly twice the frequency above, an octave, with a faster decay so that the
        // ring loses its brightness first.
        t.Note(0, 0.45, 2637, 0.12, Wave::Sine, 10);
        add("sfx_star_meter", t, "a star lighting on the star meter");
    }
    {
        Track t(c_EffectRate, 0.35);
        t.Note(0, 0.14, 659, 0.4, Wave::Soft, 12);
        t.Note(0.12, 0.23, 988, 0.4, Wave::Soft, 9);
        add("sfx_finish", t, "the finish button");
    }
    {
        Track t(c_EffectRate, 1.1);
        const int notes[] = {72, 76, 79, 84, 88, 91};
        // Notes start 0.12 s apart and last 0.5 s, so several ring together; the sixth starts at
        // 0.6 s and ends with the track at 1.1 s.
        for (int i = 0; i < 6; ++i)
            t.Note(0.12 * i, 0.5, Midi(notes[i]), 0.18, Wave::Sine, 6);
        t.Noise(0, 1.1, 0.12, 0.6, 37, [](double x) { return std::exp(-3 * x); });
        add("sfx_reveal", t, "the reveal of the graded drawing");
    }
    for (int i = 0; i < 3; ++i) {
        Track t(c_EffectRate, 0.5);
        // The stars climb through notes 76, 80 and 83: steps of 4, with the last lowered by 1 to
        // complete a major chord.
        const double f = Midi(76 + 4 * i - (i == 2 ? 1 : 0));
        t.Note(0, 0.5, f, 0.4, Wave::Soft, 7);
        t.Note(0, 0.5, f * 2, 0.1, Wave::Sine, 9);
        add("sfx_result_star_" + std::to_string(i + 1), t, "result star " + std::to_string(i + 1));
    }
    {
        Track t(c_EffectRate, 1.3);
        const int notes[] = {72, 76, 79, 84};
        // The last note starts at 0.33 s and is held with a slower decay, while the two notes
        // added below join it at the same moment to form a chord.
        for (int i = 0; i < 4; ++i)
            t.Note(0.11 * i, i == 3 ? 0.95 : 0.3, Midi(notes[i]), 0.3, Wave::Soft, i == 3 ? 3 : 8);
        t.Note(0.33, 0.95, Midi(79), 0.18, Wave::Soft, 3);
        t.Note(0.33, 0.95, Midi(76), 0.15, Wave::Soft, 3);
        add("sfx_perfect", t, "\"PERFECT!\"");
    }
    {
        Track t(c_EffectRate, 0.7);
        t.Note(0, 0.25, Midi(74), 0.32, Wave::Soft, 8);
        t.Note(0.16, 0.54, Midi(79), 0.32, Wave::Soft, 5);
        add("sfx_nice", t, "\"NICE!\"");
    }
    {
        Track t(c_EffectRate, 0.75);
        t.Note(0, 0.3, Midi(67), 0.3, Wave::Triangle, 6);
        t.Note(0.22, 0.53, Midi(62), 0.3, Wave::Triangle, 5, Midi(60));
        add("sfx_try_again", t, "\"TRY AGAIN\"");
    }
    {
        Track t(c_EffectRate, 0.5);
        t.Note(0, 0.12, 420, 0.4, Wave::Sine, 25, 780);
        t.Note(0.08, 0.42, Midi(96), 0.12, Wave::Sine, 9);
        t.Note(0.14, 0.36, Midi(100), 0.1, Wave::Sine, 9);
        add("sfx_puzzle_piece", t, "a puzzle piece uncovering");
    }
    {
        Track t(c_EffectRate, 2.0);
        const int run[] = {67, 72, 76, 79, 84};
        // The run's fifth note starts at 0.4 s, and the held chord enters at 0.5 s and lasts
        // exactly to the track's end.
        for (int i = 0; i < 5; ++i)
            t.Note(0.1 * i, 0.3, Midi(run[i]), 0.25, Wave::Soft, 8);
        for (int n : {72, 76, 79, 84})
            t.Note(0.5, 1.5, Midi(n), 0.14, Wave::Soft, 2);
        t.Noise(0.5, 1.5, 0.08, 0.7, 41, [](double x) { return std::exp(-2.5 * x); });
        add("sfx_happy_end", t, "the level's happy end");
    }
    {
        Track t(c_EffectRate, 1.0);
        const int notes[] = {79, 84, 88};
        // Each note is shortened by its own delay, so all three end together at 1 s.
        for (int i = 0; i < 3; ++i)
            t.Note(0.13 * i, 1.0 - 0.13 * i, Midi(notes[i]), 0.25, Wave::Sine, 4);
        add("sfx_level_unlock", t, "a level unlocking");
    }
    {
        Track t(c_EffectRate, 0.26);
        t.Note(0, 0.1, 196, 0.5, Wave::Triangle, 25, 150);
        t.Note(0.12, 0.14, 185, 0.45, Wave::Triangle, 25, 140);
        add("sfx_locked", t, "a locked level or piece tapped");
    }
    // C, A minor, F, G at 84 beats a minute: 4 bars, about 11 s.
    add("music_menu",
        MusicLoop({{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}, 84, 0.07, 0.09,
                  {0, 1, 2, 3, 2, 1, 0, 1}),
        "menu music (loop)");
    // F, D minor, B flat, C, slower and sparser while the player concentrates.
    add("music_round",
        MusicLoop({{53, 57, 60}, {50, 53, 57}, {58, 62, 65}, {48, 52, 55}}, 72, 0.06, 0.06, {0, 2, 1, 3}),
        "round music (loop)");
    return out;
}

} // namespace content
