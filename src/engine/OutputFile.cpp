/*
 * Writes a block of bytes to a named file and counts it as written only when fwrite, fflush and
 * fclose have all succeeded.
 */
#include "engine/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine {

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error) {
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    errno = 0;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    // Saved before fclose, which may overwrite errno; fclose's own error is used only when the
    // steps before it went well.
    int writeErrno = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        writeErrno = errno;
    }
    if (ok) return true;
    error = writeErrno ? std::strerror(writeErrno) : "write failed";
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    return false;
}

} // namespace engine
