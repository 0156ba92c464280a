// Where the sounds play in a round, as the headless runner's audio stand-in reports them: one line per sound
// started, in the order of the round.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> SoundsOfTheRoundDemo(const std::filesystem::path& dir) {
    const std::string command =
        "cd '" + dir.string() + "' && '" + MEMODRAW_RUNNER + "' --headless --scene 1 --level 1 --script '" +
        MEMODRAW_SOURCE_DIR + "/scripts/round-demo.jsonl' --data-dir '" + (dir / "data").string() + "' 2>&1";
    std::vector<std::string> sounds;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return sounds;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (text.rfind("[Audio] ", 0) == 0)
            sounds.push_back(text.substr(8, text.find_last_not_of("\r\n") - 7));
    }
    EXPECT_EQ(::pclose(pipe), 0);
    return sounds;
}

TEST(GameSounds, ARoundPlaysItsSoundsInTheOrderOfItsMoments) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("memodraw-sounds-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::vector<std::string> sounds = SoundsOfTheRoundDemo(dir);
    std::filesystem::remove_all(dir);

    // The moments of the round, in order (other sounds may come between them).
    const std::vector<std::string> moments = {"music_round",      "sfx_tick",          "sfx_covers",
                                              "sfx_scribble",     "sfx_star_meter",    "sfx_finish",
                                              "sfx_reveal",       "sfx_nice",          "sfx_result_star_1",
                                              "sfx_puzzle_piece", "sfx_result_star_2", "sfx_button"};
    size_t at = 0;
    for (const std::string& s : sounds)
        if (at < moments.size() && s == moments[at]) ++at;
    EXPECT_EQ(at, moments.size()) << "missing from " << moments[std::min(at, moments.size() - 1)] << " on in "
                                  << ::testing::PrintToString(sounds);
    // The scribble loop starts once per stroke, not once per frame.
    EXPECT_LT(std::count(sounds.begin(), sounds.end(), "sfx_scribble"), 10);
}

} // namespace
