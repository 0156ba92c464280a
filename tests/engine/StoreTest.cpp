#include "engine/Store.h"
#include "engine/Format.h"
#include "engine/World.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using engine::FaultyFileLayer;
using engine::FileStoreBackend;
using engine::Store;

namespace {

struct LogLine {
    bool isError;
    std::string text;
};

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Saves leave no temporary file behind, whatever its name.
int TempFiles(const fs::path& dir) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        n += entry.path().filename().string().starts_with("store.dat.tmp") ? 1 : 0;
    return n;
}

// Every entry of a folder with what it is and holds, to show that something left it untouched.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            files[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            files[name] = ReadBytes(entry.path());
        else
            files[name] = "special";
    }
    return files;
}

// A fresh folder per test and every store log line captured.
class StoreFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        static int counter = 0;
        m_Dir = fs::temp_directory_path() /
                ("memodraw-store-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(m_Dir);
        Store::SetLogSink([this](bool isError, const std::string& line) {
            m_Log.push_back({isError, line});
        });
    }

    void TearDown() override {
        Store::Close();
        Store::SetLogSink(nullptr);
        fs::remove_all(m_Dir);
    }

    int ErrorCount() const {
        int n = 0;
        for (const LogLine& line : m_Log)
            n += line.isError ? 1 : 0;
        return n;
    }

    fs::path m_Dir;
    std::vector<LogLine> m_Log;
};

// What a fresh start would load from a folder, without changing anything in it.
engine::StoreValues LoadFolder(const fs::path& dir) {
    return FileStoreBackend(dir, std::make_shared<engine::PosixFileLayer>(),
                            FileStoreBackend::Access::ReadOnly)
        .Load();
}

// A store state that is whole: every key holds the same generation number.
void WriteGeneration(int generation) {
    for (int k = 0; k < 32; ++k)
        Store::SetInt("key" + std::to_string(k), generation);
    Store::SetFloat("half", generation * 0.5f);
    Store::SetInt("generation", generation);
}

// Returns the generation of a loaded key set, or -1 when its keys disagree (a torn or mixed store).
int GenerationOf(const engine::StoreValues& values) {
    auto it = values.find("generation");
    if (it == values.end()) return values.empty() ? 0 : -1;
    int generation = std::get<int>(it->second);
    for (int k = 0; k < 32; ++k) {
        auto key = values.find("key" + std::to_string(k));
        if (key == values.end() || std::get<int>(key->second) != generation) return -1;
    }
    auto half = values.find("half");
    if (half == values.end() || std::get<float>(half->second) != generation * 0.5f) return -1;
    return generation;
}

} // namespace

using StoreTest = StoreFixture;

TEST_F(StoreTest, ValuesRoundTripAcrossRestart) {
    const std::vector<std::pair<std::string, float>> floats = {
        {"MATCH_LEVEL_3_0_2", 0.875f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"huge", std::numeric_limits<float>::max()},
        {"negative zero", -0.f},
        {"third", 1.f / 3.f},
        {"inf", std::numeric_limits<float>::infinity()},
    };
    const std::vector<std::pair<std::string, int>> ints = {
        {"GAMES_PLAYED", 7},
        {"min", std::numeric_limits<int>::min()},
        {"max", std::numeric_limits<int>::max()},
        {"", 5},
        {"tab\tnew\nline 100% \x01 \xC3\xA9", -3},
    };

    // The folder does not exist yet: opening creates it.
    const fs::path dir = m_Dir / "nested" / "data";
    Store::Open(dir);
    for (const auto& [key, value] : floats)
        Store::SetFloat(key, value);
    for (const auto& [key, value] : ints)
        Store::SetInt(key, value);
    ASSERT_TRUE(Store::Save());
    Store::Close();
    EXPECT_FALSE(Store::HasKey("GAMES_PLAYED"));

    Store::Open(dir);
    for (const auto& [key, value] : floats) {
        ASSERT_TRUE(Store::HasKey(key)) << key;
        EXPECT_EQ(std::bit_cast<uint32_t>(Store::GetFloat(key, 42.f)), std::bit_cast<uint32_t>(value)) << key;
    }
    for (const auto& [key, value] : ints)
        EXPECT_EQ(Store::GetInt(key, 42), value) << key;
    EXPECT_TRUE(m_Log.empty());

    // NaN only has to stay NaN.
    Store::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(Store::Save());
    Store::Open(dir);
    EXPECT_TRUE(std::isnan(Store::GetFloat("nan")));
}

TEST_F(StoreTest, KeepsTypesAndDefaults) {
    Store::OpenInMemory();
    EXPECT_FALSE(Store::HasKey("a"));
    EXPECT_EQ(Store::GetInt("a"), 0);
    EXPECT_EQ(Store::GetInt("a", 9), 9);
    EXPECT_EQ(Store::GetFloat("a"), 0.f);
    EXPECT_EQ(Store::GetFloat("a", 0.5f), 0.5f);

    Store::SetInt("a", 3);
    EXPECT_TRUE(Store::HasKey("a"));
    EXPECT_EQ(Store::GetInt("a", 9), 3);
    EXPECT_EQ(Store::GetFloat("a", 2.5f), 2.5f);

    // Writing the other type replaces the value and its type.
    Store::SetFloat("a", 1.5f);
    EXPECT_EQ(Store::GetFloat("a"), 1.5f);
    EXPECT_EQ(Store::GetInt("a", 7), 7);
}

TEST_F(StoreTest, InMemoryStoreLeavesNothingBehind) {
    Store::OpenInMemory();
    Store::SetInt("GAMES_PLAYED", 4);
    EXPECT_TRUE(Store::Save());
    Store::Close();
    Store::OpenInMemory();
    EXPECT_FALSE(Store::HasKey("GAMES_PLAYED"));
    EXPECT_FALSE(fs::exists(m_Dir));
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(StoreTest, SaveWithoutOpenStoreFailsWithOneError) {
    Store::SetInt("a", 1);
    EXPECT_FALSE(Store::Save());
    ASSERT_EQ(m_Log.size(), 1u);
    EXPECT_TRUE(m_Log[0].isError);
}

TEST_F(StoreTest, DefaultDataDirFollowsXdgThenHome) {
    auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");

    ::setenv("HOME", "/home/player", 1);
    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(Store::DefaultDataDir("somegame"), fs::path("/data/xdg/somegame"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(Store::DefaultDataDir("somegame"), fs::path("/home/player/.local/share/somegame"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Store::DefaultDataDir("somegame"), fs::path("/home/player/.local/share/somegame"));

    auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    };
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

using StoreDump = StoreFixture;

TEST_F(StoreDump, PrintsEveryKeySortedWithTypeAndShortestValue) {
    Store::OpenInMemory();
    Store::SetFloat("b_match", 87.5f);
    Store::SetInt("neg", -12);
    Store::SetFloat("c", 100.f);
    Store::SetInt("a_count", 3);
    Store::SetFloat("B", 0.3f);
    Store::SetInt("tab\there", 1);
    std::ostringstream out;
    Store::Dump(out);
    EXPECT_EQ(out.str(), "B\tfloat\t0.3\n"
                         "a_count\tint\t3\n"
                         "b_match\tfloat\t87.5\n"
                         "c\tfloat\t100\n"
                         "neg\tint\t-12\n"
                         "tab%09here\tint\t1\n");
}

TEST(StoreFloatFormat, ShortestTextThatReadsBack) {
    const std::vector<std::pair<float, std::string>> cases = {
        {87.5f, "87.5"},
        {100.f, "100"},
        {0.3f, "0.3"},
        {0.1f, "0.1"},
        {1e-7f, "1e-07"},
        {0.f, "0"},
        {-0.f, "-0"},
        {-2.25f, "-2.25"},
        {1.f / 3.f, "0.33333334"},
        {16777216.f, "16777216"},
        {1e10f, "1e+10"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(engine::ShortestFloat(value), text);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    }
}

// Dies (SIGKILL) at the start of its nth file operation, the way a crash or a kill stops a save between any
// two steps; a write it dies in is half done.
class KillingFileLayer : public engine::PosixFileLayer {
  public:
    explicit KillingFileLayer(int n) : m_Left(n) {}
    int OpenWrite(const fs::path& path) override { return Step(), PosixFileLayer::OpenWrite(path); }
    bool Write(int handle, std::string_view data) override {
        if (Dies()) {
            PosixFileLayer::Write(handle, data.substr(0, data.size() / 2));
            ::raise(SIGKILL);
        }
        return PosixFileLayer::Write(handle, data);
    }
    bool Flush(int handle) override { return Step(), PosixFileLayer::Flush(handle); }
    bool CloseFile(int handle) override { return Step(), PosixFileLayer::CloseFile(handle); }
    bool Rename(const fs::path& from, const fs::path& to) override {
        return Step(), PosixFileLayer::Rename(from, to);
    }
    bool SyncDir(const fs::path& dir) override { return Step(), PosixFileLayer::SyncDir(dir); }
    bool Remove(const fs::path& path) override { return Step(), PosixFileLayer::Remove(path); }

  private:
    void Step() {
        if (Dies()) ::raise(SIGKILL);
    }
    // Exactly one file operation, on whichever thread, is the one the process dies in: a check and a
    // decrement apart would let the other thread see the count pass and write a whole record after a torn
    // one, which no real kill can do.
    bool Dies() { return m_Left.fetch_sub(1) == 1; }
    // Counted by the game's thread (journal appends) and the store's writer thread (rewrites) alike.
    std::atomic<int> m_Left;
};

// A child process saves in a loop and is killed at its 1st, 2nd, ... file operation in turn, so every step
// of several saves is hit. Whatever it leaves must load without complaint and hold a whole generation no
// older than the last one seen.
using StoreCrash = StoreFixture;

TEST_F(StoreCrash, KilledSaveLeavesOldOrNewStore) {
    constexpr int c_KillPoints = 80;
    int seen = 0;
    for (int killAt = 1; killAt <= c_KillPoints; ++killAt) {
        SCOPED_TRACE("killed at file operation " + std::to_string(killAt));
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Store::Open(
                std::make_unique<FileStoreBackend>(m_Dir, std::make_shared<KillingFileLayer>(killAt)));
            for (int generation = Store::GetInt("generation") + 1, saves = 0; saves < 10000;
                 ++generation, ++saves) {
                WriteGeneration(generation);
                Store::Save();
                Store::EndFrame();
            }
            ::_exit(0); // a store that stopped writing files: not killed
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        m_Log.clear();
        int generation = GenerationOf(FileStoreBackend(m_Dir).Load());
        ASSERT_EQ(ErrorCount(), 0) << m_Log[0].text;
        ASSERT_GE(generation, seen) << "lost saved values or tore the store";
        seen = generation;
    }
    // Later kill points let whole saves land first, so the generations add up.
    EXPECT_GT(seen, 20);
    EXPECT_FALSE(fs::exists(m_Dir / "store.dat.corrupt-1"));
}

// Each single failed step of a save (the journal append, or a step of the rewrite): one error line, and the
// values of that save are still what a load finds (the rewrite or the journal holds them); the next save
// works again.
using StoreFaults = StoreFixture;

TEST_F(StoreFaults, FailedStepKeepsTheSavedValues) {
    struct Case {
        FaultyFileLayer::Op op;
        int n;
    };
    // Each save is a journal append (a write) and then a rewrite (a write, a flush, two renames, a sync).
    const std::vector<Case> cases = {
        {FaultyFileLayer::Op::Write, 1}, // the append, torn
        {FaultyFileLayer::Op::Write, 2}, // the rewrite's file
        {FaultyFileLayer::Op::Write, 3},   {FaultyFileLayer::Op::Flush, 1},
        {FaultyFileLayer::Op::Flush, 2},   {FaultyFileLayer::Op::Rename, 1}, // current file to backup
        {FaultyFileLayer::Op::Rename, 2},                                    // new file over current
        {FaultyFileLayer::Op::Rename, 5},  {FaultyFileLayer::Op::SyncDir, 1},
        {FaultyFileLayer::Op::SyncDir, 3},
    };
    int caseIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(caseIndex));
        const fs::path dir = m_Dir / std::to_string(caseIndex++);
        auto files = std::make_shared<FaultyFileLayer>();
        Store::Open(std::make_unique<FileStoreBackend>(dir, files));
        WriteGeneration(1);
        ASSERT_TRUE(Store::Save());
        ASSERT_TRUE(Store::Flush());

        files->FailNth(c.op, c.n);
        int generation = 2;
        for (; generation < 10; ++generation) {
            WriteGeneration(generation);
            m_Log.clear();
            const bool saved = Store::Save();
            const bool flushed = Store::Flush();
            if (!saved || !flushed) break;
        }
        ASSERT_TRUE(files->Fired());
        ASSERT_EQ(m_Log.size(), 1u);
        EXPECT_TRUE(m_Log[0].isError);

        EXPECT_EQ(TempFiles(dir), 0);
        m_Log.clear();
        EXPECT_EQ(GenerationOf(LoadFolder(dir)), generation);
        EXPECT_EQ(ErrorCount(), 0);

        WriteGeneration(generation + 1);
        EXPECT_TRUE(Store::Save());
        EXPECT_TRUE(Store::Flush());
        EXPECT_EQ(GenerationOf(LoadFolder(dir)), generation + 1);
        EXPECT_EQ(ErrorCount(), 0);
        Store::Close();
        EXPECT_EQ(GenerationOf(FileStoreBackend(dir).Load()), generation + 1);
        EXPECT_EQ(ErrorCount(), 0);
    }
}

// A damaged main file: one error line naming it, the file kept aside untouched, the last good copy used.
using StoreCorruption = StoreFixture;

namespace {

void RemoveJournal(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("store.journal-")) fs::remove(entry.path());
}

// Two whole rewrites, so that the last good copy holds generation 1, and no journal left to replay (as once
// it has been folded and removed): what loads is the files' own.
void SaveTwoGenerations(const fs::path& dir) {
    Store::Open(dir);
    WriteGeneration(1);
    ASSERT_TRUE(Store::Save());
    ASSERT_TRUE(Store::Flush());
    WriteGeneration(2);
    ASSERT_TRUE(Store::Save());
    Store::Close();
    RemoveJournal(dir);
}

} // namespace

TEST_F(StoreCorruption, DamagedFileIsKeptAsideAndLastGoodCopyUsed) {
    const std::vector<std::pair<std::string, std::function<std::string(std::string)>>> damages = {
        {"changed value", [](std::string s) { return s.replace(s.find("\t2\n"), 3, "\t3\n"); }},
        {"cut in half", [](std::string s) { return s.substr(0, s.size() / 2); }},
        {"lost last byte", [](std::string s) { return s.substr(0, s.size() - 1); }},
        {"empty", [](std::string) { return std::string(); }},
        {"garbage",
         [](std::string) {
             return std::string("\x7f"
                                "ELF\x02\x01 not a store");
         }},
        {"version 0", [](std::string s) { return s.replace(0, s.find('\n'), "MEMODRAW_STORE 0"); }},
        {"trailing bytes", [](std::string s) { return s + "int\tX\t1\n"; }},
        {"wrong count", [](std::string s) { return s.replace(s.find("END\t34"), 6, "END\t33"); }},
    };
    int caseIndex = 0;
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        const fs::path dir = m_Dir / std::to_string(caseIndex++);
        SaveTwoGenerations(dir);
        const std::string damaged = damage(ReadBytes(dir / "store.dat"));
        WriteBytes(dir / "store.dat", damaged);

        m_Log.clear();
        Store::Open(dir);
        ASSERT_EQ(m_Log.size(), 1u);
        EXPECT_TRUE(m_Log[0].isError);
        EXPECT_NE(m_Log[0].text.find((dir / "store.dat").string()), std::string::npos) << m_Log[0].text;
        EXPECT_EQ(Store::GetInt("generation"), 1);
        EXPECT_EQ(ReadBytes(dir / "store.dat.corrupt-1"), damaged);

        WriteGeneration(3);
        ASSERT_TRUE(Store::Save());
        Store::Close();
        m_Log.clear();
        Store::Open(dir);
        EXPECT_TRUE(m_Log.empty());
        EXPECT_EQ(GenerationOf(FileStoreBackend(dir).Load()), 3);
        EXPECT_EQ(ReadBytes(dir / "store.dat.corrupt-1"), damaged);
    }
}

TEST_F(StoreCorruption, EachDamagedFileGetsItsOwnName) {
    SaveTwoGenerations(m_Dir);
    WriteBytes(m_Dir / "store.dat", "first");
    Store::Open(m_Dir);
    WriteGeneration(3);
    ASSERT_TRUE(Store::Save());
    ASSERT_TRUE(Store::Flush());
    WriteGeneration(4);
    ASSERT_TRUE(Store::Save());
    Store::Close();
    RemoveJournal(m_Dir);
    WriteBytes(m_Dir / "store.dat", "second");

    Store::Open(m_Dir);
    EXPECT_EQ(Store::GetInt("generation"), 3);
    EXPECT_EQ(ReadBytes(m_Dir / "store.dat.corrupt-1"), "first");
    EXPECT_EQ(ReadBytes(m_Dir / "store.dat.corrupt-2"), "second");
    EXPECT_EQ(ErrorCount(), 2);
}

TEST_F(StoreCorruption, BothCopiesDamagedStartsEmpty) {
    SaveTwoGenerations(m_Dir);
    WriteBytes(m_Dir / "store.dat", "bad main");
    WriteBytes(m_Dir / "store.dat.bak", "bad backup");

    Store::Open(m_Dir);
    EXPECT_FALSE(Store::HasKey("generation"));
    EXPECT_EQ(ErrorCount(), 2);
    EXPECT_EQ(ReadBytes(m_Dir / "store.dat.corrupt-1"), "bad main");
    EXPECT_EQ(ReadBytes(m_Dir / "store.dat.bak.corrupt-1"), "bad backup");
}

TEST_F(StoreCorruption, MissingMainFileAfterUnfinishedSaveUsesBackupQuietly) {
    SaveTwoGenerations(m_Dir);
    fs::remove(m_Dir / "store.dat");
    Store::Open(m_Dir);
    EXPECT_EQ(Store::GetInt("generation"), 1);
    EXPECT_EQ(ErrorCount(), 0);
}

// What is not a store file gets the damaged file's treatment without being read: one error line, kept aside
// as it is, the last good copy used, and saving works again at once.
TEST_F(StoreCorruption, SpecialAndHugeFilesAreNotReadButKeptAside) {
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
        // Sparse: the size counts, not the disk space.
        {"huge",
         [](const fs::path& p) {
             WriteBytes(p, "MEMODRAW_STORE 1\n");
             fs::resize_file(p, engine::FileLayer::c_MaxReadBytes + 1);
         },
         "larger than the limit"},
    };
    int caseIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = m_Dir / std::to_string(caseIndex++);
        SaveTwoGenerations(dir);
        fs::remove(dir / "store.dat");
        c.make(dir / "store.dat");
        const auto kind = fs::symlink_status(dir / "store.dat").type();

        m_Log.clear();
        Store::Open(dir);
        ASSERT_EQ(m_Log.size(), 1u);
        EXPECT_TRUE(m_Log[0].isError);
        EXPECT_NE(m_Log[0].text.find((dir / "store.dat").string()), std::string::npos) << m_Log[0].text;
        EXPECT_NE(m_Log[0].text.find(c.reason), std::string::npos) << m_Log[0].text;
        EXPECT_EQ(Store::GetInt("generation"), 1);
        EXPECT_EQ(fs::symlink_status(dir / "store.dat.corrupt-1").type(), kind);

        WriteGeneration(3);
        ASSERT_TRUE(Store::Save());
        Store::Close();
        EXPECT_EQ(GenerationOf(FileStoreBackend(dir).Load()), 3);
    }
}

// Reading only changes nothing on disk: a damaged store is reported but stays where it is, and saves fail
// without writing.
TEST_F(StoreCorruption, ReadOnlyOpenLeavesDamagedFilesInPlace) {
    SaveTwoGenerations(m_Dir);
    WriteBytes(m_Dir / "store.dat", "damaged");
    WriteBytes(m_Dir / "store.dat.tmp-1-1", "leftover");
    const auto before = Snapshot(m_Dir);

    Store::OpenReadOnly(m_Dir);
    ASSERT_EQ(m_Log.size(), 1u);
    EXPECT_TRUE(m_Log[0].isError);
    EXPECT_NE(m_Log[0].text.find("left it as it is"), std::string::npos) << m_Log[0].text;
    EXPECT_EQ(Store::GetInt("generation"), 1);
    Store::SetInt("generation", 5);
    EXPECT_FALSE(Store::Save());
    Store::Close();
    EXPECT_EQ(Snapshot(m_Dir), before);

    // A folder that does not exist is not created.
    Store::OpenReadOnly(m_Dir / "none");
    EXPECT_FALSE(fs::exists(m_Dir / "none"));
}

// A store saved by a newer version is never discarded: play starts empty, nothing is written, one line says
// why; the same for a newer last good copy next to a missing or damaged main file.
TEST_F(StoreCorruption, NewerVersionIsNeverOverwritten) {
    const std::string newer = "MEMODRAW_STORE 3\nsomething this version cannot read\n";
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases = {
        {"main", [&](const fs::path& d) { WriteBytes(d / "store.dat", newer); }},
        {"backup, main missing",
         [&](const fs::path& d) {
             fs::remove(d / "store.dat");
             WriteBytes(d / "store.dat.bak", newer);
         }},
        {"backup, main damaged",
         [&](const fs::path& d) {
             WriteBytes(d / "store.dat", "damaged");
             WriteBytes(d / "store.dat.bak", newer);
         }},
    };
    int caseIndex = 0;
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const fs::path dir = m_Dir / std::to_string(caseIndex++);
        SaveTwoGenerations(dir);
        make(dir);
        const auto before = Snapshot(dir);

        m_Log.clear();
        Store::Open(dir);
        ASSERT_EQ(m_Log.size(), 1u);
        EXPECT_TRUE(m_Log[0].isError);
        EXPECT_NE(m_Log[0].text.find("newer version"), std::string::npos) << m_Log[0].text;
        EXPECT_FALSE(Store::HasKey("generation"));
        WriteGeneration(7);
        EXPECT_FALSE(Store::Save());
        EXPECT_EQ(m_Log.size(), 1u);
        Store::Close();
        EXPECT_EQ(Snapshot(dir), before);
    }
}

using StoreLock = StoreFixture;

TEST_F(StoreLock, SecondHolderOfADataFolderIsRefusedUntilTheFirstLetsGo) {
    engine::DataFolderLock first, second;
    std::string why;
    ASSERT_EQ(first.Acquire(m_Dir, why), engine::DataFolderLock::Result::Locked) << why;
    EXPECT_EQ(second.Acquire(m_Dir, why), engine::DataFolderLock::Result::InUse);
    EXPECT_NE(why.find("in use"), std::string::npos) << why;
    // Another folder is free.
    EXPECT_EQ(second.Acquire(m_Dir / "other", why), engine::DataFolderLock::Result::Locked) << why;
    first.Release();
    EXPECT_EQ(second.Acquire(m_Dir, why), engine::DataFolderLock::Result::Locked) << why;

    // A FIFO in the lock file's place does not hang the start.
    fs::create_directories(m_Dir / "fifo");
    ASSERT_EQ(::mkfifo((m_Dir / "fifo" / "store.lock").c_str(), 0644), 0);
    EXPECT_EQ(first.Acquire(m_Dir / "fifo", why), engine::DataFolderLock::Result::Failed);
}

using StoreJournal = StoreFixture;

namespace {

// Counts the whole-store rewrites (each opens one temporary file).
class CountingFileLayer : public engine::PosixFileLayer {
  public:
    int OpenWrite(const fs::path& path) override {
        ++rewrites;
        return PosixFileLayer::OpenWrite(path);
    }
    std::atomic<int> rewrites = 0;
};

engine::StoreValues Generation(int generation) {
    engine::StoreValues values;
    for (int k = 0; k < 32; ++k)
        values["key" + std::to_string(k)] = generation;
    values["half"] = generation * 0.5f;
    values["generation"] = generation;
    return values;
}

fs::path OnlyJournalPart(const fs::path& dir) {
    fs::path part;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("store.journal-")) part = entry.path();
    return part;
}

} // namespace

// Every save is in the folder as soon as Save returns, before any rewrite; the frame's end starts one
// rewrite for all of the frame's saves, and the journal is gone once it is folded in.
TEST_F(StoreJournal, EachSaveIsInTheFolderAtOnceAndAFrameGetsOneRewrite) {
    auto files = std::make_shared<CountingFileLayer>();
    Store::Open(std::make_unique<FileStoreBackend>(m_Dir, files));
    WriteGeneration(1);
    ASSERT_TRUE(Store::Save());
    ASSERT_TRUE(Store::Flush());
    const std::string firstStore = ReadBytes(m_Dir / "store.dat");
    const int rewrites = files->rewrites;

    for (int generation = 2; generation <= 40; ++generation) {
        WriteGeneration(generation);
        ASSERT_TRUE(Store::Save());
        EXPECT_EQ(GenerationOf(LoadFolder(m_Dir)), generation);
    }
    EXPECT_EQ(ReadBytes(m_Dir / "store.dat"), firstStore);
    EXPECT_EQ(files->rewrites, rewrites);

    Store::EndFrame();
    ASSERT_TRUE(Store::Flush());
    EXPECT_EQ(files->rewrites, rewrites + 1);
    EXPECT_NE(ReadBytes(m_Dir / "store.dat").find("int\tgeneration\t40\n"), std::string::npos);
    EXPECT_EQ(GenerationOf(LoadFolder(m_Dir)), 40);

    // A frame without saves rewrites nothing.
    Store::EndFrame();
    ASSERT_TRUE(Store::Flush());
    EXPECT_EQ(files->rewrites, rewrites + 1);

    // Pausing does not wait for the frame's end: the store file has the save once the pause returns.
    WriteGeneration(41);
    ASSERT_TRUE(Store::Save());
    engine::Application::SetPaused(true);
    engine::Application::SetPaused(false);
    EXPECT_EQ(files->rewrites, rewrites + 2);
    EXPECT_NE(ReadBytes(m_Dir / "store.dat").find("int\tgeneration\t41\n"), std::string::npos);
    EXPECT_TRUE(m_Log.empty());
}

// A kill in the middle of an append tears only the last record: it is ignored (an information line), and
// the saves before it load. A record damaged in the middle of a part ends the part with one error line.
TEST_F(StoreJournal, TornLastRecordIsIgnoredAndADamagedOneReported) {
    auto journal = [&] {
        fs::remove_all(m_Dir);
        FileStoreBackend backend(m_Dir);
        backend.Load();
        std::string why;
        EXPECT_TRUE(backend.Save(Generation(1), why)) << why;
        EXPECT_TRUE(backend.Append(Generation(2), why)) << why;
        EXPECT_TRUE(backend.Append(Generation(3), why)) << why;
        return OnlyJournalPart(m_Dir);
    };

    fs::path part = journal();
    ASSERT_FALSE(part.empty());
    const std::string whole = ReadBytes(part);
    EXPECT_EQ(GenerationOf(LoadFolder(m_Dir)), 3);
    // Down to the first byte of the last record.
    for (size_t cut : {size_t(1), size_t(30), whole.size() - whole.rfind("R\t") - 1}) {
        SCOPED_TRACE("cut " + std::to_string(cut));
        WriteBytes(part, whole.substr(0, whole.size() - cut));
        m_Log.clear();
        EXPECT_EQ(GenerationOf(LoadFolder(m_Dir)), 2);
        ASSERT_EQ(m_Log.size(), 1u);
        EXPECT_FALSE(m_Log[0].isError) << m_Log[0].text;
    }

    std::string damaged = whole;
    damaged[damaged.find("key0\t2") + 5] = '7';
    WriteBytes(part, damaged);
    m_Log.clear();
    EXPECT_EQ(GenerationOf(LoadFolder(m_Dir)), 1);
    ASSERT_EQ(m_Log.size(), 1u);
    EXPECT_TRUE(m_Log[0].isError);
    EXPECT_NE(m_Log[0].text.find(part.string()), std::string::npos) << m_Log[0].text;

    // A store that was folded up to a part ignores that part if the fold could not remove it.
    part = journal();
    const std::string left = ReadBytes(part);
    {
        FileStoreBackend backend(m_Dir);
        backend.Load();
        std::string why;
        ASSERT_TRUE(backend.Save(Generation(5), why)) << why;
    }
    WriteBytes(part, left);
    EXPECT_EQ(GenerationOf(LoadFolder(m_Dir)), 5);
}

namespace {

// The store file with its header line replaced and its checksum made right again.
std::string WithHeader(const std::string& store, const std::string& header) {
    std::string body = header + store.substr(store.find('\n'));
    body.erase(body.rfind("END\t"));
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : body) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    char end[32];
    std::snprintf(end, sizeof end, "END\t%zu\t%08x\n", Generation(0).size(), crc ^ 0xFFFFFFFFu);
    return body + end;
}

} // namespace

// Part numbers that no game of ours writes: parts far apart, or numbers where the next part's would
// overflow. A load and a save finish, a save after the load is found by a fresh start, and the save folds
// away the parts it holds; files that are not parts of ours stay. Where no part numbers are left, the store
// is saved whole.
TEST_F(StoreJournal, PartNumbersFarApartOrTooLargeKeepEverySave) {
    const std::string tooLarge = std::to_string((uint64_t(1) << 62) + 1);
    struct Case {
        const char* what;
        std::function<void(const fs::path& part)> change;
        int generation;                      // what the first load finds
        bool journal;                        // saves are appended to a journal
        std::vector<std::string> gone, kept; // after the save
    };
    const Case cases[] = {
        {"parts far apart",
         [&](const fs::path& part) {
             fs::copy_file(part, m_Dir / "store.journal-2");
             fs::copy_file(part, m_Dir / "store.journal-1000000000000");
         },
         2,
         true,
         {"store.journal-1", "store.journal-2", "store.journal-1000000000000"},
         {}},
        {"a part numbered where the next would overflow",
         [&](const fs::path& part) { fs::rename(part, m_Dir / "store.journal-18446744073709551615"); },
         1,
         true,
         {},
         {"store.journal-18446744073709551615"}},
        {"a store naming a part past the limit",
         [&](const fs::path&) {
             WriteBytes(m_Dir / "store.dat",
                        WithHeader(ReadBytes(m_Dir / "store.dat"), "MEMODRAW_STORE 2 " + tooLarge + " 0"));
         },
         2, // damaged, so no part counts as folded
         true,
         {"store.journal-1"},
         {}},
        {"a store naming the last part allowed",
         [&](const fs::path&) {
             WriteBytes(m_Dir / "store.dat",
                        WithHeader(ReadBytes(m_Dir / "store.dat"), "MEMODRAW_STORE 2 4611686018427387904 0"));
         },
         1, // part 1 counts as folded
         false,
         {"store.journal-1"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_Dir);
        fs::path part;
        {
            FileStoreBackend backend(m_Dir);
            backend.Load();
            std::string why;
            ASSERT_TRUE(backend.Save(Generation(1), why)) << why;
            ASSERT_TRUE(backend.Append(Generation(2), why)) << why;
            part = OnlyJournalPart(m_Dir);
        }
        ASSERT_FALSE(part.empty());
        c.change(part);

        {
            FileStoreBackend backend(m_Dir);
            EXPECT_EQ(GenerationOf(backend.Load()), c.generation);
            ASSERT_EQ(backend.HasJournal(), c.journal);
            std::string why;
            if (c.journal) {
                ASSERT_TRUE(backend.Append(Generation(3), why)) << why;
                EXPECT_EQ(GenerationOf(LoadFolder(m_Dir)), 3) << "a save after the load";
            }
            ASSERT_TRUE(backend.Save(Generation(4), why)) << why;
        }
        EXPECT_EQ(GenerationOf(LoadFolder(m_Dir)), 4);
        for (const std::string& name : c.gone)
            EXPECT_FALSE(fs::exists(m_Dir / name)) << name;
        for (const std::string& name : c.kept)
            EXPECT_TRUE(fs::exists(m_Dir / name)) << name;
    }
}

// A game saving as it plays, frame after frame, is killed at once after a save it was told had worked: a
// fresh start must find that save (or a later one), whole, whatever the writer thread was doing.
TEST_F(StoreCrash, KilledGameKeepsEverySaveThatReturned) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> savesBeforeKill(1, 60);
    int last = 0;
    for (int iteration = 0; iteration < 40; ++iteration) {
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(acks[0]);
            Store::SetLogSink([](bool, const std::string&) {});
            Store::Open(m_Dir);
            for (int generation = Store::GetInt("generation") + 1;; ++generation) {
                WriteGeneration(generation);
                if (Store::Save() && ::write(acks[1], &generation, sizeof generation) != sizeof generation)
                    ::_exit(2);
                if (generation % 3 == 0) Store::EndFrame();
            }
        }
        ::close(acks[1]);
        const int wanted = savesBeforeKill(rng);
        int acknowledged = 0;
        for (int n = 0; n < wanted; ++n)
            ASSERT_EQ(::read(acks[0], &acknowledged, sizeof acknowledged), ssize_t(sizeof acknowledged));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Saves acknowledged after the one read last are fine to find too.
        for (int more = 0; ::read(acks[0], &more, sizeof more) == ssize_t(sizeof more);)
            acknowledged = more;
        ::close(acks[0]);

        m_Log.clear();
        const int generation = GenerationOf(FileStoreBackend(m_Dir).Load());
        ASSERT_EQ(ErrorCount(), 0) << "iteration " << iteration << ": " << m_Log[0].text;
        ASSERT_GE(generation, acknowledged) << "iteration " << iteration << " lost a save that had returned";
        ASSERT_GE(generation, last);
        last = generation;
    }
    EXPECT_GT(last, 40);
}
