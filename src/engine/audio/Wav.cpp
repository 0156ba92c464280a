/*
 * Decodes a WAVE file held in memory in one pass over its chunks. The format chunk must come
 * before the data, as its channel count decides how the samples are split; decoding ends at the
 * first data chunk, and other chunks are skipped. Every refusal sets error and returns false with
 * mono empty.
 */
#include "engine/audio/Wav.h"

#include <cstring>

namespace engine {

namespace {
// Built byte by byte, low byte first, so alignment and the machine's byte order do not matter;
// unsigned char keeps bytes above 127 from being sign-extended.
uint32_t U32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
uint16_t U16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint16_t(b[0] | b[1] << 8);
}
} // namespace

bool DecodeWav(std::string_view bytes, std::vector<int16_t>& mono, int& sampleRate, std::string& error) {
    mono.clear();
    if (bytes.size() > c_MaxWavBytes) return error = "larger than 8 MiB", false;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return error = "not a RIFF WAVE file", false;
    int channels = 0, bits = 0;
    sampleRate = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const char* chunk = bytes.data() + at;
        const uint32_t size = U32(chunk + 4);
        // The loop condition guarantees that at + 8 fits in the file, so this subtraction cannot
        // wrap.
        if (size > bytes.size() - at - 8) return error = "a chunk runs past the end of the file", false;
        const char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return error = "the format chunk is too short", false;
            if (U16(body) != 1) return error = "not PCM", false;
            channels = U16(body + 2);
            sampleRate = int(U32(body + 4));
            bits = U16(body + 14);
            if (channels < 1 || channels > 2) return error = "only mono and stereo are read", false;
            if (bits != 16) return error = "only 16-bit samples are read", false;
            if (sampleRate < 8000 || sampleRate > 48000)
                return error = "sample rate outside 8000-48000", false;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return error = "samples before the format chunk", false;
            // An incomplete last frame is dropped: 10 bytes of stereo give 2 frames.
            const size_t frames = size / (2u * unsigned(channels));
            mono.resize(frames);
            for (size_t i = 0; i < frames; ++i) {
                int sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += int16_t(U16(body + (i * size_t(channels) + size_t(c)) * 2));
                // The sum is held in an int, and the mean of two 16-bit samples fits 16 bits
                // again.
                mono[i] = int16_t(sum / channels);
            }
            return true;
        }
        at += 8 + size + (size & 1); // chunks are padded to an even size
    }
    return error = haveFormat ? "no samples" : "no format chunk", false;
}

} // namespace engine
