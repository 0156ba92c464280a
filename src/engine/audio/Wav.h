#pragma once
// Reading the sound files of the content: RIFF WAVE with 16-bit PCM samples, mono or stereo (mixed down to
// mono), 8 000 to 48 000 samples a second, at most c_MaxWavBytes. Anything else is refused with a reason.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr size_t c_MaxWavBytes = 8u << 20;

bool DecodeWav(std::string_view bytes, std::vector<int16_t>& mono, int& sampleRate, std::string& error);

} // namespace engine
