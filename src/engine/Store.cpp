// The persistent store of string keys with int or float values.
//
// File format of "store.dat" (UTF-8 text, lines end with '\n'):
//
//   MEMODRAW_STORE 1                      header with the format version
//   int<TAB>GAMES_PLAYED<TAB>3            one line per key, sorted by key
//   float<TAB>MATCH_LEVEL_1_0_2<TAB>0.875
//   END<TAB>2<TAB>3a1f09c4                number of keys, CRC-32 (lower-case hex) of every byte before "END"
//
// Keys are written with '%' and control bytes (tab, newline, ...) as %XX. Ints are plain decimal; floats are
// the shortest text that reads back to the same value ("inf", "-inf" and "nan" included). A file that does
// not end right after a well-formed END line, whose count or checksum is off, or that holds a bad line or a
// key twice, is damaged and rejected whole.
//
// A save writes the whole store to "store.dat.tmp-<pid>-<n>", fsyncs it, renames the current "store.dat"
// (when it is one we read or wrote whole) to "store.dat.bak", renames the new file to "store.dat" and fsyncs
// the folder. Killed at any point, the folder holds the new store, or the old one as "store.dat" or
// "store.dat.bak". Loading takes "store.dat", else "store.dat.bak"; a damaged file (also anything that is not
// a regular file, or one larger than FileLayer::c_MaxReadBytes) is renamed to "store.dat.corrupt-<n>".
// A file with a format version above ours comes from a newer game: it is left as it is and never written.

#include "engine/Store.h"

#include "engine/Format.h"

#include "engine/Log.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <pwd.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr std::string_view c_Header = "MEMODRAW_STORE ";
constexpr int c_FormatVersion = 1;

struct StoreState {
    std::unique_ptr<StoreBackend> backend;
    StoreValues values;
    Store::LogSink sink;
    uint64_t revision = 0;
};

StoreState& State() {
    static StoreState state;
    return state;
}

uint32_t Crc32(std::string_view data) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data)
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string EscapeKey(const std::string& key) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7F || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool UnescapeKey(std::string_view text, std::string& key) {
    key.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            key += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= text.size()) return false;
        auto [ptr, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (ec != std::errc() || ptr != text.data() + i + 3) return false;
        key += static_cast<char>(value);
        i += 2;
    }
    return true;
}

template <typename T> bool ParseNumber(std::string_view text, T& value) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

#if !defined(__cpp_lib_to_chars)
// A libc++ without floating-point from_chars (the web build's): strtof held to from_chars' rules.
bool ParseNumber(std::string_view text, float& value) {
    if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])) ||
        text.find_first_of("xX") != std::string_view::npos)
        return false;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || (errno == ERANGE && std::isinf(parsed))) return false;
    value = parsed;
    return true;
}
#endif

std::string Serialize(const StoreValues& values) {
    std::string out(c_Header);
    out += std::to_string(c_FormatVersion);
    out += '\n';
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value)) {
            out += "int\t" + EscapeKey(key) + '\t' + std::to_string(*i) + '\n';
        } else {
            out += "float\t" + EscapeKey(key) + '\t' + ShortestFloat(std::get<float>(value)) + '\n';
        }
    }
    char crc[9];
    auto [ptr, ec] = std::to_chars(crc, crc + 8, Crc32(out), 16);
    std::string crcText(crc, ptr);
    out += "END\t" + std::to_string(values.size()) + '\t' + std::string(8 - crcText.size(), '0') + crcText +
           '\n';
    return out;
}

// False for data that is not a whole store of ours; `newer` tells a newer version's store from a damaged one.
bool Parse(std::string_view data, StoreValues& values, std::string& why, bool& newer) {
    values.clear();
    newer = false;
    if (data.empty()) return (why = "empty file", false);
    if (!data.starts_with(c_Header)) return (why = "not a store file", false);
    size_t headerEnd = data.find('\n');
    int version = 0;
    if (headerEnd == std::string_view::npos ||
        !ParseNumber(data.substr(c_Header.size(), headerEnd - c_Header.size()), version))
        return (why = "bad header", false);
    if (version > c_FormatVersion) {
        newer = true;
        return (why = "store format " + std::to_string(version), false);
    }
    if (version != c_FormatVersion) return (why = "unknown format version " + std::to_string(version), false);

    if (data.back() != '\n') return (why = "cut short", false);
    size_t endStart = data.rfind('\n', data.size() - 2) + 1;
    std::string_view endLine = data.substr(endStart, data.size() - 1 - endStart);
    if (endStart <= headerEnd || !endLine.starts_with("END\t")) return (why = "cut short", false);
    size_t tab = endLine.find('\t', 4);
    size_t count = 0;
    uint32_t crc = 0;
    if (tab == std::string_view::npos || !ParseNumber(endLine.substr(4, tab - 4), count) ||
        endLine.size() - tab - 1 != 8) {
        return (why = "bad end line", false);
    }
    auto [ptr, ec] = std::from_chars(endLine.data() + tab + 1, endLine.data() + endLine.size(), crc, 16);
    if (ec != std::errc() || ptr != endLine.data() + endLine.size()) return (why = "bad end line", false);
    if (crc != Crc32(data.substr(0, endStart))) return (why = "checksum mismatch", false);

    std::string_view body = data.substr(headerEnd + 1, endStart - headerEnd - 1);
    int lineNumber = 1;
    while (!body.empty()) {
        ++lineNumber;
        size_t eol = body.find('\n');
        std::string_view line = body.substr(0, eol);
        body.remove_prefix(eol + 1);
        std::string bad = "bad line " + std::to_string(lineNumber);
        size_t tab1 = line.find('\t');
        size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) return (why = bad, false);
        std::string_view type = line.substr(0, tab1);
        std::string_view number = line.substr(tab2 + 1);
        std::string key;
        if (!UnescapeKey(line.substr(tab1 + 1, tab2 - tab1 - 1), key)) return (why = bad, false);
        StoreValue value;
        if (type == "int") {
            int i = 0;
            if (!ParseNumber(number, i)) return (why = bad, false);
            value = i;
        } else if (type == "float") {
            float f = 0.f;
            if (!ParseNumber(number, f)) return (why = bad, false);
            value = f;
        } else {
            return (why = bad, false);
        }
        if (!values.emplace(std::move(key), value).second)
            return (why = "key twice at line " + std::to_string(lineNumber), false);
    }
    if (values.size() != count) return (why = "wrong number of keys", false);
    return true;
}

} // namespace

void StoreBackend::LogInfo(const std::string& line) {
    Store::Log(false, line);
}

void StoreBackend::LogError(const std::string& line) {
    Store::Log(true, line);
}

FileStoreBackend::FileStoreBackend(std::filesystem::path dir, std::shared_ptr<FileLayer> files, Access access)
    : m_Dir(std::move(dir)), m_Main(m_Dir / "store.dat"), m_Backup(m_Dir / "store.dat.bak"),
      m_Files(std::move(files)), m_ReadOnly(access == Access::ReadOnly) {}

FileStoreBackend::ReadResult FileStoreBackend::ReadFile(const std::filesystem::path& path,
                                                        StoreValues& values, std::string& why) {
    std::string data;
    switch (m_Files->Read(path, data)) {
    case FileLayer::ReadStatus::Missing:
        return ReadResult::Missing;
    case FileLayer::ReadStatus::Failed:
        why = "read failed: " + m_Files->LastError();
        return ReadResult::Damaged;
    case FileLayer::ReadStatus::Ok:
        break;
    }
    bool newer = false;
    if (Parse(data, values, why, newer)) return ReadResult::Ok;
    return newer ? ReadResult::Newer : ReadResult::Damaged;
}

bool FileStoreBackend::SetAside(const std::filesystem::path& path, std::filesystem::path& aside) {
    for (int n = 1; n < 100000; ++n) {
        aside = path;
        aside += ".corrupt-" + std::to_string(n);
        if (m_Files->Exists(aside)) continue;
        if (!m_Files->Rename(path, aside)) return false;
        m_Files->SyncDir(m_Dir);
        return true;
    }
    return false;
}

void FileStoreBackend::ReportDamaged(const std::filesystem::path& path, const std::string& why,
                                     const std::string& then, bool guardInPlace) {
    std::string line = "[Store] cannot read " + path.string() + " (" + why + "); ";
    std::filesystem::path aside;
    if (m_ReadOnly) {
        line += "left it as it is (read only)";
    } else if (SetAside(path, aside)) {
        line += "kept it as " + aside.string();
    } else {
        line += "could not move it aside (" + m_Files->LastError() + ")";
        if (guardInPlace) {
            line += ", so it will not be overwritten";
            m_DamagedMainInPlace = true;
        }
    }
    LogError(line + then);
}

StoreValues FileStoreBackend::Load() {
    m_MainIsGood = false;
    m_DamagedMainInPlace = false;
    m_Newer = false;
    if (!m_ReadOnly) {
        if (!m_Files->MakeDirs(m_Dir)) {
            LogError("[Store] cannot create the store folder " + m_Dir.string() + ": " +
                     m_Files->LastError());
            return {};
        }
        // Leftovers of saves that were cut short; never read, and no other process writes this folder.
        for (const std::string& name : m_Files->List(m_Dir)) {
            if (name.starts_with("store.dat.tmp")) m_Files->Remove(m_Dir / name);
        }
    }

    StoreValues values;
    std::string why;
    ReadResult main = ReadFile(m_Main, values, why);
    if (main == ReadResult::Ok) {
        m_MainIsGood = true;
        return values;
    }
    if (main == ReadResult::Newer) {
        m_Newer = true;
        LogError("[Store] " + m_Main.string() + " was saved by a newer version of the game (" + why +
                 "); playing without saving, so that it stays as it is");
        return {};
    }

    StoreValues backup;
    std::string backupWhy;
    ReadResult bak = ReadFile(m_Backup, backup, backupWhy);
    if (bak == ReadResult::Newer) {
        m_Newer = true;
        std::string line = "[Store] " + m_Backup.string() + " was saved by a newer version of the game (" +
                           backupWhy + "); playing without saving, so that it stays as it is";
        if (main == ReadResult::Damaged) line += "; " + m_Main.string() + " is damaged (" + why + ")";
        LogError(line);
        return {};
    }
    if (main == ReadResult::Damaged) {
        ReportDamaged(m_Main, why,
                      bak == ReadResult::Ok ? "; starting from the last good copy " + m_Backup.string()
                                            : "; starting empty",
                      true);
    } else if (bak == ReadResult::Ok) {
        LogInfo("[Store] " + m_Main.string() +
                " is missing after an unfinished save; starting from the last good copy " +
                m_Backup.string());
    }
    if (bak == ReadResult::Damaged) ReportDamaged(m_Backup, backupWhy, "", false);
    return bak == ReadResult::Ok ? backup : StoreValues{};
}

bool FileStoreBackend::Fail(std::string& why, const std::string& step, const std::filesystem::path& path) {
    why = "cannot " + step + " " + path.string() + ": " + m_Files->LastError();
    return false;
}

bool FileStoreBackend::Save(const StoreValues& values, std::string& why) {
    if (IsReadOnly()) return (why = "the store in " + m_Dir.string() + " is read only", false);
    if (m_DamagedMainInPlace) {
        std::filesystem::path aside;
        if (!SetAside(m_Main, aside)) return Fail(why, "move aside the damaged", m_Main);
        m_DamagedMainInPlace = false;
    }

    std::string data = Serialize(values);
    std::filesystem::path temp = m_Main;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++m_TempCounter);
    int handle = m_Files->OpenWrite(temp);
    if (handle < 0) return Fail(why, "create", temp);
    bool written = m_Files->Write(handle, data) || Fail(why, "write", temp);
    written = written && (m_Files->Flush(handle) || Fail(why, "flush", temp));
    bool closed = m_Files->CloseFile(handle);
    written = written && (closed || Fail(why, "close", temp));
    if (!written) {
        m_Files->Remove(temp);
        return false;
    }

    if (m_MainIsGood) {
        if (!m_Files->Rename(m_Main, m_Backup)) {
            Fail(why, "back up", m_Main);
            m_Files->Remove(temp);
            return false;
        }
        m_MainIsGood = false;
    }
    if (!m_Files->Rename(temp, m_Main)) {
        Fail(why, "replace", m_Main);
        m_Files->Remove(temp);
        return false;
    }
    m_MainIsGood = true;
    if (!m_Files->SyncDir(m_Dir)) return Fail(why, "sync the folder", m_Dir);
    return true;
}

void Store::Open(const std::filesystem::path& dir) {
    Open(std::make_unique<FileStoreBackend>(dir));
}

void Store::OpenReadOnly(const std::filesystem::path& dir) {
    Open(std::make_unique<FileStoreBackend>(dir, std::make_shared<PosixFileLayer>(),
                                            FileStoreBackend::Access::ReadOnly));
}

void Store::OpenInMemory() {
    Open(std::make_unique<MemoryStoreBackend>());
}

void Store::Open(std::unique_ptr<StoreBackend> backend) {
    Close();
    StoreState& state = State();
    state.backend = std::move(backend);
    if (state.backend) state.values = state.backend->Load();
    ++state.revision;
}

void Store::Close() {
    StoreState& state = State();
    state.backend.reset();
    state.values.clear();
    ++state.revision;
}

bool Store::HasKey(const std::string& key) {
    return State().values.contains(key);
}

int Store::GetInt(const std::string& key, int def) {
    const StoreValues& values = State().values;
    auto it = values.find(key);
    if (it == values.end()) return def;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : def;
}

float Store::GetFloat(const std::string& key, float def) {
    const StoreValues& values = State().values;
    auto it = values.find(key);
    if (it == values.end()) return def;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : def;
}

void Store::SetInt(const std::string& key, int value) {
    StoreState& state = State();
    state.values[key] = value;
    ++state.revision;
}

void Store::SetFloat(const std::string& key, float value) {
    StoreState& state = State();
    state.values[key] = value;
    ++state.revision;
}

uint64_t Store::Revision() {
    return State().revision;
}

bool Store::Save() {
    StoreState& state = State();
    if (!state.backend) {
        Log(true, "[Store] cannot save: no store is open");
        return false;
    }
    if (state.backend->IsReadOnly()) return false;
    std::string why;
    if (state.backend->Save(state.values, why)) return true;
    Log(true, "[Store] save failed: " + why);
    return false;
}

void Store::Dump(std::ostream& out) {
    for (const auto& [key, value] : State().values) {
        if (const int* i = std::get_if<int>(&value)) {
            out << EscapeKey(key) << "\tint\t" << *i << '\n';
        } else {
            out << EscapeKey(key) << "\tfloat\t" << ShortestFloat(std::get<float>(value)) << '\n';
        }
    }
}

DataFolderLock::~DataFolderLock() {
    Release();
}

void DataFolderLock::Release() {
    if (m_Fd >= 0) ::close(m_Fd);
    m_Fd = -1;
}

DataFolderLock::Result DataFolderLock::Acquire(const std::filesystem::path& dir, std::string& why) {
    Release();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path path = dir / "store.lock";
    // Non-blocking, so that a FIFO put in its place cannot hang the start. The file stays empty: a run
    // leaves the data folder as it found it.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot open " + path.string() + ": " + std::strerror(errno);
        return Result::Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "cannot lock " + path.string() + ": not a regular file";
        return Result::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        if (error == EWOULDBLOCK) {
            ::close(fd);
            why = "the data folder " + dir.string() + " is in use by another running copy of the game";
            return Result::InUse;
        }
        ::close(fd);
        why = "cannot lock " + path.string() + ": " + std::strerror(error);
        return Result::Failed;
    }
    m_Fd = fd;
    return Result::Locked;
}

std::filesystem::path Store::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative XDG paths are to be ignored.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "memodraw";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : nullptr;
    }
    std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::path(".");
    return base / ".local" / "share" / "memodraw";
}

void Store::SetLogSink(LogSink sink) {
    State().sink = std::move(sink);
}

void Store::Log(bool isError, const std::string& line) {
    const LogSink& sink = State().sink;
    if (sink) {
        sink(isError, line);
    } else if (isError) {
        Log::Error(line);
    } else {
        Log::Info(line);
    }
}

} // namespace engine
