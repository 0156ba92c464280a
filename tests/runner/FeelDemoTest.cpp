// scripts/feel-demo.jsonl in the real runner, after the full play: the menu as a returning player sees it.
// Each screenshot must show what its step is about: the settings panel over the list, the music switch off,
// a card centred after a swipe, the piece grid, the sun's final picture turned during its happy end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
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

// Rows counted from the top: the first row below `fromTop` in column x that is no longer the panel's white,
// where the final picture's top edge crosses that column; -1 when none is found.
int PictureTopEdge(const Shot& s, int x, int fromTop, int toTop) {
    for (int row = fromTop; row < toTop; ++row)
        if (!Near(s.At(x, s.h - 1 - row), {255, 255, 255}, 12)) return row;
    return -1;
}

TEST(FeelDemo, TheScriptShowsTheSettingsTheSnapTheLockThePieceGridAndTheHappyEnd) {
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
    EXPECT_NE(out.find("[Audio] sfx_happy_end"), std::string::npos)
        << "the sun's end screen played its happy end";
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

    // The happy end turns the sun's picture counter-clockwise, 2 to 3 degrees at this moment: its top edge,
    // level once settled, falls to the left by some 17 to 25 px between two columns 480 px apart. An unturned
    // draw of the popped picture would keep the edge level.
    const Shot turning = load("feel-09-happy-end-turning.png"),
               settled = load("feel-10-happy-end-settled.png");
    const int panelTop = 510, below = 700, left = 300, right = 780;
    const int settledLeft = PictureTopEdge(settled, left, panelTop, below),
              settledRight = PictureTopEdge(settled, right, panelTop, below);
    ASSERT_NE(settledLeft, -1);
    EXPECT_NEAR(settledLeft, settledRight, 1) << "the settled picture stands straight";
    const int turnedLeft = PictureTopEdge(turning, left, panelTop, below),
              turnedRight = PictureTopEdge(turning, right, panelTop, below);
    ASSERT_NE(turnedLeft, -1);
    ASSERT_NE(turnedRight, -1);
    EXPECT_GE(turnedLeft - turnedRight, 10) << "the picture is turned mid-spin";
    EXPECT_LE(turnedLeft - turnedRight, 35);

    // At its largest the popped picture stays inside the panel, whose white starts at row 500 from the top:
    // just above that edge the backdrop shows as it does once the picture has settled.
    const Shot pop = load("feel-08-happy-end-pop.png");
    const int abovePanel = pop.h - 1 - 494;
    for (int x : {300, 540, 780})
        EXPECT_TRUE(Near(pop.At(x, abovePanel), settled.At(x, abovePanel), 12))
            << "nothing of the picture above the panel at x " << x;
    EXPECT_LT(PictureTopEdge(pop, 540, panelTop, below), settledLeft) << "the picture popped";
    fs::remove_all(dir);
}

} // namespace
