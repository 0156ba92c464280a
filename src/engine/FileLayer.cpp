#include "engine/FileLayer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

bool PosixFileLayer::Fail() {
    m_LastError = std::strerror(errno);
    return false;
}

int PosixFileLayer::OpenWrite(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail();
    return fd;
}

bool PosixFileLayer::Write(int handle, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(handle, data.data(), data.size());
        if (n < 0) {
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
            ok = Fail();
            break;
        }
    }
    ::close(fd);
    return ok;
}

FileLayer::ReadStatus PosixFileLayer::Read(const std::filesystem::path& path, std::string& data) {
    data.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadStatus::Missing;
        Fail();
        return ReadStatus::Failed;
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail();
            ::close(fd);
            data.clear();
            return ReadStatus::Failed;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

bool PosixFileLayer::Remove(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Fail();
    return true;
}

bool PosixFileLayer::Exists(const std::filesystem::path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool PosixFileLayer::MakeDirs(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        m_LastError = ec.message();
        return false;
    }
    return true;
}

FaultyFileLayer::FaultyFileLayer(std::shared_ptr<FileLayer> inner) : m_Inner(std::move(inner)) {}

void FaultyFileLayer::FailNth(Op op, int n) {
    m_Op = op;
    m_Countdown = n > 0 ? n : 0;
    m_Fired = false;
}

bool FaultyFileLayer::ShouldFail(Op op) {
    if (m_Countdown == 0 || op != m_Op) return false;
    if (--m_Countdown > 0) return false;
    m_Fired = true;
    m_LastError = "injected fault";
    return true;
}

bool FaultyFileLayer::Pass(bool ok) {
    if (!ok) m_LastError = m_Inner->LastError();
    return ok;
}

int FaultyFileLayer::OpenWrite(const std::filesystem::path& path) {
    int handle = m_Inner->OpenWrite(path);
    Pass(handle >= 0);
    return handle;
}

bool FaultyFileLayer::Write(int handle, std::string_view data) {
    if (ShouldFail(Op::Write)) {
        m_Inner->Write(handle, data.substr(0, data.size() / 2));
        return false;
    }
    return Pass(m_Inner->Write(handle, data));
}

bool FaultyFileLayer::Flush(int handle) {
    if (ShouldFail(Op::Flush)) return false;
    return Pass(m_Inner->Flush(handle));
}

bool FaultyFileLayer::CloseFile(int handle) {
    return Pass(m_Inner->CloseFile(handle));
}

bool FaultyFileLayer::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (ShouldFail(Op::Rename)) return false;
    return Pass(m_Inner->Rename(from, to));
}

bool FaultyFileLayer::SyncDir(const std::filesystem::path& dir) {
    if (ShouldFail(Op::SyncDir)) return false;
    return Pass(m_Inner->SyncDir(dir));
}

FileLayer::ReadStatus FaultyFileLayer::Read(const std::filesystem::path& path, std::string& data) {
    ReadStatus status = m_Inner->Read(path, data);
    Pass(status != ReadStatus::Failed);
    return status;
}

bool FaultyFileLayer::Remove(const std::filesystem::path& path) {
    return Pass(m_Inner->Remove(path));
}

bool FaultyFileLayer::Exists(const std::filesystem::path& path) {
    return m_Inner->Exists(path);
}

bool FaultyFileLayer::MakeDirs(const std::filesystem::path& dir) {
    return Pass(m_Inner->MakeDirs(dir));
}

} // namespace engine
