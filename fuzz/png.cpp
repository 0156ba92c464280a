// Image files as the assets folder holds them: any bytes as "images/f.png" decode to a whole picture or
// to nothing, through both the plain reader and the texture cache.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "engine/Resources.h"
#include "engine/render/Png.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Quiet();
    engine::Resources::SetAssetsRoot(fuzzsupport::ScratchDir());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzzsupport::ScratchDir() / "images" / "f.png";
    fuzzsupport::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (engine::LoadPng(path.string(), w, h, rgba)) {
        if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) std::abort();
    } else if (w != 0 || h != 0 || !rgba.empty()) {
        std::abort();
    }

    engine::Resources::Clear();
    if (auto tex = engine::Resources::LoadTexture("f")) {
        if (tex->width() != w || tex->height() != h) std::abort();
    }
    engine::Resources::Clear();
    return 0;
}
