// Linked with the whole engine library and nothing else (cmake/Tests.cmake): an engine symbol that only a
// front end or the game defines fails this link. Run, it boots a world, draws a frame through the front
// ends' frame hook and keeps a value in the store.
#include <cstdio>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Store.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Image.h"

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "engine alone: %s\n", what);
    return 1;
}

} // namespace

int main() {
    using namespace engine;
    constexpr int c_W = 4, c_H = 2;
    Screen::SetSize(c_W, c_H);
    CanvasScaler::SetReferenceResolution({float(c_W), float(c_H)});
    SceneManager::RegisterScene(0, [] {
        GameObject* go = GameObject::Create("red");
        RectTransform& t = go->Rect();
        t.anchorMin = {0, 0};
        t.anchorMax = {1, 1};
        t.sizeDelta = {0, 0};
        go->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    });
    World::Boot(0);
    UiRenderer::Install(true);
    World::Frame(0.1f, {});

    const platform::DrawFrame& draw = platform::GetDrawFrame();
    if (!draw) return Fail("the renderer set no frame hook");
    std::vector<uint8_t> frame;
    draw(frame, c_W, c_H);
    if (frame.size() != size_t(c_W * c_H * 4)) return Fail("the frame has the wrong size");
    for (size_t i = 0; i < frame.size(); i += 4)
        if (frame[i] != 255 || frame[i + 1] != 0 || frame[i + 2] != 0 || frame[i + 3] != 255)
            return Fail("the frame is not the scene's red image");

    Store::OpenInMemory();
    Store::SetInt("answer", 42);
    if (Store::GetInt("answer") != 42) return Fail("the store lost a value");
    Store::Close();

    platform::SetDrawFrame(nullptr);
    World::Shutdown();
    std::puts("engine alone: a frame drawn and a value stored");
    return 0;
}
