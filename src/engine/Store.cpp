// The persistent store of string keys with int or float values.
//
// File format of "store.dat" (UTF-8 text, lines end with '\n'):
//
//   MEMODRAW_STORE 2 7 1024               header: the format version, then the journal point folded in
//                                         (part 7 up to byte 1024)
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
// Format 1 (no journal part in the header) is read as having folded none.
//
// The journal: each save appends one record to "store.journal-<n>" at once, without fsync:
//
//   MEMODRAW_JOURNAL 1                    first line of each part
//   R<TAB>71<TAB>5d0c1e2a                 a record: payload bytes, CRC-32 of the payload
//   int<TAB>GAMES_PLAYED<TAB>4            the payload: key lines as in the store file
//
// At the end of a frame the journal's end is handed to the writer thread with the frame's changes; it
// rewrites the whole store, naming that point in its header, then removes the parts before it. A part is
// ended when it has grown past c_JournalPartBytes or an append to it failed. Loading replays, in order,
// what comes after the point the store names: a record cut short or failing its checksum ends its part
// (a kill in the middle of an append tears only the last record). So a kill at any point leaves every
// saved value, and a power loss at most what was not folded yet.

#include "engine/Store.h"

#include "engine/Format.h"

#include "engine/Log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <ostream>
#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

constexpr std::string_view c_Header = "MEMODRAW_STORE ";
constexpr int c_FormatVersion = 2;
constexpr std::string_view c_JournalHeader = "MEMODRAW_JOURNAL 1\n";
constexpr std::string_view c_JournalPrefix = "store.journal-";
constexpr uint64_t c_JournalPartBytes = 1 << 20;
// Journal parts are numbered below this, and a store names at most this part as folded. No game gets near
// it: only a damaged header or a stray file does, and then the store is saved whole, without a journal,
// rather than let a part's number overflow or go where a load does not look.
constexpr uint64_t c_MaxJournalPart = uint64_t(1) << 62;

// The writer thread of a store with a journal: it keeps its own copy of the values, brought up to date
// with the changes each frame hands over, so that handing over costs the frame only those changes.
struct StoreWriter {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake, done;
    // Guarded by mutex.
    StoreValues incoming;
    JournalPoint sealed;
    uint64_t requested = 0, finished = 0;
    bool stop = false;
    bool failed = false; // the last rewrite failed
    std::string failure; // why, until the game's thread has reported it
    // Set with failure, so that a frame without news never waits for the lock the writer may hold.
    std::atomic<bool> news = false;
    // The writer's own.
    StoreValues mirror;

    // Lets the thread finish what it was handed, then ends it.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
};

struct StoreState {
    std::unique_ptr<StoreBackend> backend;
    StoreValues values;
    // Written since the last Save, and saved since the last frame end (journal only).
    StoreValues unsaved, saved;
    std::unique_ptr<StoreWriter> writer;
    bool stubbed = false;
    Store::LogSink sink;
    uint64_t revision = 0;

    // A process that ends with the store open: the writer finishes what it was handed, then stops.
    ~StoreState() {
        if (writer) writer->Stop();
    }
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

// One key's line, as in the store file and in journal records.
void AppendLine(std::string& out, const std::string& key, const StoreValue& value) {
    if (const int* i = std::get_if<int>(&value)) {
        out += "int\t";
        out += EscapeKey(key);
        out += '\t';
        out += std::to_string(*i);
    } else {
        out += "float\t";
        out += EscapeKey(key);
        out += '\t';
        out += ShortestFloat(std::get<float>(value));
    }
    out += '\n';
}

std::string Crc32Hex(std::string_view data) {
    char crc[9];
    auto [ptr, ec] = std::to_chars(crc, crc + 8, Crc32(data), 16);
    std::string text(crc, ptr);
    return std::string(8 - text.size(), '0') + text;
}

bool ParseCrc32Hex(std::string_view text, uint32_t& crc) {
    if (text.size() != 8) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), crc, 16);
    return ec == std::errc() && ptr == text.data() + text.size();
}

std::string Serialize(const StoreValues& values, JournalPoint folded) {
    std::string out(c_Header);
    out += std::to_string(c_FormatVersion);
    out += ' ';
    out += std::to_string(folded.part);
    out += ' ';
    out += std::to_string(folded.offset);
    out += '\n';
    for (const auto& [key, value] : values)
        AppendLine(out, key, value);
    out += "END\t" + std::to_string(values.size()) + '\t' + Crc32Hex(out) + '\n';
    return out;
}

// Key lines (each ending in '\n') into values; a key twice is an error. Line numbers count from firstLine.
bool ParseLines(std::string_view body, StoreValues& values, std::string& why, int firstLine) {
    int lineNumber = firstLine - 1;
    while (!body.empty()) {
        ++lineNumber;
        size_t eol = body.find('\n');
        if (eol == std::string_view::npos) return (why = "bad line " + std::to_string(lineNumber), false);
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
    return true;
}

// False for data that is not a whole store of ours; `newer` tells a newer version's store from a damaged one.
bool Parse(std::string_view data, StoreValues& values, JournalPoint& folded, std::string& why, bool& newer) {
    values.clear();
    newer = false;
    folded = {};
    if (data.empty()) return (why = "empty file", false);
    if (!data.starts_with(c_Header)) return (why = "not a store file", false);
    size_t headerEnd = data.find('\n');
    if (headerEnd == std::string_view::npos) return (why = "bad header", false);
    std::string_view header = data.substr(c_Header.size(), headerEnd - c_Header.size());
    const size_t space = header.find(' ');
    int version = 0;
    if (!ParseNumber(header.substr(0, space), version)) return (why = "bad header", false);
    if (version > c_FormatVersion) {
        newer = true;
        return (why = "store format " + std::to_string(version), false);
    }
    if (version == 1) {
        if (space != std::string_view::npos) return (why = "bad header", false);
    } else if (version != c_FormatVersion) {
        return (why = "unknown format version " + std::to_string(version), false);
    } else {
        const size_t space2 = space == std::string_view::npos ? space : header.find(' ', space + 1);
        if (space2 == std::string_view::npos ||
            !ParseNumber(header.substr(space + 1, space2 - space - 1), folded.part) ||
            !ParseNumber(header.substr(space2 + 1), folded.offset) || folded.part > c_MaxJournalPart)
            return (why = "bad header", false);
    }

    if (data.back() != '\n') return (why = "cut short", false);
    size_t endStart = data.rfind('\n', data.size() - 2) + 1;
    std::string_view endLine = data.substr(endStart, data.size() - 1 - endStart);
    if (endStart <= headerEnd || !endLine.starts_with("END\t")) return (why = "cut short", false);
    size_t tab = endLine.find('\t', 4);
    size_t count = 0;
    uint32_t crc = 0;
    if (tab == std::string_view::npos || !ParseNumber(endLine.substr(4, tab - 4), count))
        return (why = "bad end line", false);
    if (!ParseCrc32Hex(endLine.substr(tab + 1), crc)) return (why = "bad end line", false);
    if (crc != Crc32(data.substr(0, endStart))) return (why = "checksum mismatch", false);
    if (!ParseLines(data.substr(headerEnd + 1, endStart - headerEnd - 1), values, why, 2)) return false;
    if (values.size() != count) return (why = "wrong number of keys", false);
    return true;
}

} // namespace

void StoreBackend::Report(bool isError, const std::string& line) {
    Store::Log(isError, line);
}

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
                                                        StoreValues& values, JournalPoint& folded,
                                                        std::string& why) {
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
    if (Parse(data, values, folded, why, newer)) return ReadResult::Ok;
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

StoreValues FileStoreBackend::LoadWhole(JournalPoint& folded) {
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
    ReadResult main = ReadFile(m_Main, values, folded, why);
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
    ReadResult bak = ReadFile(m_Backup, backup, folded, backupWhy);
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
    if (bak != ReadResult::Ok) folded = {};
    return bak == ReadResult::Ok ? backup : StoreValues{};
}

StoreValues FileStoreBackend::Load() {
    CloseJournal();
    JournalPoint folded;
    StoreValues values = LoadWhole(folded);
    if (m_Newer) return values;
    m_Folded = folded;
    ReplayJournal(values, folded);
    return values;
}

bool FileStoreBackend::HasJournal() const {
    return m_JournalPart < c_MaxJournalPart;
}

std::filesystem::path FileStoreBackend::JournalPath(uint64_t part) const {
    return m_Dir / (std::string(c_JournalPrefix) + std::to_string(part));
}

void FileStoreBackend::ReplayJournal(StoreValues& values, JournalPoint folded) {
    std::vector<uint64_t> parts;
    for (const std::string& name : m_Files->List(m_Dir)) {
        uint64_t part = 0;
        if (name.starts_with(c_JournalPrefix) &&
            ParseNumber(std::string_view(name).substr(c_JournalPrefix.size()), part) &&
            part < c_MaxJournalPart)
            parts.push_back(part);
    }
    std::sort(parts.begin(), parts.end());
    // New saves go to a part of their own: one this store may have folded is never appended to again.
    m_JournalPart =
        std::min(std::max<uint64_t>(folded.part, parts.empty() ? 0 : parts.back()) + 1, c_MaxJournalPart);
    m_JournalBytes = 0;
    m_OldestPart = m_JournalPart;
    m_FoundParts.clear();
    for (uint64_t part : parts) {
        const std::filesystem::path path = JournalPath(part);
        if (part < folded.part) {
            // Already in the store: a fold was stopped before it had removed it.
            if (!m_ReadOnly) m_Files->Remove(path);
            continue;
        }
        m_FoundParts.push_back(part);
        std::string data;
        if (m_Files->Read(path, data) != FileLayer::ReadStatus::Ok) {
            LogError("[Store] cannot read " + path.string() + " (" + m_Files->LastError() +
                     "); its saves are lost");
            continue;
        }
        if (part == folded.part && folded.offset > 0) {
            // Only what follows the folded point; the part's first line stays.
            if (data.size() < folded.offset || folded.offset < c_JournalHeader.size()) {
                LogError("[Store] " + path.string() + " is shorter than the store says; ignored");
                continue;
            }
            data.erase(c_JournalHeader.size(), folded.offset - c_JournalHeader.size());
        }
        std::string_view rest = data;
        if (!rest.starts_with(c_JournalHeader)) {
            // A part whose first write was cut short holds nothing yet.
            if (!c_JournalHeader.starts_with(rest))
                LogError("[Store] " + path.string() + " is not a journal of this version; ignored");
            continue;
        }
        rest.remove_prefix(c_JournalHeader.size());
        while (!rest.empty()) {
            // "R <tab> bytes <tab> crc <newline>" and the payload; anything less is the torn last record.
            const size_t eol = rest.find('\n');
            const std::string_view head = rest.substr(0, eol);
            const size_t tab1 = head.find('\t'), tab2 = head.rfind('\t');
            size_t bytes = 0;
            uint32_t crc = 0;
            StoreValues changes;
            std::string why;
            const bool whole = eol != std::string_view::npos && head.starts_with("R\t") && tab1 == 1 &&
                               tab2 > tab1 && ParseNumber(head.substr(2, tab2 - 2), bytes) &&
                               ParseCrc32Hex(head.substr(tab2 + 1), crc) && rest.size() - eol - 1 >= bytes &&
                               Crc32(rest.substr(eol + 1, bytes)) == crc &&
                               ParseLines(rest.substr(eol + 1, bytes), changes, why, 1);
            if (!whole) {
                const bool last = eol == std::string_view::npos || rest.size() - eol - 1 <= bytes;
                if (last)
                    LogInfo("[Store] " + path.string() + " ends in a save that was cut short; it is ignored");
                else
                    LogError("[Store] " + path.string() + " holds a damaged save; the rest of it is ignored");
                break;
            }
            for (auto& [key, value] : changes)
                values.insert_or_assign(key, value);
            rest.remove_prefix(eol + 1 + bytes);
        }
    }
}

void FileStoreBackend::CloseJournal() {
    if (m_JournalHandle >= 0) m_Files->CloseFile(m_JournalHandle);
    m_JournalHandle = -1;
}

FileStoreBackend::~FileStoreBackend() {
    CloseJournal();
}

bool FileStoreBackend::Append(const StoreValues& changes, std::string& why) {
    if (IsReadOnly()) return (why = "the store in " + m_Dir.string() + " is read only", false);
    if (!HasJournal()) return (why = "the journal's part numbers are used up", false);
    std::string payload;
    for (const auto& [key, value] : changes)
        AppendLine(payload, key, value);
    std::string record;
    const std::filesystem::path path = JournalPath(m_JournalPart);
    if (m_JournalHandle < 0) {
        m_JournalHandle = m_Files->OpenAppend(path);
        if (m_JournalHandle < 0) return Fail(why, "create", path);
        record = c_JournalHeader;
        m_JournalBytes = 0;
    }
    record += "R\t" + std::to_string(payload.size()) + '\t' + Crc32Hex(payload) + '\n';
    record += payload;
    // One write: the system has it as soon as the call returns, so a killed game keeps it.
    if (m_Files->Write(m_JournalHandle, record)) {
        m_JournalBytes += record.size();
        return true;
    }
    Fail(why, "append to", path);
    // A torn record ends its part on replay, so later saves go to a new part.
    CloseJournal();
    ++m_JournalPart;
    m_JournalBytes = 0;
    return false;
}

JournalPoint FileStoreBackend::SealJournal() {
    const JournalPoint end{m_JournalPart, m_JournalBytes};
    if (m_JournalBytes >= c_JournalPartBytes) {
        CloseJournal();
        ++m_JournalPart;
        m_JournalBytes = 0;
    }
    return end;
}

bool FileStoreBackend::Fold(const StoreValues& values, JournalPoint sealed, std::string& why) {
    const JournalPoint folded = std::max(sealed, m_Folded);
    if (!WriteWhole(values, folded, why)) return false;
    m_Folded = folded;
    // The store names the point it holds, so these removals need neither an order nor an fsync. The parts
    // found at the load are taken one by one, as their numbers can be far apart.
    size_t found = 0;
    for (; found < m_FoundParts.size() && m_FoundParts[found] < m_Folded.part; ++found)
        m_Files->Remove(JournalPath(m_FoundParts[found]));
    m_FoundParts.erase(m_FoundParts.begin(), m_FoundParts.begin() + std::ptrdiff_t(found));
    for (; m_OldestPart < m_Folded.part; ++m_OldestPart)
        m_Files->Remove(JournalPath(m_OldestPart));
    return true;
}

bool FileStoreBackend::Fail(std::string& why, const std::string& step, const std::filesystem::path& path) {
    why = "cannot " + step + " " + path.string() + ": " + m_Files->LastError();
    return false;
}

bool FileStoreBackend::Save(const StoreValues& values, std::string& why) {
    // The whole set as it is now: everything appended so far is in it.
    return Fold(values, SealJournal(), why);
}

bool FileStoreBackend::WriteWhole(const StoreValues& values, JournalPoint folded, std::string& why) {
    if (IsReadOnly()) return (why = "the store in " + m_Dir.string() + " is read only", false);
    if (m_DamagedMainInPlace) {
        std::filesystem::path aside;
        if (!SetAside(m_Main, aside)) return Fail(why, "move aside the damaged", m_Main);
        m_DamagedMainInPlace = false;
    }

    std::string data = Serialize(values, folded);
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

namespace {

void RunWriter(StoreBackend* backend, StoreWriter* w) {
#if defined(__linux__)
    // Woken at a frame's end, the writer must not take the game's core: a batch thread never preempts
    // the thread that woke it (same priority otherwise, so it never sits on the lock for long).
    sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
    std::unique_lock<std::mutex> lock(w->mutex);
    for (;;) {
        w->wake.wait(lock, [w] { return w->stop || w->requested != w->finished; });
        if (w->requested == w->finished) return; // stopped with nothing left to write
        StoreValues changes;
        changes.swap(w->incoming);
        const JournalPoint sealed = w->sealed;
        const uint64_t target = w->requested;
        lock.unlock();
        for (auto& [key, value] : changes)
            w->mirror.insert_or_assign(key, value);
        std::string why;
        const bool ok = backend->Fold(w->mirror, sealed, why);
        lock.lock();
        w->finished = target;
        w->failed = !ok;
        if (!ok) {
            w->failure = std::move(why);
            w->news = true;
        }
        w->done.notify_all();
    }
}

// Hands the frame's saves to the writer; returns the request number that covers them.
uint64_t HandOver(StoreState& state) {
    StoreWriter& w = *state.writer;
    const JournalPoint sealed = state.backend->SealJournal();
    uint64_t request = 0;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (w.incoming.empty()) {
            w.incoming.swap(state.saved);
        } else {
            for (auto& [key, value] : state.saved)
                w.incoming.insert_or_assign(key, value);
            state.saved.clear();
        }
        w.sealed = sealed;
        request = ++w.requested;
    }
    w.wake.notify_one();
    return request;
}

// A failed rewrite, said once on the game's thread. The journal still holds what it was to write.
bool ReportWriter(StoreState& state, bool wantResult) {
    if (!wantResult && !state.writer->news) return true;
    std::string failure;
    bool failed = false;
    {
        state.writer->news = false;
        std::lock_guard<std::mutex> lock(state.writer->mutex);
        failed = state.writer->failed;
        failure.swap(state.writer->failure);
    }
    if (!failure.empty()) StoreBackend::Report(true, "[Store] save failed: " + failure);
    return !failed;
}

} // namespace

void Store::Open(std::unique_ptr<StoreBackend> backend) {
    Close();
    StoreState& state = State();
    state.backend = std::move(backend);
    if (!state.backend) return;
    state.values = state.backend->Load();
    ++state.revision;
    if (state.backend->HasJournal() && !state.backend->IsReadOnly()) {
        state.writer = std::make_unique<StoreWriter>();
        state.writer->mirror = state.values;
        state.writer->thread = std::thread(RunWriter, state.backend.get(), state.writer.get());
    }
}

void Store::Close() {
    StoreState& state = State();
    if (state.writer) {
        Flush();
        state.writer->Stop();
        state.writer.reset();
    }
    state.backend.reset();
    state.values.clear();
    ++state.revision;
    state.unsaved.clear();
    state.saved.clear();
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
    if (state.writer) state.unsaved.insert_or_assign(key, value);
}

void Store::SetFloat(const std::string& key, float value) {
    StoreState& state = State();
    state.values[key] = value;
    ++state.revision;
    if (state.writer) state.unsaved.insert_or_assign(key, value);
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
    if (state.stubbed) {
        state.unsaved.clear();
        return true;
    }
    if (state.backend->IsReadOnly()) return false;
    std::string why;
    if (!state.writer) {
        if (state.backend->Save(state.values, why)) return true;
        Log(true, "[Store] save failed: " + why);
        return false;
    }
    if (state.unsaved.empty()) return true;
    const bool appended = state.backend->Append(state.unsaved, why);
    // Handed to the writer even when the append failed: the rewrite makes them durable all the same.
    if (state.saved.empty()) {
        state.saved.swap(state.unsaved);
    } else {
        for (auto& [key, value] : state.unsaved)
            state.saved.insert_or_assign(key, value);
        state.unsaved.clear();
    }
    if (!appended) Log(true, "[Store] save failed: " + why);
    return appended;
}

void Store::EndFrame() {
    StoreState& state = State();
    if (!state.writer) return;
    if (!state.saved.empty()) HandOver(state);
    ReportWriter(state, false);
}

bool Store::Flush() {
    StoreState& state = State();
    if (!state.writer) return true;
    const uint64_t target = state.saved.empty() ? 0 : HandOver(state);
    {
        std::unique_lock<std::mutex> lock(state.writer->mutex);
        const uint64_t wanted = target ? target : state.writer->requested;
        state.writer->done.wait(lock, [&] { return state.writer->finished >= wanted; });
    }
    return ReportWriter(state, true);
}

void Store::StubSaving(bool stubbed) {
    State().stubbed = stubbed;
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

std::filesystem::path Store::DefaultDataDir(const std::string& app) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative XDG paths are to be ignored.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / app;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : nullptr;
    }
    std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::path(".");
    return base / ".local" / "share" / app;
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
