#include "game/utils/ServicesTestWorld.h"

using servicestest::ServicesWorld;

namespace {

class ServicesLocalAnalytics : public ServicesWorld {};

TEST_F(ServicesLocalAnalytics, WritesOneJsonObjectALineAndAppends) {
    {
        services::LocalAnalyticsSdk sdk;
        sdk.Initialize();
        sdk.NewProgressionEvent(services::ProgressionStatus::Start, "Level001");
        sdk.NewProgressionEvent(services::ProgressionStatus::Complete, "Level001", 2);
        sdk.NewProgressionEvent(services::ProgressionStatus::Fail, "Level002");
        sdk.NewDesignEvent("LevelStarted:Level001");
    }
    // A later run adds to the same file.
    services::LocalAnalyticsSdk().NewDesignEvent(R"(odd "text" \ here)");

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
    EXPECT_EQ(fs::file_size(older), services::LocalAnalyticsSdk::c_MaxFileBytes);
    EXPECT_EQ(AnalyticsLines(), (std::vector<std::string>{R"({"kind": "design", "event": "again"})"}));
}

TEST_F(ServicesLocalAnalytics, EmptyFolderWritesNothing) {
    services::LocalAnalyticsSdk::SetDataDir({});
    EXPECT_TRUE(services::LocalAnalyticsSdk::FilePath().empty());
    services::LocalAnalyticsSdk().Initialize();
    EXPECT_FALSE(std::filesystem::exists(m_Dir));
}

TEST_F(ServicesLocalAnalytics, UnwritableFolderDropsEventsWithOneErrorLine) {
    std::filesystem::create_directories(m_Dir);
    const auto blocked = m_Dir / "not-a-folder";
    std::ofstream(blocked) << "a file where the folder should be";
    services::LocalAnalyticsSdk::SetDataDir(blocked);

    engine::LogCapture log;
    services::LocalAnalyticsSdk sdk;
    sdk.Initialize();
    sdk.NewDesignEvent("LevelStarted:Level001");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("[Analytics] cannot write"), std::string::npos);
}

} // namespace
