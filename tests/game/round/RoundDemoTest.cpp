// The headless runner plays the demo round script from start to the next round, with its screenshots.
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/render/Png.h"

namespace {

// A pixel a screenshot must show: at screen (x, y), origin bottom-left as in the script, this colour give or
// take a little (so art touch-ups pass while a black, frozen or wrong frame does not).
struct Expected {
    const char* what;
    int x, y;
    int r, g, b;
};
// Applies to each channel by itself. It must stay below the gap between colours that the shots
// tell apart: the cover and an unlit star differ by 31, 41 and 9, so green alone separates them,
// by one step.
constexpr int c_Tolerance = 40;
constexpr int c_Ink[3] = {59, 46, 92}, c_Cover[3] = {165, 229, 215}, c_Gold[3] = {255, 235, 154},
              c_Unlit[3] = {196, 188, 224};
// The player's paint, and the reveal's right and wrong: the game's colours, not the grade colours the
// layers hold in their pixels.
constexpr int c_Paint[3] = {84, 54, 158}, c_Right[3] = {56, 143, 250}, c_Wrong[3] = {250, 115, 102};

// The file is a bare name, found in the folder the runner is started in.
struct Shot {
    const char* file;
    std::vector<Expected> pixels;
};

// Several shots look at the same point on purpose. At (540, 939) the first shows the sun, the
// second the cover and the fourth the paint, so a frame that stopped changing fails. The first
// result star is likewise unlit in shot 6 and gold in shot 7.
const Shot c_Shots[] = {
    {"round-1-memorising.png",
     {{"the sun's face", 540, 939, 255, 226, 122},
      {"the countdown", 540, 1769, c_Ink[0], c_Ink[1], c_Ink[2]}}},
    {"round-2-covers.png", {{"the cover over the picture", 540, 939, c_Cover[0], c_Cover[1], c_Cover[2]}}},
    {"round-3-hint.png",
     {{"the cover over the picture", 540, 939, c_Cover[0], c_Cover[1], c_Cover[2]},
      {"the hint's panel", 540, 329, 255, 255, 255}}},
    {"round-4-drawing.png",
     {{"the paint", 540, 939, c_Paint[0], c_Paint[1], c_Paint[2]},
      {"the finish button", 904, 299, 86, 161, 255},
      {"a lit star of the meter", 470, 1769, c_Gold[0], c_Gold[1], c_Gold[2]},
      {"the unlit third star of the meter", 764, 1769, c_Unlit[0], c_Unlit[1], c_Unlit[2]}}},
    {"round-5-reveal.png",
     {{"paint revealed inside the shape", 540, 1219, c_Right[0], c_Right[1], c_Right[2]},
      {"paint revealed outside the shape", 540, 1451, c_Wrong[0], c_Wrong[1], c_Wrong[2]},
      {"paint not revealed yet", 540, 719, c_Paint[0], c_Paint[1], c_Paint[2]}}},
    {"round-6-result.png",
     {{"the first result star, not lit yet", 369, 1519, c_Unlit[0], c_Unlit[1], c_Unlit[2]},
      {"the puzzle's piece, still covered", 540, 888, c_Cover[0], c_Cover[1], c_Cover[2]},
      {"the puzzle's panel", 130, 888, 255, 255, 255}}},
    {"round-7-puzzle.png",
     {{"the first result star", 369, 1514, c_Gold[0], c_Gold[1], c_Gold[2]},
      {"the second result star", 540, 1514, c_Gold[0], c_Gold[1], c_Gold[2]},
      {"the third star, unlit (two stars)", 710, 1514, c_Unlit[0], c_Unlit[1], c_Unlit[2]},
      {"the final picture in the puzzle", 540, 968, 255, 226, 122}}},
    {"round-8-next-round.png",
     {{"the next piece's picture", 540, 819, 255, 158, 203}, {"its cherry", 540, 1179, 255, 77, 94}}},
};

} // namespace

TEST(RoundDemo, TheScriptPlaysARoundHeadlessWithAScreenshotOfEachPhase) {
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("memodraw-round-demo-" + std::to_string(::getpid()));
    // Leftovers go first, or an old screenshot could pass for a new one and old progress could
    // change the round.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The cd makes the screenshots land in the temporary folder, and the data folder inside it
    // starts the player without progress. The fixed seed keeps runs alike, and 2>&1 brings error
    // output into the text searched below.
    const std::string command = "cd '" + dir.string() + "' && '" + MEMODRAW_RUNNER +
                                "' --headless --scene 1 --level 1 --seed 1 --script '" + MEMODRAW_SOURCE_DIR +
                                "/scripts/round-demo.jsonl' --data-dir '" + (dir / "data").string() +
                                "' 2>&1";
    // Starts as a failure, so that a status never filled in does not read as success.
    int status = -1;
    const std::string out = RunCommand(command, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_NE(out.find("Game Ended"), std::string::npos) << out;
    EXPECT_NE(out.find("[Analytics] LevelCompleted:Level001:Stars"), std::string::npos) << out;
    EXPECT_NE(out.find("[Analytics] LevelStarted:Level002"), std::string::npos) << out; // the next round
    for (const Shot& shot : c_Shots) {
        // A missing file makes file_size throw, which fails the test too.
        EXPECT_GT(std::filesystem::file_size(dir / shot.file), 10000u) << shot.file;
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(engine::LoadPng((dir / shot.file).string(), w, h, rgba)) << shot.file;
        // The size is asserted and not just expected, because the pixel offsets below rely on it:
        // in a smaller image they could point past the buffer.
        ASSERT_EQ(w, 1080) << shot.file;
        ASSERT_EQ(h, 1920) << shot.file;
        for (const Expected& e : shot.pixels) {
            // Four bytes per pixel, with row 0 at the bottom as in the table, so y is not flipped.
            // For (540, 939) the offset is (540 + 939 * 1080) * 4 = 4058640. Alpha is not
            // compared.
            const uint8_t* p = rgba.data() + (size_t(e.x) + size_t(e.y) * size_t(w)) * 4;
            const int got[3] = {p[0], p[1], p[2]}, want[3] = {e.r, e.g, e.b};
            bool close = true;
            for (int c = 0; c < 3; ++c)
                close = close && std::abs(got[c] - want[c]) <= c_Tolerance;
            // An expectation and not an assertion, so that one run lists the wrong pixels of all
            // shots.
            EXPECT_TRUE(close) << shot.file << ": " << e.what << " at (" << e.x << ", " << e.y << ") is "
                               << got[0] << ", " << got[1] << ", " << got[2] << "; expected about " << want[0]
                               << ", " << want[1] << ", " << want[2];
        }
    }
    // Reached even after failed expectations; a failed assertion returns earlier and leaves the
    // folder, with its screenshots, in place.
    std::filesystem::remove_all(dir);
}
