// Sprites: an image with its optional "images/NAME.json" (rect and border), drawn by the UI renderer as a
// simple, sliced, tiled and filled image, so that a rectangle or border that does not fit the picture is
// caught where it is used. Input: sections "@@ images/NAME.png" and "@@ images/NAME.json" (FuzzSupport.h).
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& root = fuzzsupport::ScratchDir();
    const auto sections = fuzzsupport::WriteAssets(root, data, size);
    engine::Resources::SetAssetsRoot(root);

    engine::GameObject* canvas = fuzzsupport::StartWorld(96, 160, [](engine::GameObject&) {});

    int made = 0;
    for (const auto& s : sections) {
        const std::string file = s.path.substr(s.path.find('/') + 1);
        if (s.path.rfind("images/", 0) != 0 || file.size() < 5 || file.substr(file.size() - 4) != ".png")
            continue;
        auto sprite = engine::Resources::LoadSprite(file.substr(0, file.size() - 4));
        if (!sprite) continue;
        // Every kind of image, each in a small and a large box.
        for (int kind = 0; kind < 4 && made < 32; ++kind) {
            for (float side : {7.f, 150.f}) {
                engine::GameObject* go = engine::GameObject::Create("I", canvas);
                go->Rect().sizeDelta = {side, side * 0.75f};
                auto* image = go->AddComponent<engine::Image>();
                image->SetSprite(sprite);
                image->SetType(engine::ImageType(kind));
                image->fillMethod = engine::FillMethod::Radial360;
                image->SetFillAmount(0.6f);
                ++made;
            }
        }
    }
    engine::World::Frame(1.f / 60, {});
    engine::UiRenderer renderer;
    renderer.Render(96, 160);

    fuzzsupport::StopWorld();
    engine::Resources::Clear();
    return 0;
}
