// The headless runner plays the demo round script from start to the next round, with its screenshots.
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

TEST(RoundDemo, TheScriptPlaysARoundHeadlessWithAScreenshotOfEachPhase) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("memodraw-round-demo-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string command = "cd '" + dir.string() + "' && '" + MEMODRAW_RUNNER +
                                "' --headless --scene 1 --level 1 --seed 1 --script '" + MEMODRAW_SOURCE_DIR +
                                "/scripts/round-demo.jsonl' --data-dir '" + (dir / "data").string() +
                                "' 2>&1";
    int status = -1;
    const std::string out = RunCommand(command, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_NE(out.find("Game Ended"), std::string::npos) << out;
    EXPECT_NE(out.find("[Analytics] LevelCompleted:Level001:Stars"), std::string::npos) << out;
    EXPECT_NE(out.find("[Analytics] LevelStarted:Level002"), std::string::npos) << out; // the next round
    for (const char* shot :
         {"round-1-memorising.png", "round-2-covers.png", "round-3-hint.png", "round-4-drawing.png",
          "round-5-reveal.png", "round-6-result.png", "round-7-puzzle.png", "round-8-next-round.png"})
        EXPECT_GT(std::filesystem::file_size(dir / shot), 10000u) << shot;
    std::filesystem::remove_all(dir);
}
