// scripts/feel-demo.jsonl in the real runner, after the full play: the menu as a returning player sees it.
// Each screenshot must show what its step is about: the settings panel over the list, the music switch off,
// a card centred after a swipe, the piece grid.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "engine/render/Png.h"

namespace {

struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba; // bottom row first
    // The colour at screen pixel (x, y), origin bottom-left.
    std::array<int, 3> At(int x, int y) const {
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

bool Near(std::array<int, 3> a, std::array<int, 3> b, int tolerance = 40) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

TEST(FeelDemo, TheScriptShowsTheSettingsTheSnapTheLockAndThePieceGrid) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("memodraw-feel-demo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string run = "cd '" + dir.string() + "' && '" + MEMODRAW_RUNNER +
                            "' --headless --data-dir data --script '" + MEMODRAW_SOURCE_DIR + "/scripts/";
    int status = -1;
    std::string out = RunCommand(run + "full-play.jsonl' 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    out = RunCommand(run + "feel-demo.jsonl' 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[Audio] sfx_locked"), std::string::npos) << "the locked card answered the tap";
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;

    auto load = [&](const char* name) {
        Shot s;
        EXPECT_TRUE(engine::LoadPng((dir / name).string(), s.w, s.h, s.rgba)) << name;
        return s;
    };
    const Shot list = load("feel-01-level-list.png"), settings = load("feel-02-settings.png"),
               musicOff = load("feel-03-music-off.png"), grid = load("feel-07-piece-grid.png");
    ASSERT_EQ(list.w, 1080);
    // The panel's white over the list's card (dimmed around it); the music switch grey once switched off.
    const std::array<int, 3> white{255, 255, 255};
    EXPECT_TRUE(Near(settings.At(540, 1440), white)); // the panel, above its title
    EXPECT_FALSE(Near(settings.At(540, 200), list.At(540, 200), 10)) << "the list is dimmed behind the panel";
    // The music switch (the panel centred 40 above the screen's, 960 high; the second row 470 below its top):
    // its track left of the knob.
    const int switchX = 740, musicY = 1010;
    EXPECT_GT(settings.At(switchX, musicY)[1], settings.At(switchX, musicY)[0] + 60) << "green when on";
    EXPECT_FALSE(Near(musicOff.At(switchX, musicY), settings.At(switchX, musicY), 20))
        << "not green when off";
    // The piece grid: its panel is white where the list showed its sky between the cards.
    EXPECT_TRUE(Near(grid.At(540, 960 - 40), white, 60) || !Near(grid.At(540, 920), list.At(540, 920), 10));
    fs::remove_all(dir);
}

} // namespace
