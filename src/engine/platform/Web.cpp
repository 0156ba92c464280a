// The web front end: the game in a browser page's canvas. The browser calls one frame at a time
// (emscripten's main loop on requestAnimationFrame); there are no threads.
//
// - The canvas fills the page; its backing store is its CSS size times devicePixelRatio, capped so that the
//   9:16 game area is at most c_MaxGameHeight pixels tall (a frame stays fast). The game renders at the
//   game area's size in backing pixels and the frame is put into the canvas 1:1, so it is sharp.
// - The page's pointer glue (web/shell.js) hands over the primary pointer's presses, moves and releases in
//   CSS pixels of the canvas; here they become screen pixels (origin bottom-left) through the letterbox.
//   A press and its release between two frames still give the game one frame with the pointer held.
// - A hidden page pauses the app (OnApplicationPause(true)) and its clock; showing it resumes both.
// - The store lives in localStorage (WebStoreBackend); the haptic pop is navigator.vibrate.
//
// The page's address may carry the runner's options as a query: ?seed=3&clock=2024-01-02T10:00:00&dev=1
// &scene=1&level=1&piece=0,0 and the ads stand-in's ads-fill, ads-latency, ... (see memodraw --help).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GameBoot.h"
#include "ads/AdsStartup.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WebStoreBackend.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "services/haptics/WebVibration.h"

// clang-format off
EM_JS(void, memodraw_present, (const uint8_t* rgba, int w, int h, int x, int y), {
    // rgba: w x h pixels, top row first, put at (x, y) of the canvas.
    var canvas = Module["canvas"];
    var state = Module["memodrawPresent"] || (Module["memodrawPresent"] = {});
    if (!state.ctx || state.canvas !== canvas) {
        state.canvas = canvas;
        state.ctx = canvas.getContext("2d", {alpha: false});
        state.image = null;
    }
    if (!state.image || state.ptr !== rgba || state.image.width !== w || state.image.height !== h ||
        state.image.data.buffer !== HEAPU8.buffer) {
        // A view of the wasm memory: nothing is copied until putImageData.
        state.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
        state.ptr = rgba;
    }
    state.ctx.putImageData(state.image, x, y);
});

EM_JS(void, memodraw_fill_canvas, (int r, int g, int b), {
    var canvas = Module["canvas"];
    var ctx = canvas.getContext("2d", {alpha: false});
    ctx.fillStyle = "rgb(" + r + "," + g + "," + b + ")";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
});

EM_JS(void, memodraw_page_event, (const char* name, int a, int b), {
    // Tells the page (the loading screen, the tests) how the game is doing.
    if (typeof Module["onGameEvent"] === "function") Module["onGameEvent"](UTF8ToString(name), a, b);
});
// clang-format on

namespace {

using namespace engine;
using platform::Letterbox;

constexpr const char* c_Canvas = "#canvas";
// The content's reference height: a taller game area would cost more per frame and show nothing sharper.
constexpr double c_MaxGameHeight = 1920;
constexpr int c_ReferenceWidth = 1080, c_ReferenceHeight = 1920;
constexpr uint8_t c_BarColour[3] = {20, 20, 28}; // the letterbox bars, as on the desktop

struct WebState {
    // Canvas geometry.
    double cssWidth = 0, cssHeight = 0, dpr = 0;
    int backingWidth = 0, backingHeight = 0;
    double scale = 1; // backing pixels per CSS pixel
    Letterbox box;    // the game area in backing pixels

    // The pointer as the page reported it, and what the next frame sees.
    PointerState pointer;
    bool pressUnseen = false;       // went down since the last frame
    bool releaseAfterFrame = false; // released before any frame saw the press

    std::vector<uint8_t> frame;   // bottom row first, as the renderer draws
    std::vector<uint8_t> flipped; // top row first, as the canvas wants
    double lastTime = 0;
    bool paused = false;
    long long frames = 0;
} g;

// Backing store and game area for the canvas's current CSS size; true when something changed.
bool UpdateCanvasSize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(c_Canvas, &cssW, &cssH);
    const double dpr = emscripten_get_device_pixel_ratio();
    if (cssW == g.cssWidth && cssH == g.cssHeight && dpr == g.dpr && g.backingWidth > 0) return false;
    g.cssWidth = cssW;
    g.cssHeight = cssH;
    g.dpr = dpr;
    if (cssW < 1 || cssH < 1) cssW = cssH = 1; // a hidden or collapsed page: keep going at a tiny size
    const Letterbox cssBox = Letterbox::Fit(float(cssW), float(cssH), c_ReferenceWidth, c_ReferenceHeight);
    g.scale = std::min(dpr > 0 ? dpr : 1.0, c_MaxGameHeight / std::max(1.0, double(cssBox.height)));
    g.backingWidth = std::max(1, int(std::lround(cssW * g.scale)));
    g.backingHeight = std::max(1, int(std::lround(cssH * g.scale)));
    emscripten_set_canvas_element_size(c_Canvas, g.backingWidth, g.backingHeight);
    memodraw_fill_canvas(c_BarColour[0], c_BarColour[1], c_BarColour[2]);

    // The game's screen is the game area in backing pixels.
    Letterbox area =
        Letterbox::Fit(float(g.backingWidth), float(g.backingHeight), c_ReferenceWidth, c_ReferenceHeight);
    const int sw = std::max(16, int(area.width)), sh = std::max(16, int(area.height));
    g.box = Letterbox::Fit(float(g.backingWidth), float(g.backingHeight), sw, sh);
    g.box.width = float(sw); // exactly the screen, so that a frame lands 1:1
    g.box.height = float(sh);
    g.box.x = std::floor((float(g.backingWidth) - float(sw)) * 0.5f);
    g.box.y = std::floor((float(g.backingHeight) - float(sh)) * 0.5f);
    Screen::SetSize(sw, sh);
    memodraw_page_event("resize", sw, sh);
    return true;
}

void SetPointer(double cssX, double cssY) {
    float sx = 0, sy = 0;
    g.box.ToScreen(float(cssX * g.scale), float(cssY * g.scale), sx, sy);
    g.pointer.position = {sx, sy};
}

void OnVisibility(bool hidden) {
    if (hidden == g.paused) return;
    g.paused = hidden;
    Application::SetPaused(hidden);
    if (hidden) {
        // A press cut short by the page going away must not stay held.
        g.pointer.held = false;
        g.pressUnseen = g.releaseAfterFrame = false;
    }
    g.lastTime = emscripten_get_now(); // the clock stood still while hidden
    memodraw_page_event(hidden ? "paused" : "resumed", 0, 0);
}

EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    OnVisibility(e->hidden != 0);
    return EM_FALSE;
}

void Present() {
    const int sw = Screen::width(), sh = Screen::height();
    const size_t row = size_t(sw) * 4, bytes = row * size_t(sh);
    if (g.frame.size() != bytes) g.frame.assign(bytes, 0);
    if (const platform::DrawFrame& draw = platform::GetDrawFrame()) draw(g.frame, sw, sh);
    if (g.flipped.size() != bytes) g.flipped.assign(bytes, 0);
    for (int y = 0; y < sh; ++y)
        std::memcpy(g.flipped.data() + size_t(y) * row, g.frame.data() + size_t(sh - 1 - y) * row, row);
    memodraw_present(g.flipped.data(), sw, sh, int(g.box.x), int(g.box.y));
}

void Frame() {
    const double now = emscripten_get_now();
    float dt = float((now - g.lastTime) / 1000.0);
    g.lastTime = now;
    if (g.paused) return;
    if (!(dt > 0)) dt = 1.f / 60.f;
    if (dt > 0.1f) dt = 0.1f; // a long stall must not jump the game ahead
    UpdateCanvasSize();

    PointerState p = g.pointer;
    if (g.releaseAfterFrame) p.held = true; // the press and its release came within one frame
    g.pressUnseen = false;
    World::Frame(dt, p);
    if (g.releaseAfterFrame) {
        g.releaseAfterFrame = false;
        g.pointer.held = false; // released in the next frame
    }
    Present();
    if (++g.frames == 1) memodraw_page_event("started", Screen::width(), Screen::height());
    if (Application::IsQuitRequested()) {
        Store::Save();
        emscripten_cancel_main_loop();
        memodraw_page_event("quit", 0, 0);
    }
}

// Reads the runner's options from the page's query; returns an error for the console, empty when fine.
std::string ParseOptions(int argc, char** argv, GameBootOptions& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        char* end = nullptr;
        if (name == "--seed") {
            o.seed = std::strtoll(value.c_str(), &end, 10);
            if (!end || *end || value.empty()) return "seed needs a number";
        } else if (name == "--clock") {
            LocalDateTime t;
            if (!LocalDateTime::Parse(value, t)) return "clock needs YYYY-MM-DDTHH:MM:SS";
            o.clock = value;
        } else if (name == "--dev") {
            o.dev = value != "0" && value != "false";
        } else if (name == "--scene") {
            if (value != "0" && value != "1") return "scene needs 0 or 1";
            o.firstScene = value == "1" ? 1 : 0;
        } else if (name == "--level") {
            o.game.level = int(std::strtol(value.c_str(), &end, 10));
            if (!end || *end || value.empty()) return "level needs a level ID";
        } else if (name == "--piece") {
            int r = 0, c = 0;
            char comma = 0;
            if (std::sscanf(value.c_str(), "%d%c%d", &r, &comma, &c) != 3 || comma != ',')
                return "piece needs ROW,COL";
            o.game.pieceRow = r;
            o.game.pieceColumn = c;
            o.game.hasPiece = true;
        } else if (IsAdsOption(name)) {
            if (!ParseAdsOption(name, value)) return name.substr(2) + " has no valid value";
        } else {
            return "unknown option " + name.substr(2);
        }
    }
    return {};
}

} // namespace

// The frame source (the renderer's Install sets it); the native runner has these in its headless front end.
namespace engine::platform {
namespace {
DrawFrame& Draw() {
    static DrawFrame d;
    return d;
}
} // namespace
void SetDrawFrame(DrawFrame draw) {
    Draw() = std::move(draw);
}
const DrawFrame& GetDrawFrame() {
    return Draw();
}
} // namespace engine::platform

extern "C" {

// The page's pointer glue. kind: 0 press, 1 move, 2 release, 3 cancel; x, y: CSS pixels from the canvas's
// top-left corner; mouse: 1 for a mouse (which hovers), 0 for a finger or a pen.
EMSCRIPTEN_KEEPALIVE void memodraw_web_pointer(int kind, double x, double y, int mouse) {
    switch (kind) {
    case 0:
        if (g.pointer.held) return; // one pointer at a time
        EventSystem::SetPointerIsMouse(mouse != 0);
        SetPointer(x, y);
        g.pointer.held = true;
        g.pressUnseen = true;
        g.releaseAfterFrame = false;
        break;
    case 1:
        SetPointer(x, y);
        break;
    case 2:
    case 3:
        if (!g.pointer.held) return;
        if (kind == 2) SetPointer(x, y);
        if (g.pressUnseen)
            g.releaseAfterFrame = true; // let one frame see the press first
        else
            g.pointer.held = false;
        break;
    default:
        break;
    }
}

// Frames run since start (the page and its tests wait on it).
EMSCRIPTEN_KEEPALIVE double memodraw_web_frames() {
    return double(g.frames);
}

// The centre of the first active object with this name, in CSS pixels from the canvas's top-left corner
// (what a tap on it needs); false when there is none. For the page's tests and for diagnostics.
EMSCRIPTEN_KEEPALIVE int memodraw_web_find(const char* name, double* out) {
    GameObject* obj = GameObject::Find(name ? name : "");
    if (!obj) return 0;
    const Vec2 c = obj->WorldRect().center();
    const double bx = g.box.x + double(c.x) / Screen::width() * g.box.width;
    const double by = g.box.y + (1.0 - double(c.y) / Screen::height()) * g.box.height;
    out[0] = bx / g.scale;
    out[1] = by / g.scale;
    return 1;
}

// The text of the first label on or under the first active object with this name (malloc'd, for the page
// to free), or null when there is none.
EMSCRIPTEN_KEEPALIVE char* memodraw_web_text(const char* name) {
    GameObject* obj = GameObject::Find(name ? name : "");
    const Text* label = obj ? obj->GetComponentInChildren<Text>() : nullptr;
    if (!label) return nullptr;
    char* out = static_cast<char*>(std::malloc(label->text().size() + 1));
    std::memcpy(out, label->text().c_str(), label->text().size() + 1);
    return out;
}
}

int main(int argc, char** argv) {
    // Information lines to the console's log, errors to its error stream (where the page's tests look).
    Log::SetSink([](bool isError, const std::string& line) {
        emscripten_log(isError ? EM_LOG_ERROR : EM_LOG_CONSOLE, "%s", line.c_str());
    });
    // A store that cannot be written (private mode, a full quota) says so once; the game goes on with its
    // progress in memory, and every later save would only repeat the same line.
    Store::SetLogSink([](bool isError, const std::string& line) {
        static bool s_Reported = false;
        if (!isError) return Log::Info(line);
        if (line.rfind("[Store] ", 0) == 0) {
            if (s_Reported && line.rfind("[Store] save failed", 0) == 0) return;
            if (!s_Reported) {
                s_Reported = true;
                return Log::Error(line + " (progress is kept for this visit only)");
            }
        }
        Log::Error(line);
    });

    GameBootOptions boot;
    std::string err = ParseOptions(argc, argv, boot);
    if (!err.empty()) Log::Error("memodraw: " + err + " (ignored)");
    boot.assets = "/assets";
    boot.store = std::make_unique<platform::WebStoreBackend>();
    boot.analyticsDir.clear(); // the analytics stand-in's log would only grow the page's memory
    boot.renderInFrame = true;

    g.lastTime = emscripten_get_now();
    UpdateCanvasSize();
    boot.screenWidth = Screen::width();
    boot.screenHeight = Screen::height();
    services::Vibration::SetInstance(std::make_unique<services::WebVibration>());
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChanged);

    if (!BootGame(boot)) {
        memodraw_page_event("failed", 0, 0);
        return 1;
    }
    EmscriptenVisibilityChangeEvent vis;
    if (emscripten_get_visibility_status(&vis) == EMSCRIPTEN_RESULT_SUCCESS && vis.hidden) OnVisibility(true);
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
