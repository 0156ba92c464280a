#pragma once

#include "engine/FileLayer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// A stored value keeps its type: an int key read as a float (or the other way round) reads as the default.
using StoreValue = std::variant<int, float>;
using StoreValues = std::map<std::string, StoreValue>;

// A place in a store's journal: a part and a byte offset in it. Everything before it is in the store file.
struct JournalPoint {
    uint64_t part = 0;
    uint64_t offset = 0;
    auto operator<=>(const JournalPoint&) const = default;
};

// Where the key set lives between launches. The store always loads and saves the whole set at once.
class StoreBackend {
  public:
    virtual ~StoreBackend() = default;

    // Reads the whole key set. Nothing stored yet gives an empty set. A damaged source is reported (one
    // error line through the store's log), set aside, and replaced by the best copy the backend still has.
    virtual StoreValues Load() = 0;
    // Writes the whole key set (a journal, if any, is folded in). On failure returns false and puts one line
    // saying why into `why`.
    virtual bool Save(const StoreValues& values, std::string& why) = 0;
    // A backend with a journal takes each save as one small append (Append, on the game's thread) and the
    // whole rewrite later (Fold, on the store's writer thread, at most once per frame). Without one, every
    // save is a Save of the whole set on the game's thread.
    virtual bool HasJournal() const { return false; }
    // Appends one record of changed keys; false with the reason in `why`. Game thread.
    virtual bool Append(const StoreValues& /*changes*/, std::string& why) {
        return (why = "no journal", false);
    }
    // The journal's end: a fold of the values as they are now holds everything before it. Game thread.
    virtual JournalPoint SealJournal() { return {}; }
    // Writes the whole key set as Save does, naming `sealed` as what it holds, then drops the journal parts
    // before it. Writer thread.
    virtual bool Fold(const StoreValues& values, JournalPoint /*sealed*/, std::string& why) {
        return Save(values, why);
    }
    // True when this backend must not write at all (opened to read only, or holding a store of a newer
    // version that this one would destroy); the load has said why, so saves fail without another line.
    virtual bool IsReadOnly() const { return false; }

    // One line through the store's log (main thread only).
    static void Report(bool isError, const std::string& line);

  protected:
    static void LogInfo(const std::string& line);
    static void LogError(const std::string& line);
};

// Keeps the key set in process memory only: for tests, and for runs that must leave nothing on disk.
class MemoryStoreBackend : public StoreBackend {
  public:
    StoreValues Load() override { return m_Values; }
    bool Save(const StoreValues& values, std::string&) override {
        m_Values = values;
        return true;
    }

  private:
    StoreValues m_Values;
};

// Keeps the key set in "store.dat" in a folder, written so that a crash at any moment leaves either the
// old or the new store on disk, with "store.dat.bak" as the last good copy. One process at a time writes a
// folder (DataFolderLock); a backend opened to read only changes nothing on disk, damaged files included.
class FileStoreBackend : public StoreBackend {
  public:
    enum class Access { ReadWrite, ReadOnly };

    explicit FileStoreBackend(std::filesystem::path dir,
                              std::shared_ptr<FileLayer> files = std::make_shared<PosixFileLayer>(),
                              Access access = Access::ReadWrite);

    StoreValues Load() override;
    bool Save(const StoreValues& values, std::string& why) override;
    bool IsReadOnly() const override { return m_ReadOnly || m_Newer; }
    bool HasJournal() const override;
    bool Append(const StoreValues& changes, std::string& why) override;
    JournalPoint SealJournal() override;
    bool Fold(const StoreValues& values, JournalPoint sealed, std::string& why) override;
    ~FileStoreBackend() override;

    const std::filesystem::path& MainPath() const { return m_Main; }
    const std::filesystem::path& BackupPath() const { return m_Backup; }

  private:
    enum class ReadResult { Ok, Missing, Damaged, Newer };
    ReadResult ReadFile(const std::filesystem::path& path, StoreValues& values, JournalPoint& folded,
                        std::string& why);
    bool WriteWhole(const StoreValues& values, JournalPoint folded, std::string& why);
    StoreValues LoadWhole(JournalPoint& folded);
    bool SetAside(const std::filesystem::path& path, std::filesystem::path& aside);
    void ReportDamaged(const std::filesystem::path& path, const std::string& why, const std::string& then,
                       bool guardInPlace);
    bool Fail(std::string& why, const std::string& step, const std::filesystem::path& path);
    std::filesystem::path JournalPath(uint64_t part) const;
    void ReplayJournal(StoreValues& values, JournalPoint folded);
    void CloseJournal();

    std::filesystem::path m_Dir;
    std::filesystem::path m_Main;
    std::filesystem::path m_Backup;
    std::shared_ptr<FileLayer> m_Files;
    bool m_ReadOnly = false;
    // The store on disk comes from a newer version of the game: it is never overwritten.
    bool m_Newer = false;
    // Temporary files get names of their own, so that no two writes can ever share one.
    unsigned m_TempCounter = 0;
    // The journal, "store.journal-<n>" parts in the folder. The game's thread appends to part
    // m_JournalPart (open as m_JournalHandle once written to, m_JournalBytes long) and starts a new part
    // only now and then, since creating a file can wait on the disk; the writer thread owns m_Folded, the
    // point the store on disk holds, m_FoundParts, the parts found at the load and not removed yet, and
    // m_OldestPart, the first part this backend started and has not removed yet.
    uint64_t m_JournalPart = 1;
    uint64_t m_JournalBytes = 0;
    int m_JournalHandle = -1;
    JournalPoint m_Folded;
    std::vector<uint64_t> m_FoundParts;
    uint64_t m_OldestPart = 1;
    // The main file on disk is one this backend read or wrote whole, so it may become the backup.
    bool m_MainIsGood = false;
    // A damaged main file could not be moved aside; it must not be replaced until it has been.
    bool m_DamagedMainInPlace = false;
};

// Keeps a data folder to one running game at a time: an exclusive lock (flock) on "store.lock" inside it,
// held until the lock is destroyed or the process ends (the system drops it even after a kill).
class DataFolderLock {
  public:
    enum class Result { Locked, InUse, Failed };

    DataFolderLock() = default;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    // Creates the folder when missing and takes the lock without waiting. InUse when another process
    // holds it; Failed when the lock file cannot be opened or locked. `why` says which, for the player.
    Result Acquire(const std::filesystem::path& dir, std::string& why);
    void Release();

  private:
    int m_Fd = -1;
};

// The persistent key-value store of ints and floats. Writes change memory only; Save makes them durable.
// All access happens on the main thread. With a file store, Save appends the changed keys to a journal at
// once (a killed game loses nothing saved), and the whole store is rewritten with its fsyncs on a writer
// thread at the end of the frame (EndFrame), so that saving costs the frame almost nothing; after a power
// loss, at most the saves of the last frame or so (those not yet folded) may be gone.
class Store {
  public:
    using LogSink = std::function<void(bool isError, const std::string& line)>;

    Store() = delete;

    // Opens the file store in dir (created when missing), replacing any store that was open.
    static void Open(const std::filesystem::path& dir);
    // Opens the file store in dir to read only: nothing on disk changes, and saves fail.
    static void OpenReadOnly(const std::filesystem::path& dir);
    // Opens a store that lives in memory only.
    static void OpenInMemory();
    // Opens a store on any backend (a web build's local storage, a test's faulty file layer).
    static void Open(std::unique_ptr<StoreBackend> backend);
    // Waits for the rewrite of what was saved, then closes the store; writes not saved are forgotten.
    static void Close();

    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int def = 0);
    static float GetFloat(const std::string& key, float def = 0.f);
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    // Makes every write so far durable: a journal append (file store), else a write of the whole set.
    // Returns false (and logs one error line) when that failed.
    static bool Save();
    // Counts every change of the values held (each write, each open and close): equal revisions mean
    // unchanged values, so callers may keep answers derived from them until it moves.
    static uint64_t Revision();
    // The frame's end: hands this frame's saves to the writer thread, which rewrites the whole store and
    // folds the journal in (at most one rewrite at a time; saves made meanwhile wait for the next). Reports
    // a failed rewrite with one error line. Cheap when nothing was saved.
    static void EndFrame();
    // Hands over what was saved and waits until the whole store is rewritten (on pause, on quit, before a
    // scene load). False when that rewrite failed.
    static bool Flush();
    // For benchmarks that compare frames with and without saving: while stubbed, Save does nothing (and
    // returns true); the values stay in memory.
    static void StubSaving(bool stubbed);

    // Every key, one a line, sorted by key: KEY <tab> int|float <tab> value. Keys are written as in the
    // store file, with '%' and control bytes as %XX.
    static void Dump(std::ostream& out);

    // $XDG_DATA_HOME/<app>, else ~/.local/share/<app>; the app names its own folder.
    static std::filesystem::path DefaultDataDir(const std::string& app);

    // Routes the store's log lines; an empty sink restores the default, engine::Log.
    static void SetLogSink(LogSink sink);

  private:
    friend class StoreBackend;
    static void Log(bool isError, const std::string& line);
};

} // namespace engine
