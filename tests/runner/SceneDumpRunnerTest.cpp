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

} // namespace
