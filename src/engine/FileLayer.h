#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RegularFile.h"

namespace engine {

// Every file operation of the persistent store goes through this layer, so that tests can make any single
// step of a save fail and check that what is left on disk is still whole.
class FileLayer {
  public:
    using ReadStatus = FileRead;

    // Far above any real store (100,000 keys take about 4 MB), low enough that a huge or endless file is
    // refused before it is read.
    static constexpr size_t c_MaxReadBytes = size_t(64) << 20;

    virtual ~FileLayer() = default;

    // Creates or truncates a file for writing; returns a handle >= 0, or -1.
    virtual int OpenWrite(const std::filesystem::path& path) = 0;
    // Opens a file for appending, creating it when missing; returns a handle >= 0, or -1.
    virtual int OpenAppend(const std::filesystem::path& path) = 0;
    // Writes all of data; false when any of it could not be written.
    virtual bool Write(int handle, std::string_view data) = 0;
    // Pushes the file's data to the disk (fsync).
    virtual bool Flush(int handle) = 0;
    virtual bool CloseFile(int handle) = 0;
    // Atomically replaces `to` with `from`.
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Makes the renames inside a folder durable (fsync of the folder).
    virtual bool SyncDir(const std::filesystem::path& dir) = 0;
    // Reads a whole regular file of at most maxBytes. Anything else (a FIFO, a device, a folder, a larger
    // file) fails without being read, so that a hostile file cannot hang or exhaust the game.
    virtual ReadStatus Read(const std::filesystem::path& path, std::string& data,
                            size_t maxBytes = c_MaxReadBytes) = 0;
    virtual bool Remove(const std::filesystem::path& path) = 0;
    virtual bool Exists(const std::filesystem::path& path) = 0;
    virtual bool MakeDirs(const std::filesystem::path& dir) = 0;
    // The names of the entries of a folder (no "." or ".."); empty when it cannot be read.
    virtual std::vector<std::string> List(const std::filesystem::path& dir) = 0;

    // Why the calling thread's last failed operation failed, for the log. Kept per thread, so that the
    // store's writer thread and the main thread can share one layer.
    static const std::string& LastError();

  protected:
    static void SetLastError(std::string why);
};

// The real thing: POSIX calls on the local file system.
class PosixFileLayer : public FileLayer {
  public:
    int OpenWrite(const std::filesystem::path& path) override;
    int OpenAppend(const std::filesystem::path& path) override;
    bool Write(int handle, std::string_view data) override;
    bool Flush(int handle) override;
    bool CloseFile(int handle) override;
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool SyncDir(const std::filesystem::path& dir) override;
    ReadStatus Read(const std::filesystem::path& path, std::string& data, size_t maxBytes) override;
    bool Remove(const std::filesystem::path& path) override;
    bool Exists(const std::filesystem::path& path) override;
    bool MakeDirs(const std::filesystem::path& dir) override;
    std::vector<std::string> List(const std::filesystem::path& dir) override;

  private:
    bool Fail();
};

// For tests: passes everything to an inner layer, except that the Nth call of one chosen operation fails
// once. A failing write first writes half of its data, the way a full disk or a crash tears a file.
// Safe to share between the main thread and the store's writer thread.
class FaultyFileLayer : public FileLayer {
  public:
    enum class Op { Write, Flush, Rename, SyncDir };

    explicit FaultyFileLayer(std::shared_ptr<FileLayer> inner = std::make_shared<PosixFileLayer>());

    // The nth call (1-based, counted from now) of op fails; n <= 0 disarms.
    void FailNth(Op op, int n);
    // True once the armed fault has fired.
    bool Fired() const;

    int OpenWrite(const std::filesystem::path& path) override;
    int OpenAppend(const std::filesystem::path& path) override;
    bool Write(int handle, std::string_view data) override;
    bool Flush(int handle) override;
    bool CloseFile(int handle) override;
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool SyncDir(const std::filesystem::path& dir) override;
    ReadStatus Read(const std::filesystem::path& path, std::string& data, size_t maxBytes) override;
    bool Remove(const std::filesystem::path& path) override;
    bool Exists(const std::filesystem::path& path) override;
    bool MakeDirs(const std::filesystem::path& dir) override;
    std::vector<std::string> List(const std::filesystem::path& dir) override;

  private:
    bool ShouldFail(Op op);

    std::shared_ptr<FileLayer> m_Inner;
    mutable std::mutex m_Mutex;
    Op m_Op = Op::Write;
    int m_Countdown = 0;
    bool m_Fired = false;
};

} // namespace engine
