/*
 * Turns each analytics call into one line of JSON text and hands it to Append, the single place
 * that touches the disk. The target folder is a process-wide setting shared by every instance, and
 * while it is empty nothing is written. Append creates the folder, rotates a full file and then
 * adds the line, in that order.
 */
#include "services/analytics/LocalAnalyticsSdk.h"

#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "engine/Log.h"
#include "engine/RegularFile.h"

namespace services {

namespace {
std::filesystem::path& DirSetting() {
    static std::filesystem::path dir;
    return dir;
}

// A JSON string literal with every character that needs it escaped; bytes that are not UTF-8 are replaced.
std::string Quoted(const std::string& text) {
    // The replace handler matters because the default one throws on invalid UTF-8, which would let
    // a badly encoded event name interrupt the caller.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
} // namespace

void LocalAnalyticsSdk::SetDataDir(const std::filesystem::path& dir) {
    DirSetting() = dir;
}

std::filesystem::path LocalAnalyticsSdk::DataDir() {
    return DirSetting();
}

std::filesystem::path LocalAnalyticsSdk::FilePath() {
    auto dir = DataDir();
    return dir.empty() ? std::filesystem::path() : dir / c_FileName;
}

void LocalAnalyticsSdk::Initialize() {
    Append(R"({"kind": "initialize"})");
}

void LocalAnalyticsSdk::NewProgressionEvent(ProgressionStatus status, const std::string& progression) {
    Append(R"({"kind": "progression", "status": )" + Quoted(ProgressionStatusName(status)) +
           R"(, "progression": )" + Quoted(progression) + "}");
}

void LocalAnalyticsSdk::NewProgressionEvent(ProgressionStatus status, const std::string& progression,
                                            int score) {
    // The score goes in unquoted, so readers get a JSON number rather than a string.
    Append(R"({"kind": "progression", "status": )" + Quoted(ProgressionStatusName(status)) +
           R"(, "progression": )" + Quoted(progression) + R"(, "score": )" + std::to_string(score) + "}");
}

void LocalAnalyticsSdk::NewDesignEvent(const std::string& eventText) {
    Append(R"({"kind": "design", "event": )" + Quoted(eventText) + "}");
}

void LocalAnalyticsSdk::Append(const std::string& line) {
    const auto dir = DataDir();
    // This must come before the folder is created, since an empty setting means that no file may
    // appear.
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const auto path = dir / c_FileName;
    // A missing file sets ec and skips the rotation. The size is checked before the append, so a
    // file of 1048575 bytes still takes one more line and ends slightly over the limit; the next
    // call renames it.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size >= c_MaxFileBytes)
        std::filesystem::rename(path, dir / c_OlderFileName, ec); // if that fails the file goes on growing
    std::string why;
    if (engine::AppendToRegularFile(path, line + '\n', why)) return;
    // One line per folder is enough to tell that the reports are being lost.
    static std::set<std::filesystem::path> reported;
    // insert reports true only the first time a folder is seen, so later failures there stay
    // quiet.
    if (reported.insert(dir).second)
        engine::Log::Error("[Analytics] cannot write " + (dir / c_FileName).string() + " (" + why +
                           "): events are dropped");
}

} // namespace services
