// A script's {"dump": FILE} in the real runner: the menu as a player first sees it, found by name, with
// rectangles a tap can use.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "RunCommand.h"

namespace {

TEST(SceneDumpRunner, AScriptDumpsTheMenuWithWhatATapNeeds) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("memodraw-dump-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The dump before and after closing the first-launch overlay: the close button's rectangle is tapped.
    std::ofstream(dir / "dump.jsonl") << "{\"wait\": 1.2}\n{\"dump\": \"before.json\"}\n"
                                      << "{\"tap\": \"MenuTutorialCloseButton\"}\n{\"wait\": 0.5}\n"
                                      << "{\"dump\": \"after.json\"}\n";
    int status = -1;
    const std::string out = RunCommand("cd '" + dir.string() + "' && '" + MEMODRAW_RUNNER +
                                           "' --headless --seed 1 --script dump.jsonl --data-dir data 2>&1",
                                       status);
    ASSERT_EQ(status, 0) << out;

    auto load = [&](const char* name) {
        std::map<std::string, nlohmann::json> byPath;
        std::ifstream in(dir / name);
        const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
        EXPECT_TRUE(dump.is_array()) << name;
        for (const auto& o : dump.is_array() ? dump : nlohmann::json::array())
            byPath[o["path"].get<std::string>()] = o;
        return byPath;
    };
    auto before = load("before.json");
    auto after = load("after.json");
    const std::string overlay = "MenuCanvas/MenuTutorial";
    const std::string close = overlay + "/Panel/MenuTutorialCloseButton";
    ASSERT_TRUE(before.count(close)) << "no " << close;
    EXPECT_EQ(before[overlay]["activeInHierarchy"], true);
    EXPECT_EQ(before[close]["interactable"], true);
    const auto rect = before[close]["rect"];
    EXPECT_GT(rect[2].get<double>(), 0);
    EXPECT_GE(rect[0].get<double>(), 0);
    EXPECT_LE(rect[0].get<double>() + rect[2].get<double>(), 1080);
    EXPECT_LE(rect[1].get<double>() + rect[3].get<double>(), 1920);
    // The tap closed the overlay: still listed, no longer shown.
    ASSERT_TRUE(after.count(overlay));
    EXPECT_EQ(after[overlay]["activeInHierarchy"], false);
    EXPECT_EQ(after["MenuCanvas/MainMenu/PlayButton"]["activeInHierarchy"], true);
    fs::remove_all(dir);
}

// On a tall phone with a notch and a home indicator, the controls at the edges move in by the insets while
// backgrounds fill the screen and the picture stays centred.
TEST(SceneDumpRunner, SafeAreaInsetsMoveOnlyTheEdgeControls) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("memodraw-safe-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "dump.jsonl") << "{\"wait\": 1.2}\n{\"dump\": \"dump.json\"}\n";
    auto dump = [&](const std::string& scene, const std::string& insets) {
        const fs::path run = dir / (scene + insets);
        fs::create_directories(run);
        int status = -1;
        const std::string out =
            RunCommand("cd '" + run.string() + "' && '" + MEMODRAW_RUNNER +
                           "' --headless --seed 1 --screen 1080x2340 --safe-area " + insets + " " + scene +
                           " --script ../dump.jsonl --data-dir data 2>&1",
                       status);
        EXPECT_EQ(status, 0) << out;
        std::map<std::string, nlohmann::json> rects;
        std::ifstream in(run / "dump.json");
        const nlohmann::json all = nlohmann::json::parse(in, nullptr, false);
        for (const auto& o : all.is_array() ? all : nlohmann::json::array())
            rects[o["path"].get<std::string>()] = o["rect"];
        return rects;
    };
    struct Case {
        const char* path;
        double dy; // how far it moves up with a 140 px top and a 100 px bottom inset
    } cases[] = {
        {"MenuCanvas/Background", 0},
        {"MenuCanvas/MainMenu/SettingsButton", -140},
        {"MenuCanvas/MainMenu/Title", -140},
        {"MenuCanvas/MainMenu/PictureFrame", 0},
        {"MenuCanvas/MainMenu/PlayButton", 100},
        {"MenuCanvas/LevelSelectMenu/Hint", 100},
        {"AdsStandIn/AdBanner", 100},
        {"GameCanvas/Background", 0},
        {"GameCanvas/Picture", 0},
        {"GameCanvas/HUD/HomeButton", -140},
        {"GameCanvas/HUD/FirstExplanation", 100},
        {"GameCanvas/HUD/Drawing/CompletionButtonBlue", 100},
        {"GameCanvas/EndScreen/EndStar_0", -140},
        {"GameCanvas/EndScreen/ButtonsRoot", 100},
    };
    const std::string game = "--scene 1 --level 1";
    auto menuPlain = dump("", "0,0"), menuSafe = dump("", "140,100");
    auto gamePlain = dump(game, "0,0"), gameSafe = dump(game, "140,100");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const bool inGame = std::string(c.path).rfind("GameCanvas", 0) == 0;
        auto& plain = inGame ? gamePlain : menuPlain;
        auto& safe = inGame ? gameSafe : menuSafe;
        ASSERT_TRUE(plain.count(c.path) && safe.count(c.path));
        EXPECT_DOUBLE_EQ(safe[c.path][1].get<double>() - plain[c.path][1].get<double>(), c.dy);
        EXPECT_EQ(safe[c.path][3], plain[c.path][3]); // the same height
    }
    EXPECT_EQ(gameSafe["GameCanvas/Background"][3].get<double>(), 2340);
    fs::remove_all(dir);
}

} // namespace
