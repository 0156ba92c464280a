// The renderer's place in the frame: the front ends' frame source, the render step, and the check that
// compares damaged frames with full redraws.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/UiRenderer.h"

namespace engine {

namespace {

// State of the check, shared by the render hook and the functions below for the whole run. An
// interval of 0 means off, and frames counts only those rendered while the check was on.
struct DamageCheck {
    int every = 0;
    long long frames = 0;
    long long mismatches = 0;
    std::unique_ptr<UiRenderer> reference; // full redraws
};
DamageCheck& Check() {
    static DamageCheck s_Check;
    return s_Check;
}

// The bounding box of the pixels where a and b differ; empty when they are the same.
IntRect DifferingBox(const Raster& a, const Raster& b) {
    IntRect box;
    const int w = a.Width(), h = a.Height();
    for (int y = 0; y < h; ++y) {
        const uint8_t* ra = a.PixelAt(0, y);
        const uint8_t* rb = b.PixelAt(0, y);
        // Equal rows are skipped whole, so the pixel loop runs only where something differs. Both
        // rasters must have the same size, since b is read within a's bounds.
        if (std::memcmp(ra, rb, size_t(w) * 4) == 0) continue;
        // The box is half-open: a lone differing pixel at (5, 7) adds {5, 7, 6, 8}.
        for (int x = 0; x < w; ++x)
            if (std::memcmp(ra + x * 4, rb + x * 4, 4) != 0) box = box.Union({x, y, x + 1, y + 1});
    }
    return box;
}

std::string Describe(const IntRect& r) {
    return std::to_string(r.x0) + "," + std::to_string(r.y0) + " to " + std::to_string(r.x1) + "," +
           std::to_string(r.y1);
}

void CompareWithFullRedraw(const UiRenderer& damaged, int width, int height) {
    DamageCheck& check = Check();
    // Built at the first comparison, so a second renderer exists only once the check has been
    // used.
    if (!check.reference) {
        check.reference = std::make_unique<UiRenderer>();
        check.reference->SetFullRedraw(true);
    }
    // With another background, pixels that no element covers would count as mismatches.
    check.reference->SetBackground(damaged.Background());
    check.reference->Render(width, height);
    const Raster& a = damaged.GetRaster();
    const Raster& b = check.reference->GetRaster();
    if (std::memcmp(a.Pixels(), b.Pixels(), size_t(width) * size_t(height) * 4) == 0) return;
    // Counted before the cut-off below, so DamageMismatches keeps growing after the log goes
    // quiet.
    ++check.mismatches;
    if (check.mismatches > 3) return; // the first ones tell the story
    std::string rects;
    for (const IntRect& r : damaged.DamageRects())
        rects += (rects.empty() ? "" : "; ") + Describe(r);
    Log::Error("damage check: frame " + std::to_string(Time::frameCount()) + " in scene " +
               std::to_string(SceneManager::ActiveSceneIndex()) + " differs from a full redraw in " +
               Describe(DifferingBox(a, b)) + " (redrawn: " + (rects.empty() ? "nothing" : rects) + ")");
}

} // namespace

void UiRenderer::SetDamageCheck(int everyNthFrame) {
    Check().every = std::max(0, everyNthFrame);
}

long long UiRenderer::DamageMismatches() {
    return Check().mismatches;
}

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
        DamageCheck& check = Check();
        // The interval is tested first, which keeps the modulo from dividing by zero and the
        // counter still while the check is off. With an interval of 3, the 3rd, 6th and 9th
        // counted frames are compared.
        if (check.every > 0 && ++check.frames % check.every == 0)
            CompareWithFullRedraw(r, Screen::width(), Screen::height());
    });
}

} // namespace engine
