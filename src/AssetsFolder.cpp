/*
 * Reads the executable's own path from /proc/self/exe and takes the first candidate folder that
 * exists.
 */
#include "AssetsFolder.h"

#include <filesystem>
#include <system_error>

std::string DefaultAssetsFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path dir = exe.parent_path();
        for (const fs::path& candidate : {dir / ".." / "share" / "memodraw" / "assets", dir / "assets"}) {
            // With ec, a missing or unreadable candidate counts as no instead of throwing.
            if (fs::is_directory(candidate, ec)) return candidate.lexically_normal().string();
        }
    }
    return "assets";
}
