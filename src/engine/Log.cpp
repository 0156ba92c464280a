/*
 * Sends each log line to one replaceable sink, which starts as DefaultSink. LogCapture puts itself
 * in as the sink while it lives and keeps the lines in memory instead of passing them on.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine {

namespace {
void DefaultSink(bool isError, const std::string& line) {
    if (isError) std::fputs("ERROR: ", stdout);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
Log::Sink& CurrentSink() {
    // Built on first use, so logging works even from another file's static initialisers.
    static Log::Sink sink = DefaultSink;
    return sink;
}
bool s_Development = false;
} // namespace

void Log::Info(const std::string& line) {
    CurrentSink()(false, line);
}
void Log::Error(const std::string& line) {
    CurrentSink()(true, line);
}
void Log::SetSink(Sink sink) {
    // An empty function falls back to the default, since calling an empty std::function throws.
    CurrentSink() = sink ? std::move(sink) : Sink(DefaultSink);
}
void Log::ResetSink() {
    CurrentSink() = DefaultSink;
}
bool Log::IsDevelopmentBuild() {
    return s_Development;
}
void Log::SetDevelopmentBuild(bool dev) {
    s_Development = dev;
}

// The old sink is saved before it is replaced. Nested captures must end in reverse order, or a
// sink pointing at a dead capture is put back.
LogCapture::LogCapture() : m_Previous(CurrentSink()) {
    Log::SetSink([this](bool isError, const std::string& line) { m_Lines.push_back({isError, line}); });
}
LogCapture::~LogCapture() {
    CurrentSink() = m_Previous;
}

std::vector<std::string> LogCapture::Infos() const {
    std::vector<std::string> out;
    for (auto& l : m_Lines)
        if (!l.isError) out.push_back(l.text);
    return out;
}
std::vector<std::string> LogCapture::Errors() const {
    std::vector<std::string> out;
    for (auto& l : m_Lines)
        if (l.isError) out.push_back(l.text);
    return out;
}
bool LogCapture::Contains(const std::string& text) const {
    for (auto& l : m_Lines)
        if (l.text == text) return true;
    return false;
}

} // namespace engine
