// The shipped scripts played with a render in every frame: each frame drawn through the damage path must be
// byte for byte the frame a full redraw gives (the runner's --check-damage compares them and names the first
// frames that differ, their scene and where).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "RunCommand.h"

namespace {

// Sanitizer builds render several times slower: they compare every other frame.
#if defined(__SANITIZE_ADDRESS__)
constexpr int c_CheckEvery = 2;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int c_CheckEvery = 2;
#else
constexpr int c_CheckEvery = 1;
#endif
#else
constexpr int c_CheckEvery = 1;
#endif

class DamageParity : public ::testing::Test {
  protected:
    void SetUp() override {
        m_Dir = std::filesystem::temp_directory_path() /
                ("memodraw-damage-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_Dir); }

    // Plays the script with the check; the run must end well and no frame may differ.
    void Play(const std::string& script, const std::string& options) {
        const std::string command = "cd '" + m_Dir.string() + "' && '" + MEMODRAW_RUNNER + "' --headless " +
                                    options + " --check-damage " + std::to_string(c_CheckEvery) +
                                    " --script '" + MEMODRAW_SOURCE_DIR + "/scripts/" + script +
                                    "' --data-dir '" + (m_Dir / "data").string() + "' 2>&1";
        int status = -1;
        const std::string out = RunCommand(command, status);
        EXPECT_EQ(out.find("damage check"), std::string::npos) << script << "\n" << out;
        EXPECT_EQ(status, 0) << script << "\n" << out;
    }

    std::filesystem::path m_Dir;
};

TEST_F(DamageParity, FullPlayThenTheAdsDemoMatchAFullRedrawAtEveryFrame) {
    Play("full-play.jsonl", "");
    // The ads demo needs the onboarding finished: it runs on the full play's data folder.
    Play("ads-demo.jsonl", "--scene 1 --level 3 --clock 2026-01-01T12:00:00");
}

TEST_F(DamageParity, RoundDemoMatchesAFullRedrawAtEveryFrame) {
    Play("round-demo.jsonl", "--scene 1 --level 1 --seed 1");
}

} // namespace
