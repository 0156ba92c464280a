#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Every file operation of the persistent store goes through this layer, so that tests can make any single
// step of a save fail and check that what is left on disk is still whole.
class FileLayer {
  public:
    enum class ReadStatus { Ok, Missing, Failed };

    virtual ~FileLayer() = default;

    // Creates or truncates a file for writing; returns a handle >= 0, or -1.
    virtual int OpenWrite(const std::filesystem::path& path) = 0;
    // Writes all of data; false when any of it could not be written.
    virtual bool Write(int handle, std::string_view data) = 0;
    // Pushes the file's data to the disk (fsync).
    virtual bool Flush(int handle) = 0;
    virtual bool CloseFile(int handle) = 0;
    // Atomically replaces `to` with `from`.
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Makes the renames inside a folder durable (fsync of the folder).
    virtual bool SyncDir(const std::filesystem::path& dir) = 0;
    virtual ReadStatus Read(const std::filesystem::path& path, std::string& data) = 0;
    virtual bool Remove(const std::filesystem::path& path) = 0;
    virtual bool Exists(const std::filesystem::path& path) = 0;
    virtual bool MakeDirs(const std::filesystem::path& dir) = 0;

    // Why the last failed operation failed, for the log.
    const std::string& LastError() const { return m_LastError; }

  protected:
    std::string m_LastError;
};

// The real thing: POSIX calls on the local file system.
class PosixFileLayer : public FileLayer {
  public:
    int OpenWrite(const std::filesystem::path& path) override;
    bool Write(int handle, std::string_view data) override;
    bool Flush(int handle) override;
    bool CloseFile(int handle) override;
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool SyncDir(const std::filesystem::path& dir) override;
    ReadStatus Read(const std::filesystem::path& path, std::string& data) override;
    bool Remove(const std::filesystem::path& path) override;
    bool Exists(const std::filesystem::path& path) override;
    bool MakeDirs(const std::filesystem::path& dir) override;

  private:
    bool Fail();
};

// For tests: passes everything to an inner layer, except that the Nth call of one chosen operation fails
// once. A failing write first writes half of its data, the way a full disk or a crash tears a file.
class FaultyFileLayer : public FileLayer {
  public:
    enum class Op { Write, Flush, Rename, SyncDir };

    explicit FaultyFileLayer(std::shared_ptr<FileLayer> inner = std::make_shared<PosixFileLayer>());

    // The nth call (1-based, counted from now) of op fails; n <= 0 disarms.
    void FailNth(Op op, int n);
    // True once the armed fault has fired.
    bool Fired() const { return m_Fired; }

    int OpenWrite(const std::filesystem::path& path) override;
    bool Write(int handle, std::string_view data) override;
    bool Flush(int handle) override;
    bool CloseFile(int handle) override;
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool SyncDir(const std::filesystem::path& dir) override;
    ReadStatus Read(const std::filesystem::path& path, std::string& data) override;
    bool Remove(const std::filesystem::path& path) override;
    bool Exists(const std::filesystem::path& path) override;
    bool MakeDirs(const std::filesystem::path& dir) override;

  private:
    bool ShouldFail(Op op);
    bool Pass(bool ok);

    std::shared_ptr<FileLayer> m_Inner;
    Op m_Op = Op::Write;
    int m_Countdown = 0;
    bool m_Fired = false;
};

} // namespace engine
