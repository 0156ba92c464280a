// Kept apart from UiRenderer.cpp: the front ends' frame hook lives with them, and programs that only render
// (benchmarks, tools) must link without it.
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/UiRenderer.h"

namespace engine {

void UiRenderer::Install(bool renderInFrame) {
    platform::SetDrawFrame(
        [](std::vector<uint8_t>& rgba, int width, int height) { Instance().DrawFrame(rgba, width, height); });
    Instance().m_FrameReady = false;
    if (!renderInFrame) {
        World::SetRenderHook(nullptr);
        return;
    }
    World::SetRenderHook([] {
        UiRenderer& r = Instance();
        r.Render(Screen::width(), Screen::height());
        r.m_FrameReady = true;
    });
}

} // namespace engine
