// Kept apart from UiRenderer.cpp: the front ends' frame hook lives with them, and programs that only render
// (benchmarks, tools) must link without it.
#include "engine/platform/Platform.h"
#include "engine/render/UiRenderer.h"

namespace engine {

void UiRenderer::Install() {
    platform::SetDrawFrame(
        [](std::vector<uint8_t>& rgba, int width, int height) { Instance().DrawFrame(rgba, width, height); });
}

} // namespace engine
