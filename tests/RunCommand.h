#pragma once
// Runs a shell command for the tests that drive the runner: its output (stdout, plus stderr when the
// command redirects it) and its wait status.
#include <cstdio>
#include <string>

inline std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    status = -1;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    status = ::pclose(pipe);
    return out;
}
