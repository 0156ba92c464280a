#pragma once
// The game's sounds, synthesised: short effects and two music loops, written as 16-bit mono WAV files.
// Everything comes from fixed formulas and a fixed noise sequence, so the same sources give the same bytes.
#include <string>
#include <vector>

namespace content {

class SoundArt {
  public:
    struct Sound {
        std::string name;
        std::string wav; // file bytes
        std::string what;
    };
    static std::vector<Sound> All();
};

} // namespace content
