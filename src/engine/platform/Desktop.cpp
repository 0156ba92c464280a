// The desktop front end: an SDL2 window with the game area letterboxed at 9:16, vsync pacing, mouse and
// touch as the primary pointer, focus loss pausing the app and its clock.
#include <SDL.h>

#include <chrono>
#include <vector>

#include "engine/FrontEnd.h"
#include "engine/Log.h"
#include "engine/Store.h"
#include "engine/World.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformAudio.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/EventSystem.h"
#include "services/haptics/LocalVibration.h"

namespace engine::platform {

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
    SDL_Window* window = SDL_CreateWindow("MemoDraw", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                          960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
    // Pops are counted, not logged: a line for each would bury the game's own lines.
    services::Vibration::SetInstance(std::make_unique<services::LocalVibration>(false));
    const int sw = config.screenWidth, sh = config.screenHeight;
    // The texture keeps the framebuffer's rows (bottom row first) and is flipped when drawn, so that a
    // changed rectangle goes up straight from the framebuffer, with no copy of the frame.
    auto makeTexture = [&] {
        return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, sw, sh);
    };
    SDL_Texture* texture = makeTexture();
    bool uploadAll = true; // a new texture holds nothing yet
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

    while (running && !Application::IsQuitRequested()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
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
        loop.Frame(seconds());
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
            } else {
                for (const IntRect& r : changed)
                    upload(r);
            }
        }
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        Letterbox box = Letterbox::Fit(float(ow), float(oh), sw, sh);
        SDL_Rect dst{int(box.x), int(box.y), int(box.width), int(box.height)};
        SDL_SetRenderDrawColor(renderer, 20, 20, 28, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopyEx(renderer, texture, nullptr, &dst, 0.0, nullptr, SDL_FLIP_VERTICAL);
        SDL_RenderPresent(renderer); // vsync paces the loop
    }
    StopDesktopAudio();
    Store::Save();
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

} // namespace engine::platform
