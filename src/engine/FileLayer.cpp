/*
 * Carries out the store's file operations as POSIX calls and reports failure through return
 * values, with the reason left in a string that each thread has to itself. A second layer wraps
 * another one and hands calls on, but first asks a mutex-guarded countdown whether a write, flush,
 * rename or folder sync should fail instead. Handles are plain file descriptors, so whoever opens
 * one must close it through the same layer.
 */
#include "engine/FileLayer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/RegularFile.h"

namespace engine {

namespace {
// A function-local thread_local gives each thread its own string, created on first use, so no lock
// is needed.
std::string& ThreadLastError() {
    thread_local std::string why;
    return why;
}
} // namespace

// The reference follows this thread's later failures, and success does not clear it: read it only
// right after a failed call, and copy it to keep it.
const std::string& FileLayer::LastError() {
    return ThreadLastError();
}

void FileLayer::SetLastError(std::string why) {
    ThreadLastError() = std::move(why);
}

// Must run straight after the failing call, since another library call may overwrite errno.
// Returning false lets callers report and leave in one statement.
bool PosixFileLayer::Fail() {
    SetLastError(std::strerror(errno));
    return false;
}

int PosixFileLayer::OpenWrite(const std::filesystem::path& path) {
    // Truncation happens at open, so the old contents are gone even if no write follows.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail();
    return fd;
}

int PosixFileLayer::OpenAppend(const std::filesystem::path& path) {
    // With O_APPEND the system moves to the current end of the file before each write.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) Fail();
    return fd;
}

// One write call may take only part of the data: of 10 bytes it may accept 4, and the loop then
// offers the remaining 6. After a failure the part already accepted stays in the file. Empty data
// succeeds without a call.
bool PosixFileLayer::Write(int handle, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(handle, data.data(), data.size());
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // offered again.
            if (errno == EINTR) continue;
            return Fail();
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool PosixFileLayer::Flush(int handle) {
    while (::fsync(handle) != 0) {
        if (errno != EINTR) return Fail();
    }
    return true;
}

bool PosixFileLayer::CloseFile(int handle) {
    // Retrying close after EINTR could close a descriptor reused by someone else, so it is called once.
    if (::close(handle) != 0 && errno != EINTR) return Fail();
    return true;
}

bool PosixFileLayer::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return Fail();
    return true;
}

bool PosixFileLayer::SyncDir(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail();
    bool ok = true;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            // The reason is recorded before the descriptor is closed, because close may change
            // errno.
            ok = Fail();
            break;
        }
    }
    ::close(fd);
    return ok;
}

FileLayer::ReadStatus PosixFileLayer::Read(const std::filesystem::path& path, std::string& data,
                                           size_t maxBytes) {
    std::string why;
    const FileRead read = ReadRegularFile(path, data, maxBytes, why);
    // Only Failed carries a reason; other results leave the thread's previous error text as it
    // was.
    if (read == FileRead::Failed) SetLastError(std::move(why));
    return read;
}

bool PosixFileLayer::Remove(const std::filesystem::path& path) {
    // A file that is already absent counts as removed, so repeating a removal is harmless.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Fail();
    return true;
}

bool PosixFileLayer::Exists(const std::filesystem::path& path) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still exists here. An error of any
    // kind reads as absent.
    return ::lstat(path.c_str(), &st) == 0;
}

bool PosixFileLayer::MakeDirs(const std::filesystem::path& dir) {
    std::error_code ec;
    // The error_code overload reports failure without throwing, and a folder that already exists
    // is no error.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        SetLastError(ec.message());
        return false;
    }
    return true;
}

std::vector<std::string> PosixFileLayer::List(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        Fail();
        return names;
    }
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name = entry->d_name;
        // The name is copied into a string because readdir may reuse its entry on the next call.
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(d);
    return names;
}

FaultyFileLayer::FaultyFileLayer(std::shared_ptr<FileLayer> inner) : m_Inner(std::move(inner)) {}

// Arming replaces any earlier plan and clears the fired flag. With n = 2 the next call of op
// passes and the one after it fails.
void FaultyFileLayer::FailNth(Op op, int n) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Op = op;
    m_Countdown = n > 0 ? n : 0;
    m_Fired = false;
}

bool FaultyFileLayer::Fired() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Fired;
}

// Counts down only on calls of the armed operation. The call that brings the count to 0 fails, and
// a count of 0 also means disarmed, so the fault fires once. The lock covers the decision only,
// not the file operation that follows.
bool FaultyFileLayer::ShouldFail(Op op) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Countdown == 0 || op != m_Op) return false;
    if (--m_Countdown > 0) return false;
    m_Fired = true;
    SetLastError("injected fault");
    return true;
}

int FaultyFileLayer::OpenWrite(const std::filesystem::path& path) {
    return m_Inner->OpenWrite(path);
}

int FaultyFileLayer::OpenAppend(const std::filesystem::path& path) {
    return m_Inner->OpenAppend(path);
}

bool FaultyFileLayer::Write(int handle, std::string_view data) {
    if (ShouldFail(Op::Write)) {
        // Half is rounded down, so 7 bytes leave 3 in the file. The inner result is ignored
        // because this call reports failure either way.
        m_Inner->Write(handle, data.substr(0, data.size() / 2));
        // Set again, since the inner write may have failed and replaced the text.
        SetLastError("injected fault");
        return false;
    }
    return m_Inner->Write(handle, data);
}

bool FaultyFileLayer::Flush(int handle) {
    if (ShouldFail(Op::Flush)) return false;
    return m_Inner->Flush(handle);
}

bool FaultyFileLayer::CloseFile(int handle) {
    return m_Inner->CloseFile(handle);
}

bool FaultyFileLayer::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (ShouldFail(Op::Rename)) return false;
    return m_Inner->Rename(from, to);
}

bool FaultyFileLayer::SyncDir(const std::filesystem::path& dir) {
    if (ShouldFail(Op::SyncDir)) return false;
    return m_Inner->SyncDir(dir);
}

FileLayer::ReadStatus FaultyFileLayer::Read(const std::filesystem::path& path, std::string& data,
                                            size_t maxBytes) {
    return m_Inner->Read(path, data, maxBytes);
}

bool FaultyFileLayer::Remove(const std::filesystem::path& path) {
    return m_Inner->Remove(path);
}

bool FaultyFileLayer::Exists(const std::filesystem::path& path) {
    return m_Inner->Exists(path);
}

bool FaultyFileLayer::MakeDirs(const std::filesystem::path& dir) {
    return m_Inner->MakeDirs(dir);
}

std::vector<std::string> FaultyFileLayer::List(const std::filesystem::path& dir) {
    return m_Inner->List(dir);
}

} // namespace engine
