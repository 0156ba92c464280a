#pragma once
// Stand-in for the analytics service: appends every call as one JSON object a line to "analytics.jsonl" in
// the data folder, so that a run's reports can be read back by people, scripts and tests:
//   {"kind": "initialize"}
//   {"kind": "progression", "status": "Start", "progression": "Level001"}
//   {"kind": "progression", "status": "Complete", "progression": "Level001", "score": 2}
//   {"kind": "design", "event": "LevelStarted:Level001"}
// It needs no keys. A line that cannot be written is dropped, with one error line per folder in the log.
// The file does not grow without end: once it holds 1 MiB it becomes "analytics.jsonl.1" (replacing the
// one before) and a new file begins, so the two take at most about 2 MiB.
#include <cstdint>
#include <filesystem>
#include <string>

#include "services/analytics/AnalyticsSdk.h"

namespace services {

class LocalAnalyticsSdk : public AnalyticsSdk {
  public:
    static constexpr const char* c_FileName = "analytics.jsonl";
    static constexpr const char* c_OlderFileName = "analytics.jsonl.1";
    static constexpr std::uintmax_t c_MaxFileBytes = 1 << 20;

    void Initialize() override;
    void NewProgressionEvent(ProgressionStatus status, const std::string& progression) override;
    void NewProgressionEvent(ProgressionStatus status, const std::string& progression, int score) override;
    void NewDesignEvent(const std::string& eventText) override;

    // The folder the file goes to, set by the runner. Unset or empty writes nothing (runs that must leave
    // no file behind).
    static void SetDataDir(const std::filesystem::path& dir);
    static std::filesystem::path DataDir();
    // The file the events go to; empty when writing is off.
    static std::filesystem::path FilePath();

  private:
    static void Append(const std::string& line);
};

} // namespace services
