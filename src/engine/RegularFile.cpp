#include "engine/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

FileRead ReadRegularFile(const std::filesystem::path& path, std::string& data, size_t maxBytes,
                         std::string& why) {
    data.clear();
    why.clear();
    // Non-blocking, so that opening a FIFO does not wait for a writer that never comes; the check is made on
    // what was opened, so the file cannot be swapped between a check and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return FileRead::Missing;
        why = std::strerror(errno);
        return FileRead::Failed;
    }
    auto refuse = [&](std::string reason) {
        ::close(fd);
        data.clear();
        why = std::move(reason);
        return FileRead::Failed;
    };
    struct stat st;
    if (::fstat(fd, &st) != 0) return refuse(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return refuse("not a regular file");
    const std::string tooLarge = "larger than the limit of " + std::to_string(maxBytes) + " bytes";
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return refuse(tooLarge);
    data.reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return refuse(std::strerror(errno));
        }
        // A file that grows while it is read is held to the same limit.
        if (data.size() + static_cast<size_t>(n) > maxBytes) return refuse(tooLarge);
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return FileRead::Ok;
}

bool AppendToRegularFile(const std::filesystem::path& path, std::string_view data, std::string& why) {
    why.clear();
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = errno == ENXIO ? "not a regular file" : std::strerror(errno); // ENXIO: a FIFO without a reader
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return false;
    }
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    if (::close(fd) != 0 && errno != EINTR) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace engine
