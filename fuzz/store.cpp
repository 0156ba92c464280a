// The store's folder as found on disk: whatever "store.dat" and its journal hold, loading never crashes or
// hangs, and what it loads survives a save and a fresh load unchanged. The input is "store.dat", then
// optionally more files, each after a line "@@ NAME" (store.dat.bak or store.journal-N). Each input is tried
// as it is and once more with every checksum made right (the store's end line, each journal record's), so
// that mutations reach the lines behind the checksums.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "engine/Store.h"

namespace {

uint32_t StoreCrc(std::string_view data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// The input with the last line's third field ("END <tab> count <tab> crc") set to the checksum of the lines
// before it; empty when there is no such line.
std::string WithRightChecksum(std::string_view data) {
    if (data.size() < 2 || data.back() != '\n') return {};
    const size_t endStart = data.rfind('\n', data.size() - 2) + 1; // 0 when there is no earlier line
    const std::string_view endLine = data.substr(endStart, data.size() - 1 - endStart);
    const size_t tab = endLine.find('\t', 4);
    if (!endLine.starts_with("END\t") || tab == std::string_view::npos) return {};
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", StoreCrc(data.substr(0, endStart)));
    return std::string(data.substr(0, endStart)) + std::string(endLine.substr(0, tab + 1)) + crc + "\n";
}

// A journal part with each record's checksum made right, as far as its records are whole.
std::string JournalWithRightChecksums(std::string_view part) {
    constexpr std::string_view header = "MEMODRAW_JOURNAL 1\n";
    if (!part.starts_with(header)) return std::string(part);
    std::string out(header);
    std::string_view rest = part.substr(header.size());
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        const std::string_view head = rest.substr(0, eol);
        const size_t tab = head.rfind('\t');
        if (eol == std::string_view::npos || !head.starts_with("R\t") || tab < 3) break;
        size_t bytes = 0;
        const auto [end, ec] = std::from_chars(head.data() + 2, head.data() + tab, bytes);
        if (ec != std::errc() || end != head.data() + tab || rest.size() - eol - 1 < bytes) break;
        const std::string_view payload = rest.substr(eol + 1, bytes);
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08x", StoreCrc(payload));
        out += std::string(head.substr(0, tab + 1)) + crc + "\n";
        out += payload;
        rest.remove_prefix(eol + 1 + bytes);
    }
    return out += rest;
}

struct StoreFolder {
    std::string store;
    std::vector<std::pair<std::string, std::string>> others; // file name, bytes
    bool operator==(const StoreFolder&) const = default;
};

bool IsStoreFileName(std::string_view name) {
    constexpr std::string_view journal = "store.journal-";
    if (name == "store.dat.bak") return true;
    if (!name.starts_with(journal) || name.size() == journal.size() || name.size() > journal.size() + 3)
        return false;
    return std::all_of(name.begin() + journal.size(), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Splits an input at its lines "@@ NAME"; each file keeps the newline before the next such line.
StoreFolder Split(std::string_view data) {
    StoreFolder folder;
    std::string_view name = "store.dat";
    for (int files = 0; files < 8; ++files) {
        const size_t next = data.find("\n@@ ");
        const std::string_view body = data.substr(0, next == std::string_view::npos ? data.size() : next + 1);
        if (name == "store.dat")
            folder.store = body;
        else if (IsStoreFileName(name))
            folder.others.emplace_back(name, body);
        if (next == std::string_view::npos) break;
        data.remove_prefix(next + 4);
        const size_t eol = data.find('\n');
        name = data.substr(0, eol);
        data.remove_prefix(eol == std::string_view::npos ? data.size() : eol + 1);
    }
    return folder;
}

StoreFolder WithRightChecksums(const StoreFolder& folder) {
    StoreFolder fixed = folder;
    if (std::string store = WithRightChecksum(folder.store); !store.empty()) fixed.store = store;
    for (auto& [name, bytes] : fixed.others)
        if (name != "store.dat.bak") bytes = JournalWithRightChecksums(bytes);
    return fixed;
}

bool SameValues(const engine::StoreValues& a, const engine::StoreValues& b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.index() != ib->second.index()) return false;
        if (const float* fa = std::get_if<float>(&ia->second)) {
            const float fb = std::get<float>(ib->second);
            if (!(*fa == fb || (std::isnan(*fa) && std::isnan(fb)))) return false;
        } else if (std::get<int>(ia->second) != std::get<int>(ib->second)) {
            return false;
        }
    }
    return true;
}

void Check(const StoreFolder& files) {
    const auto& dir = fuzzsupport::ScratchDir();
    fuzzsupport::ClearDir(dir);
    fuzzsupport::WriteFile(dir / "store.dat", files.store);
    for (const auto& [name, bytes] : files.others)
        fuzzsupport::WriteFile(dir / name, bytes);

    engine::StoreValues loaded;
    {
        engine::FileStoreBackend backend(dir);
        loaded = backend.Load();
        std::string why;
        if (!backend.Save(loaded, why)) return; // a store this version must not overwrite
    }
    {
        engine::FileStoreBackend again(dir);
        if (!SameValues(loaded, again.Load())) std::abort();
    }

    // The --dump-store listing of the same keys.
    engine::Store::Open(std::make_unique<engine::MemoryStoreBackend>());
    for (const auto& [key, value] : loaded) {
        if (const int* i = std::get_if<int>(&value))
            engine::Store::SetInt(key, *i);
        else
            engine::Store::SetFloat(key, std::get<float>(value));
    }
    std::ostringstream dump;
    engine::Store::Dump(dump);
    engine::Store::Close();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const StoreFolder files = Split(std::string_view(reinterpret_cast<const char*>(data), size));
    Check(files);
    const StoreFolder fixed = WithRightChecksums(files);
    if (fixed != files) Check(fixed);
    return 0;
}
