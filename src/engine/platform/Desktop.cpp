// The desktop front end: an SDL2 window, vsync pacing, mouse and touch as the primary pointer, focus loss
// pausing the app and its clock. While nothing moves it sleeps until input, the next timed wake-up or a
// callback handed over from another thread. The window may take any portrait aspect from 9:16 to 9:21 and
// is filled, as a tall phone's page is: the game's screen keeps its width and takes the window's aspect in
// height; beyond that range the game area is letterboxed.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/FrontEnd.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Store.h"
#include "engine/World.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformAudio.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/EventSystem.h"

namespace engine::platform {

namespace {
// The screen heights a window fills for a screen this wide: 9:16 to 9:21.
int DesktopShortestHeight(int screenW) {
    return int(std::lround(double(screenW) * 16.0 / 9.0));
}
int DesktopTallestHeight(int screenW) {
    return int(std::lround(double(screenW) * 21.0 / 9.0));
}
} // namespace

int RunDesktop(const RunConfig& config) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // a touch must not also arrive as a mouse click
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#if defined(__linux__)
    // Without an X or Wayland display SDL may fall back to an off-screen driver; that is no window.
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) return -1;
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return -1;
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        return -1;
    }
    int sw = config.screenWidth, sh = config.screenHeight;
    const int minH = DesktopShortestHeight(sw), maxH = DesktopTallestHeight(sw);
    // A screen given outside the portrait range keeps its size whatever the window's shape.
    const bool followsWindow = sh >= minH && sh <= maxH;
    // Half the screen's size, smaller where the display is not tall enough for it.
    int windowW = 540, windowH = int(std::lround(540.0 * double(sh) / double(sw)));
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && windowH > usable.h * 9 / 10) {
        windowW = std::max(1, windowW * (usable.h * 9 / 10) / windowH);
        windowH = usable.h * 9 / 10;
    }
    SDL_Window* window =
        SDL_CreateWindow(config.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowW,
                         windowH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        SDL_Quit();
        return -1;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_DestroyWindow(window);
        SDL_Quit();
        return -1;
    }
    // The texture keeps the framebuffer's rows (bottom row first) and is flipped when drawn, so that a
    // changed rectangle goes up straight from the framebuffer, with no copy of the frame.
    auto makeTexture = [&] {
        return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, sw, sh);
    };
    SDL_Texture* texture = makeTexture();
    bool uploadAll = true;  // a new texture holds nothing yet
    bool presentAll = true; // the window shows nothing yet, or lost what it showed (exposed, resized)
    SDL_RendererInfo info{};
    const bool vsync = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    // Another thread's callback wakes a sleeping loop with an event of our own; one in the queue is enough.
    static std::atomic<bool> s_WakePending{false};
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    if (wakeEvent != Uint32(-1))
        MainThreadQueue::SetWakeHook([wakeEvent] {
            if (s_WakePending.exchange(true)) return;
            SDL_Event wake{};
            wake.type = wakeEvent;
            if (SDL_PushEvent(&wake) != 1) s_WakePending = false; // not queued: the next post tries again
        });
    FrontEndLoop loop;
    SDL_FingerID finger = 0;
    bool fingerDown = false, running = true;
    auto seconds = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    loop.Start(seconds());
    StartDesktopAudio();

    auto windowToScreen = [&](float wx, float wy) {
        int ww = 0, wh = 0; // mouse and finger positions come in window (logical) units
        SDL_GetWindowSize(window, &ww, &wh);
        Letterbox box = Letterbox::Fit(float(ww), float(wh), sw, sh);
        float sx = 0, sy = 0;
        box.ToScreen(wx, wy, sx, sy);
        return Vec2{sx, sy};
    };

    // Without vsync (or with nothing to present) frames are paced by the clock instead.
    const auto paceFrom = [&](double frameStart) {
        const double left = frameStart + double(c_NominalFrameStep) - seconds();
        if (left > 0) SDL_Delay(Uint32(std::ceil(left * 1000)));
    };

    while (running && !Application::IsQuitRequested()) {
        SDL_Event e;
        bool woken = false; // any event gets a frame: a hover, a window change, a handed-over callback
        while (SDL_PollEvent(&e)) {
            woken = true;
            if (e.type == wakeEvent) s_WakePending = false;
            switch (e.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_RENDER_DEVICE_RESET: // textures are lost with the device
                SDL_DestroyTexture(texture);
                texture = makeTexture();
                uploadAll = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
                uploadAll = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    loop.SetPaused(true, seconds());
                    fingerDown = false;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                           e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    loop.SetPaused(false, seconds());
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                    presentAll = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    EventSystem::SetPointerIsMouse(true);
                    loop.pointer.Press(windowToScreen(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    loop.pointer.Release(windowToScreen(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    loop.pointer.Move(windowToScreen(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // One finger only: the first one down drives the pointer until it lifts.
                if (e.type == SDL_FINGERDOWN && fingerDown) break;
                if (e.type != SDL_FINGERDOWN && (!fingerDown || e.tfinger.fingerId != finger)) break;
                int ww = 0, wh = 0;
                SDL_GetWindowSize(window, &ww, &wh);
                const Vec2 at = windowToScreen(e.tfinger.x * float(ww), e.tfinger.y * float(wh));
                if (e.type == SDL_FINGERDOWN) {
                    EventSystem::SetPointerIsMouse(false); // no hover on a touch screen
                    fingerDown = true;
                    finger = e.tfinger.fingerId;
                    loop.pointer.Press(at);
                } else if (e.type == SDL_FINGERUP) {
                    fingerDown = false;
                    loop.pointer.Release(at);
                } else {
                    loop.pointer.Move(at);
                }
                break;
            }
            default:
                break;
            }
        }
        if (loop.Paused()) {
            SDL_WaitEventTimeout(nullptr, 100); // sleep until something happens; no busy wait
            continue;
        }
        if (!woken && !presentAll) {
            // Nothing to draw and nothing running: sleep until input or the next thing due.
            const double sleep = loop.SleepFor(seconds());
            if (std::isinf(sleep)) {
                SDL_WaitEvent(nullptr);
                continue;
            }
            if (sleep > 0) {
                SDL_WaitEventTimeout(nullptr, int(std::min(std::ceil(sleep * 1000), 1e9)));
                continue;
            }
        }
        // The window's shape sets the screen's height before the frame is laid out.
        if (followsWindow) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window, &ww, &wh);
            const int fitted = Letterbox::PortraitHeight(float(ww), float(wh), sw, minH, maxH);
            if (fitted != sh) {
                sh = fitted;
                Screen::SetSize(sw, sh); // a new framebuffer size: the next frame is drawn whole
                SDL_DestroyTexture(texture);
                texture = makeTexture();
                uploadAll = true;
            }
        }
        const double frameStart = seconds();
        loop.Frame(frameStart);
        // Only what changed goes up; the window's own redraws (exposed, resized, restored) draw the whole
        // texture, which holds every pixel of the last frame.
        UiRenderer& ui = UiRenderer::Instance();
        const std::vector<IntRect>& changed = ui.FrameForPresent(sw, sh);
        const uint8_t* fb = ui.GetRaster().Pixels();
        if (texture && ui.GetRaster().Width() == sw && ui.GetRaster().Height() == sh) {
            const auto upload = [&](const IntRect& r) {
                const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
                SDL_UpdateTexture(texture, &rect, fb + (size_t(r.y0) * size_t(sw) + size_t(r.x0)) * 4,
                                  sw * 4);
            };
            if (uploadAll) {
                upload({0, 0, sw, sh});
                uploadAll = false;
                presentAll = true;
            } else {
                for (const IntRect& r : changed)
                    upload(r);
            }
        }
        if (changed.empty() && !presentAll) {
            paceFrom(frameStart); // the window still shows this frame
            continue;
        }
        presentAll = false;
        // The whole texture goes on screen at every present: the window's earlier contents are not kept.
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        Letterbox box = Letterbox::Fit(float(ow), float(oh), sw, sh);
        SDL_Rect dst{int(box.x), int(box.y), int(box.width), int(box.height)};
        SDL_SetRenderDrawColor(renderer, 20, 20, 28, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopyEx(renderer, texture, nullptr, &dst, 0.0, nullptr, SDL_FLIP_VERTICAL);
        SDL_RenderPresent(renderer); // vsync paces the loop
        if (!vsync) paceFrom(frameStart);
    }
    MainThreadQueue::SetWakeHook(nullptr);
    StopDesktopAudio();
    Store::Save();
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

} // namespace engine::platform
