// The store file as found on disk: whatever "store.dat" holds, loading never crashes, and what it loads
// survives a save and a fresh load unchanged. Each input is tried as it is and once more with the checksum of
// its end line made right, so that mutations reach the key lines behind the checksum.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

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

void Check(std::string_view file) {
    const auto& dir = fuzzsupport::ScratchDir();
    fuzzsupport::ClearDir(dir);
    fuzzsupport::WriteFile(dir / "store.dat", file);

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
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    Check(file);
    const std::string fixed = WithRightChecksum(file);
    if (!fixed.empty() && fixed != file) Check(fixed);
    return 0;
}
