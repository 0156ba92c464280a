#pragma once
// The debug log: one text line per call, at two levels. Every line of the game and the engine goes
// through here, so the runner, the tests and the desktop window all see the same output.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Log {
  public:
    using Sink = std::function<void(bool isError, const std::string& line)>;

    static void Info(const std::string& line);
    static void Error(const std::string& line);

    // The default sink writes information lines as they are and error lines with "ERROR: " to stdout.
    static void SetSink(Sink sink);
    static void ResetSink();

    // A development build turns on test ads and diagnostics (set by the runner's --dev option).
    static bool IsDevelopmentBuild();
    static void SetDevelopmentBuild(bool dev);
};

// Collects log lines while alive (for tests); restores the previous sink when it goes.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        bool isError;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return m_Lines; }
    std::vector<std::string> Infos() const;
    std::vector<std::string> Errors() const;
    bool Contains(const std::string& text) const;
    void Clear() { m_Lines.clear(); }

  private:
    std::vector<Line> m_Lines;
    Log::Sink m_Previous;
};

} // namespace engine
