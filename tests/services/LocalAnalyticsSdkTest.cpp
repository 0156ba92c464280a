/*
 * Sends events through the local analytics SDK and judges it by what ends up on disk: the lines
 * read back, the size of the files and the errors logged. The data folder is set by a static call
 * rather than per instance, so a second instance carries on in the file an earlier one wrote. The
 * tests cover the line format, the change to a new file once the current one is full, and two ways
 * of writing nothing: no folder given, or a folder that cannot be used.
 */
#include "game/utils/ServicesTestWorld.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

using servicestest::ServicesWorld;

namespace {

class ServicesLocalAnalytics : public ServicesWorld {};

TEST_F(ServicesLocalAnalytics, WritesOneJsonObjectALineAndAppends) {
    {
        // The scope ends this instance before the next one is made, so the append further down
        // cannot come from state kept in one object.
        services::LocalAnalyticsSdk sdk;
        sdk.Initialize();
        sdk.NewProgressionEvent(services::ProgressionStatus::Start, "Level001");
        // The third argument becomes the "score" field. The calls without it produce a line with
        // no such field, not one with a zero.
        sdk.NewProgressionEvent(services::ProgressionStatus::Complete, "Level001", 2);
        sdk.NewProgressionEvent(services::ProgressionStatus::Fail, "Level002");
        sdk.NewDesignEvent("LevelStarted:Level001");
    }
    // A later run adds to the same file.
    services::LocalAnalyticsSdk().NewDesignEvent(R"(odd "text" \ here)");

    // Compared as exact text, so the key order and the spaces after the colons are part of the
    // format. In the last line each quote and the backslash gain one backslash. That instance
    // never called Initialize, so there is no second "initialize" line.
    const std::vector<std::string> expected = {
        R"({"kind": "initialize"})",
        R"({"kind": "progression", "status": "Start", "progression": "Level001"})",
        R"({"kind": "progression", "status": "Complete", "progression": "Level001", "score": 2})",
        R"({"kind": "progression", "status": "Fail", "progression": "Level002"})",
        R"({"kind": "design", "event": "LevelStarted:Level001"})",
        R"({"kind": "design", "event": "odd \"text\" \\ here"})",
    };
    const auto lines = AnalyticsLines();
    EXPECT_EQ(lines, expected);
    for (const auto& line : lines)
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
}

TEST_F(ServicesLocalAnalytics, AFullFileBecomesTheOlderOneAndANewOneBegins) {
    namespace fs = std::filesystem;
    const fs::path file = services::LocalAnalyticsSdk::FilePath();
    const fs::path older = file.parent_path() / services::LocalAnalyticsSdk::c_OlderFileName;
    services::LocalAnalyticsSdk sdk;
    sdk.NewDesignEvent("first");
    // The size is checked before an event is written: at one byte under the limit the next event
    // still goes into this file and takes it past the limit. Only the event after that finds it
    // full and moves it aside.
    fs::resize_file(file, services::LocalAnalyticsSdk::c_MaxFileBytes - 1); // one byte short of full
    sdk.NewDesignEvent("fills it");
    EXPECT_FALSE(fs::exists(older));
    const auto full = fs::file_size(file);
    sdk.NewDesignEvent("after");
    ASSERT_TRUE(fs::exists(older));
    EXPECT_EQ(fs::file_size(older), full);
    EXPECT_EQ(AnalyticsLines(), (std::vector<std::string>{R"({"kind": "design", "event": "after"})"}));

    // The next time round the older file is replaced: two files at most.
    fs::resize_file(file, services::LocalAnalyticsSdk::c_MaxFileBytes);
    sdk.NewDesignEvent("again");
    // The earlier older file was larger than the limit, by a line less one byte, so this exact
    // size shows that it was replaced. It also shows that a file of exactly the limit counts as
    // full.
    EXPECT_EQ(fs::file_size(older), services::LocalAnalyticsSdk::c_MaxFileBytes);
    EXPECT_EQ(AnalyticsLines(), (std::vector<std::string>{R"({"kind": "design", "event": "again"})"}));
}

TEST_F(ServicesLocalAnalytics, EmptyFolderWritesNothing) {
    services::LocalAnalyticsSdk::SetDataDir({});
    EXPECT_TRUE(services::LocalAnalyticsSdk::FilePath().empty());
    services::LocalAnalyticsSdk().Initialize();
    // The fixture's folder is absent until something creates it, so this also rules out a fallback
    // to it.
    EXPECT_FALSE(std::filesystem::exists(m_Dir));
}

// Events that cannot be written are dropped with one error line; a FIFO in the file's place does not make the
// game wait for a reader.
TEST_F(ServicesLocalAnalytics, AnUnwritablePlaceDropsEventsWithOneErrorLine) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path& dir)> block; // returns the data folder to use
        const char* why;
    };
    const Case cases[] = {
        {"a file where the folder should be",
         [](const fs::path& dir) {
             std::ofstream(dir / "not-a-folder") << "a file where the folder should be";
             return dir / "not-a-folder";
         },
         "Not a directory"},
        {"a FIFO where the file should be",
         [](const fs::path& dir) {
             // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns
             // a value.
             EXPECT_EQ(::mkfifo((dir / services::LocalAnalyticsSdk::c_FileName).c_str(), 0600), 0);
             return dir;
         },
         "not a regular file"},
        {"a folder where the file should be",
         [](const fs::path& dir) {
             fs::create_directories(dir / services::LocalAnalyticsSdk::c_FileName);
             return dir;
         },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The description doubles as a folder name, so it must be unique and valid in a path.
        const fs::path dir = m_Dir / c.what;
        fs::create_directories(dir);
        services::LocalAnalyticsSdk::SetDataDir(c.block(dir));

        // Begun after the obstacle is in place, so that it counts this case's errors alone. Two
        // events follow, yet one error is expected.
        engine::LogCapture log;
        services::LocalAnalyticsSdk sdk;
        sdk.Initialize();
        sdk.NewDesignEvent("LevelStarted:Level001");
        ASSERT_EQ(log.Errors().size(), 1u);
        const std::string line = log.Errors()[0];
        EXPECT_NE(line.find("[Analytics] cannot write"), std::string::npos) << line;
        EXPECT_NE(line.find(c.why), std::string::npos) << line;
    }
}

} // namespace
