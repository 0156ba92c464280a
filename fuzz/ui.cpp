// UI templates and particle files: one JSON text read as "templates/t.json" and as "particles/p.json", each
// copied into a live scene, its animators driven through every state and parameter, and a few frames run and
// drawn, so that numbers which parse but break play (huge counts, rates, durations) are caught as well.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Animator.h"

namespace {

// A few real sprites, loaded once, so that images and particles draw textures.
std::map<std::string, std::shared_ptr<engine::Sprite>>& Sprites() {
    static std::map<std::string, std::shared_ptr<engine::Sprite>> sprites;
    return sprites;
}

void Drive(engine::GameObject* instance) {
    if (!instance) return;
    for (auto* animator : instance->GetComponentsInChildren<engine::Animator>(true)) {
        if (!animator->Controller()) continue;
        for (const auto& p : animator->Controller()->Parameters()) {
            animator->SetTrigger(p.name);
            animator->SetBool(p.name, true);
        }
        for (const auto& s : animator->Controller()->States()) {
            animator->Play(s.name);
            animator->Advance(0.37f);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Quiet();
    engine::Resources::SetAssetsRoot(MEMODRAW_ASSETS_DIR);
    for (const char* name : {"particle_dot", "particle_star", "ui_panel", "ui_tile", "ui_sparkle"})
        if (auto sprite = engine::Resources::LoadSprite(name)) Sprites()[name] = sprite;
    Sprites()["dot"] = Sprites()["particle_dot"]; // the name the UI tests use
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto& root = fuzzsupport::ScratchDir();
    fuzzsupport::WriteFile(root / "templates" / "t.json", text);
    fuzzsupport::WriteFile(root / "particles" / "p.json", text);
    engine::Resources::SetAssetsRoot(root);
    for (const auto& [name, sprite] : Sprites())
        engine::Resources::AddSprite(name, sprite);

    engine::GameObject* canvas = fuzzsupport::StartWorld(108, 192, [](engine::GameObject&) {});

    for (engine::GameObject* tpl :
         {engine::Resources::LoadTemplate("t"), engine::Resources::LoadParticles("p")})
        if (tpl) Drive(engine::Instantiate(tpl, canvas));

    engine::UiRenderer renderer;
    for (float dt : {1.f / 60, 0.5f, 0.f, 3.f}) {
        engine::World::Frame(dt, {dt > 0.4f, {54, 96}});
        renderer.Render(108, 192);
    }

    fuzzsupport::StopWorld();
    engine::Resources::Clear();
    return 0;
}
