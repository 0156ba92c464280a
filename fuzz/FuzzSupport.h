#pragma once
// What the fuzz targets share: quiet logs, a scratch folder per process (the parsers under test read real
// files, so their own size and type checks are part of what is fuzzed), and a way to carry several files in
// one input.
//
// A multi-file input is a list of sections, each starting at a line "@@ folder/name.ext" and running up to
// the next such line. Only the assets folders and plain names are written; anything else is skipped.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace fuzzsupport {

// Drops every log line: the targets feed hostile input on purpose, and printing is slow.
inline void Quiet() {
    engine::Log::SetSink([](bool, const std::string&) {});
    engine::Store::SetLogSink([](bool, const std::string&) {});
}

// A booted world of a width x height screen whose scene is one object "Canvas" (with a canvas), filled by
// build; returns the canvas. Each input starts from a world of its own.
template <class Build> engine::GameObject* StartWorld(int width, int height, Build build) {
    engine::World::Shutdown();
    engine::Time::Reset();
    engine::Input::Reset();
    engine::Screen::SetSize(width, height);
    engine::SceneManager::RegisterScene(0, [build] {
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        build(*canvas);
    });
    engine::World::Boot(0);
    engine::EventSystem::Install();
    return engine::GameObject::Find("Canvas");
}

inline void StopWorld() {
    engine::World::Shutdown();
    engine::EventSystem::Reset();
}

// A fresh folder for this process, in memory when /dev/shm is there; removed at a normal exit. Folders of
// processes that are gone (a crash, libFuzzer's fork mode) are swept away when the next one starts.
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path base = "/dev/shm";
        if (!fs::is_directory(base, ec)) base = fs::temp_directory_path(ec);
        const std::string prefix = "memodraw-fuzz-";
        for (const auto& entry : fs::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
        }
        fs::path mine = base / (prefix + std::to_string(::getpid()));
        fs::remove_all(mine, ec);
        if (!fs::create_directories(mine, ec)) std::abort();
        std::atexit([] { std::filesystem::remove_all(ScratchDir()); });
        return mine;
    }();
    return dir;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

// Empties the folder but keeps it.
inline void ClearDir(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

struct Section {
    std::string path; // "data/level_sun.json"
    std::string_view bytes;
};

inline bool IsAssetPath(const std::string& path) {
    static const char* const folders[] = {"data/", "settings/", "images/", "templates/", "particles/"};
    std::string rest;
    for (const char* folder : folders)
        if (path.rfind(folder, 0) == 0) rest = path.substr(std::string_view(folder).size());
    if (rest.empty() || rest.size() > 64 || rest[0] == '.' || rest.find("..") != std::string::npos)
        return false;
    for (char ch : rest)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.'))
            return false;
    return true;
}

inline std::vector<Section> Sections(std::string_view data) {
    // Where each header line begins.
    std::vector<size_t> heads;
    for (size_t at = data.rfind("@@ ", 0) == 0 ? 0 : data.find("\n@@ "); at != std::string_view::npos;
         at = data.find("\n@@ ", at + 1)) {
        heads.push_back(at == 0 && data[0] == '@' ? 0 : at + 1);
        if (heads.size() == 64) break;
    }
    std::vector<Section> out;
    for (size_t i = 0; i < heads.size(); ++i) {
        const size_t end = i + 1 < heads.size() ? heads[i + 1] - 1 : data.size(); // before the next's newline
        const size_t nameEnd = std::min(data.find('\n', heads[i]), end);
        const size_t bodyBegin = std::min(nameEnd + 1, end);
        out.push_back({std::string(data.substr(heads[i] + 3, nameEnd - heads[i] - 3)),
                       data.substr(bodyBegin, end - bodyBegin)});
    }
    return out;
}

// Writes the input's sections as an assets folder (emptied first); returns what was written.
inline std::vector<Section> WriteAssets(const std::filesystem::path& root, const uint8_t* data, size_t size) {
    ClearDir(root);
    std::vector<Section> written;
    for (auto& s : Sections(std::string_view(reinterpret_cast<const char*>(data), size))) {
        if (!IsAssetPath(s.path)) continue;
        WriteFile(root / s.path, s.bytes);
        written.push_back(std::move(s));
    }
    return written;
}

} // namespace fuzzsupport
