// The web front end: the game in a browser page's canvas. The browser calls one frame at a time
// (emscripten's main loop on requestAnimationFrame); there are no threads.
//
// - The canvas fills the page; its backing store is its CSS size times devicePixelRatio, capped so that the
//   game area is at most 1080 pixels wide (a frame stays fast). The game area takes the page's portrait
//   aspect from 9:16 to 9:21 (tall phones are filled) and is letterboxed beyond. The game renders at the
//   game area's size in backing pixels and the frame is put into the canvas 1:1, so it is sharp.
// - The browser's safe-area insets (env(safe-area-inset-top/bottom) with viewport-fit=cover, read through a
//   probe element of the page) become the screen's safe insets: the top and bottom controls keep clear of a
//   notch and a home indicator while the backgrounds fill the page.
// - The page's pointer glue (web/shell.js) hands over the primary pointer's presses, moves and releases in
//   CSS pixels of the canvas; here they become screen pixels (origin bottom-left) through the letterbox.
//   A press and its release between two frames still give the game one frame with the pointer held.
// - A hidden page pauses the app (OnApplicationPause(true)) and its clock; showing it resumes both.
// - The store lives in localStorage (WebStoreBackend); the haptic pop is navigator.vibrate.
// - While nothing can change (World::NextWake), the browser's frames run no game frame and present nothing;
//   input, the page shown again, a resize, a restored canvas or a handed-over callback wake the game.
// - Presenting: only the changed rectangles go to the browser, nothing when nothing changed. By default
//   with putImageData and a dirty rectangle (one for their bounding box when it adds few pixels);
//   ?present=webgl keeps the frame in a WebGL 2 texture, updates the changed rectangles with texSubImage2D
//   and draws it as one quad (measured against each other by scripts/web-bench.sh; the faster is the
//   default).
// - A script (?script=, the headless runner's lines) plays in place of the player's input at a fixed step,
//   one game frame per browser frame, and the page gets each frame's time (for the web benchmark); the
//   game stops on its last frame.
//
// The game's start-up (main, the options from the page's address) is src/WebMain.cpp.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/FrontEnd.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/ScriptRunner.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformAudio.h"
#include "engine/platform/Web.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

// clang-format off
EM_JS(void, memodraw_present, (const uint8_t* rgba, int w, int h, int x, int y, int dx, int dy, int dw, int dh), {
    // rgba: the framebuffer, w x h pixels, bottom row first, at (x, y) of the canvas; only its rectangle
    // (dx, dy, dw, dh) goes. The canvas is shown upside down (a CSS flip), so its rows are the framebuffer's
    // as they are: no copy to turn them over.
    var canvas = Module["canvas"];
    var state = Module["memodrawPresent"] || (Module["memodrawPresent"] = {});
    if (!state.ctx || state.canvas !== canvas) {
        state.canvas = canvas;
        state.ctx = canvas.getContext("2d", {alpha: false});
        state.image = null;
        canvas.style.transform = "scaleY(-1)";
    }
    if (!state.image || state.ptr !== rgba || state.image.width !== w || state.image.height !== h ||
        state.image.data.buffer !== HEAPU8.buffer) {
        // A view of the wasm memory: nothing is copied until putImageData.
        state.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
        state.ptr = rgba;
    }
    state.ctx.putImageData(state.image, x, y, dx, dy, dw, dh);
});

EM_JS(int, memodraw_gl_begin, (int w, int h), {
    // The WebGL 2 presenter's context, quad and a w x h texture; 1 when the texture is new (its content is
    // undefined until everything is uploaded), 0 when it is kept, -1 when there is no WebGL 2.
    var canvas = Module["canvas"];
    var state = Module["memodrawGl"] || (Module["memodrawGl"] = {});
    if (state.failed) return -1;
    var fresh = 0;
    if (!state.gl || state.canvas !== canvas || state.lost) {
        if (state.canvas !== canvas) {
            canvas.addEventListener("webglcontextlost", function(e) { e.preventDefault(); state.lost = true; });
            canvas.addEventListener("webglcontextrestored", function() { state.gl = null; state.lost = false; });
        }
        state.canvas = canvas;
        if (state.lost) return 0;
        var gl = canvas.getContext("webgl2", {alpha: false, antialias: false, depth: false, stencil: false,
                                              premultipliedAlpha: false, preserveDrawingBuffer: false});
        if (!gl) { state.failed = true; return -1; }
        var shader = function(type, text) {
            var sh = gl.createShader(type);
            gl.shaderSource(sh, text);
            gl.compileShader(sh);
            return sh;
        };
        var prog = gl.createProgram();
        // Each pixel fetches its own texel, at full precision: the canvas gets the frame's exact bytes.
        gl.attachShader(prog, shader(gl.VERTEX_SHADER, "#version 300 es\n" +
            "in vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }"));
        gl.attachShader(prog, shader(gl.FRAGMENT_SHADER, "#version 300 es\nprecision highp float;\n" +
            "uniform highp sampler2D t; uniform ivec2 o; out vec4 c;\n" +
            "void main() { c = texelFetch(t, ivec2(gl_FragCoord.xy) - o, 0); }"));
        gl.bindAttribLocation(prog, 0, "p");
        gl.linkProgram(prog);
        if (!gl.getProgramParameter(prog, gl.LINK_STATUS)) { state.failed = true; return -1; }
        gl.useProgram(prog);
        state.origin = gl.getUniformLocation(prog, "o");
        gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
        gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
        gl.enableVertexAttribArray(0);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
        state.texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, state.texture);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
        state.gl = gl;
        state.w = state.h = 0;
    }
    if (state.w !== w || state.h !== h) {
        var g = state.gl;
        g.texImage2D(g.TEXTURE_2D, 0, g.RGBA8, w, h, 0, g.RGBA, g.UNSIGNED_BYTE, null);
        state.w = w;
        state.h = h;
        fresh = 1;
    }
    return fresh;
});

EM_JS(void, memodraw_gl_upload, (const uint8_t* rgba, int w, int x, int y, int dw, int dh), {
    // rgba: the framebuffer, w pixels a row, bottom row first (as GL counts rows); (x, y, dw, dh) goes.
    var state = Module["memodrawGl"];
    var gl = state.gl;
    if (!gl || state.lost) return;
    gl.pixelStorei(gl.UNPACK_ROW_LENGTH, w);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, x, y, dw, dh, gl.RGBA, gl.UNSIGNED_BYTE, HEAPU8, rgba + (y * w + x) * 4);
});

EM_JS(void, memodraw_gl_draw, (int x, int y, int w, int h, int r, int g, int b), {
    // The texture as a quad at (x, y, w, h) of the canvas (top-left origin), the bars around it.
    var state = Module["memodrawGl"];
    var gl = state.gl;
    if (!gl || state.lost) return;
    var canvas = Module["canvas"];
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.clearColor(r / 255, g / 255, b / 255, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.viewport(x, canvas.height - y - h, w, h);
    gl.uniform2i(state.origin, x, canvas.height - y - h);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
});

EM_JS(void, memodraw_frame_stats, (double frame, double start, double ms, double presentMs, double pixels, int rects), {
    // A scripted frame: when it started and how long it took, for the page (the web benchmark). Also the
    // browser's time of the frame (its animation frame's timestamp): a frame that started late but within
    // its frame still shows on time.
    var timeline = document.timeline;
    var shown = timeline && timeline.currentTime !== null ? timeline.currentTime : start;
    if (typeof Module["onFrameStats"] === "function")
        Module["onFrameStats"](frame, start, ms, pixels, rects, shown, presentMs);
});

EM_JS(void, memodraw_fill_canvas, (int r, int g, int b), {
    var canvas = Module["canvas"];
    var ctx = canvas.getContext("2d", {alpha: false});
    ctx.fillStyle = "rgb(" + r + "," + g + "," + b + ")";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
});

EM_JS(void, memodraw_watch_canvas, (), {
    // A canvas whose context the browser dropped and gave back is blank: everything goes to it again.
    var canvas = Module["canvas"];
    var again = function() { Module["_memodraw_web_wake"](1); };
    canvas.addEventListener("contextrestored", again);
    canvas.addEventListener("webglcontextrestored", again);
});

EM_JS(void, memodraw_safe_insets, (double* out), {
    // The page's safe-area insets in CSS pixels, through a probe padded with env(safe-area-inset-*).
    var probe = document.getElementById("safe-area");
    var style = probe ? getComputedStyle(probe) : null;
    HEAPF64[out >> 3] = style ? parseFloat(style.paddingTop) || 0 : 0;
    HEAPF64[(out >> 3) + 1] = style ? parseFloat(style.paddingBottom) || 0 : 0;
});

EM_JS(void, memodraw_page_event, (const char* name, int a, int b), {
    // Tells the page (the loading screen, the tests) how the game is doing.
    if (typeof Module["onGameEvent"] === "function") Module["onGameEvent"](UTF8ToString(name), a, b);
});
// clang-format on

namespace {

using namespace engine;
using platform::FrontEndLoop;
using platform::InputLatch;
using platform::Letterbox;
using platform::WebPresent;

constexpr const char* c_Canvas = "#canvas";
// The content's reference height: a taller game area would cost more per frame and show nothing sharper.
constexpr double c_MaxGameHeight = 1920;
constexpr int c_ReferenceWidth = 1080, c_ReferenceHeight = 1920;
// Tall phones are filled up to 9:21; the game keeps to the width and grows in height.
constexpr int c_TallestHeight = 2520;
// A putImageData call costs about as much as handing over this many more pixels (headless chromium, CPU
// throttled 4x: about 0.02 ms a call, 1.7 ns a pixel).
constexpr long long c_PutCallPixels = 10000;
constexpr uint8_t c_BarColour[3] = {20, 20, 28}; // the letterbox bars, as on the desktop

struct WebState {
    // Canvas geometry.
    double cssWidth = 0, cssHeight = 0, dpr = 0;
    int backingWidth = 0, backingHeight = 0;
    double scale = 1; // backing pixels per CSS pixel
    Letterbox box;    // the game area in backing pixels

    FrontEndLoop loop; // the pointer as the page reported it, the clock, the pause

    WebPresent present = WebPresent::Canvas2D;
    bool presentAll = true; // the canvas was cleared (resized, restored): hand over the whole frame
    bool woken = true;      // input or a callback since the last frame: run one even when idle

    // A script playing in place of the player's input.
    std::ifstream scriptFile;
    std::unique_ptr<ScriptPlayer> script;
    float scriptDt = 1.f / 60.f;
    long long scriptFrames = 0;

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
    const int refH = Letterbox::PortraitHeight(float(cssW), float(cssH), c_ReferenceWidth, c_ReferenceHeight,
                                               c_TallestHeight);
    const Letterbox cssBox = Letterbox::Fit(float(cssW), float(cssH), c_ReferenceWidth, refH);
    const double maxHeight = c_MaxGameHeight * refH / c_ReferenceHeight; // the same 1080 pixels across
    g.scale = std::min(dpr > 0 ? dpr : 1.0, maxHeight / std::max(1.0, double(cssBox.height)));
    g.backingWidth = std::max(1, int(std::lround(cssW * g.scale)));
    g.backingHeight = std::max(1, int(std::lround(cssH * g.scale)));
    emscripten_set_canvas_element_size(c_Canvas, g.backingWidth, g.backingHeight);
    if (g.present == WebPresent::Canvas2D)
        memodraw_fill_canvas(c_BarColour[0], c_BarColour[1], c_BarColour[2]); // WebGL clears as it draws
    g.presentAll = true;

    // The game's screen is the game area in backing pixels.
    Letterbox area = Letterbox::Fit(float(g.backingWidth), float(g.backingHeight), c_ReferenceWidth, refH);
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

// The browser's safe-area insets as the game's screen sees them: only the part that reaches into the game
// area (bars above or below it already keep it clear). True when they changed.
bool UpdateSafeInsets() {
    double css[2] = {0, 0};
    memodraw_safe_insets(css);
    const double top = double(std::lround(css[0] * g.scale)) - double(g.box.y);
    const double bottom = double(std::lround(css[1] * g.scale)) -
                          (double(g.backingHeight) - double(g.box.y) - double(g.box.height));
    const int oldTop = Screen::safeTop(), oldBottom = Screen::safeBottom();
    Screen::SetSafeInsets(int(std::max(0.0, top)), int(std::max(0.0, bottom)));
    return Screen::safeTop() != oldTop || Screen::safeBottom() != oldBottom;
}

Vec2 ToScreen(double cssX, double cssY) {
    float sx = 0, sy = 0;
    g.box.ToScreen(float(cssX * g.scale), float(cssY * g.scale), sx, sy);
    return {sx, sy};
}

double NowSeconds() {
    return emscripten_get_now() / 1000.0;
}

void OnVisibility(bool hidden) {
    // A press cut short by the page going away does not stay held.
    if (!g.loop.SetPaused(hidden, NowSeconds())) return;
    g.woken = true;
    memodraw_page_event(hidden ? "paused" : "resumed", 0, 0);
}

EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    OnVisibility(e->hidden != 0);
    return EM_FALSE;
}

// The changed rectangles into the WebGL texture, then the texture drawn. False when there is no WebGL 2.
bool PresentWebGl(const Raster& fb, const std::vector<IntRect>& changed) {
    const int sw = fb.Width(), sh = fb.Height();
    const int begun = memodraw_gl_begin(sw, sh);
    if (begun < 0) return false;
    if (begun == 1) g.presentAll = true;
    if (!g.presentAll && changed.empty()) return true;
    if (g.presentAll) {
        memodraw_gl_upload(fb.Pixels(), sw, 0, 0, sw, sh);
        g.presentAll = false;
    } else {
        for (const IntRect& d : changed)
            memodraw_gl_upload(fb.Pixels(), sw, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
    }
    // The drawing buffer is not kept from frame to frame: every frame that presents draws it all.
    memodraw_gl_draw(int(g.box.x), int(g.box.y), sw, sh, c_BarColour[0], c_BarColour[1], c_BarColour[2]);
    return true;
}

void PresentCanvas2D(const Raster& fb, const std::vector<IntRect>& changed) {
    const int sw = fb.Width(), sh = fb.Height();
    // The canvas is shown upside down: the game area's top row is the canvas's row below the bar there.
    const int top = g.backingHeight - int(g.box.y) - sh;
    const auto put = [&](const IntRect& d) {
        memodraw_present(fb.Pixels(), sw, sh, int(g.box.x), top, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
    };
    if (g.presentAll) {
        put({0, 0, sw, sh});
        g.presentAll = false;
        return;
    }
    if (changed.empty()) return;
    IntRect box;
    long long area = 0;
    for (const IntRect& d : changed) {
        box = box.Union(d);
        area += d.Area();
    }
    // The framebuffer holds the whole frame, so the bounding box hands over the same pixels; it goes as one
    // call when the pixels it adds cost less than the calls it saves.
    if (box.Area() <= area + (long long)(changed.size() - 1) * c_PutCallPixels) {
        put(box);
        return;
    }
    for (const IntRect& d : changed)
        put(d);
}

// Hands the browser only what changed since the last frame, nothing when nothing did.
void Present() {
    const int sw = Screen::width(), sh = Screen::height();
    UiRenderer& ui = UiRenderer::Instance();
    const std::vector<IntRect>& changed = ui.FrameForPresent(sw, sh);
    const Raster& fb = ui.GetRaster();
    if (sw <= 0 || sh <= 0 || fb.Width() != sw || fb.Height() != sh) return;
    if (g.present == WebPresent::WebGl) {
        if (PresentWebGl(fb, changed)) return;
        Log::Error("no WebGL 2 in this browser: presenting with putImageData");
        g.present = WebPresent::Canvas2D;
        g.presentAll = true;
    }
    PresentCanvas2D(fb, changed);
}

// One frame of the script at its fixed step. At its end the page hears how it went and the game stands still
// on the last frame, as a headless run ends there (what the page shows can then be compared).
void ScriptFrame() {
    PointerState pointer;
    if (!g.script->Next(pointer)) {
        if (!g.script->Error().empty()) Log::Error(g.script->Error());
        memodraw_page_event("script-ended", g.script->Status(), int(g.scriptFrames));
        g.script.reset();
        g.scriptFile.close();
        emscripten_pause_main_loop();
        return;
    }
    const double start = emscripten_get_now();
    World::Frame(g.scriptDt, pointer);
    const double presenting = emscripten_get_now();
    Present();
    const double end = emscripten_get_now();
    const UiRenderer& r = UiRenderer::Instance();
    memodraw_frame_stats(double(++g.scriptFrames), start, end - start, end - presenting,
                         double(r.PixelsDrawn()), int(r.DamageRects().size()));
}

void Frame() {
    if (g.loop.Paused()) {
        g.loop.Frame(NowSeconds()); // keeps the clock's reference; runs nothing
        return;
    }
    const bool resized = UpdateCanvasSize();
    const bool insetsMoved = UpdateSafeInsets(); // also without a resize: the browser's bars come and go
    if (g.script) {
        ScriptFrame();
    } else {
        // Nothing can change until input or the next thing due: this browser frame runs nothing and the
        // canvas keeps what it shows.
        const bool woken = std::exchange(g.woken, false) || resized || insetsMoved || g.presentAll;
        if (!woken && g.loop.SleepFor(NowSeconds()) > 0) return;
        g.loop.Frame(NowSeconds());
        Present();
    }
    if (++g.frames == 1) memodraw_page_event("started", Screen::width(), Screen::height());
    if (Application::IsQuitRequested()) {
        Store::Save();
        emscripten_cancel_main_loop();
        memodraw_page_event("quit", 0, 0);
    }
}

} // namespace

namespace engine::platform {

void WebSetPresent(WebPresent how) {
    g.present = how;
}

void WebPrepareCanvas() {
    UpdateCanvasSize();
    UpdateSafeInsets();
}

bool WebPlayScript(const std::string& path, float dt) {
    g.scriptFile.open(path);
    if (!g.scriptFile.is_open()) {
        Log::Error("cannot open script " + path + ": not a readable file");
        return false;
    }
    ScriptRunner::Hooks hooks;
    hooks.dt = dt;
    // No screenshots in a page: a script line that asks for one ends the play with the reason.
    hooks.screenshot = [](const std::string&, std::string& why) {
        why = "no screenshots on the web";
        return false;
    };
    g.scriptDt = dt;
    g.script = std::make_unique<ScriptPlayer>(g.scriptFile, std::move(hooks));
    return true;
}

void WebPageEvent(const char* name, int a, int b) {
    memodraw_page_event(name, a, b);
}

void WebRunMainLoop() {
    StartWebAudio();
    // Callbacks handed over by the page's own callbacks (there are no threads) get a frame.
    MainThreadQueue::SetWakeHook([] { g.woken = true; });
    memodraw_watch_canvas();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChanged);
    g.loop.Start(NowSeconds());
    EmscriptenVisibilityChangeEvent vis;
    if (emscripten_get_visibility_status(&vis) == EMSCRIPTEN_RESULT_SUCCESS && vis.hidden) OnVisibility(true);
    emscripten_set_main_loop(Frame, 0, 0);
}

} // namespace engine::platform

extern "C" {

// The page's pointer glue. kind: 0 press, 1 move, 2 release, 3 cancel; x, y: CSS pixels from the canvas's
// top-left corner; mouse: 1 for a mouse (which hovers), 0 for a finger or a pen.
EMSCRIPTEN_KEEPALIVE void memodraw_web_pointer(int kind, double x, double y, int mouse) {
    InputLatch& pointer = g.loop.pointer;
    switch (kind) {
    case 0:
        if (pointer.Held()) return; // one pointer at a time
        EventSystem::SetPointerIsMouse(mouse != 0);
        pointer.Press(ToScreen(x, y));
        break;
    case 1:
        pointer.Move(ToScreen(x, y));
        break;
    case 2:
        pointer.Release(ToScreen(x, y));
        break;
    case 3: // the browser took the gesture over: a release where the pointer was
        pointer.Release(pointer.Position());
        break;
    default:
        break;
    }
    g.woken = true; // a hover too may change what shows
}

// The page's canvas lost what it showed (all: a restored context) or something else wants a frame.
EMSCRIPTEN_KEEPALIVE void memodraw_web_wake(int all) {
    g.woken = true;
    if (!all) return;
    g.presentAll = true;
    if (g.present == WebPresent::Canvas2D)
        memodraw_fill_canvas(c_BarColour[0], c_BarColour[1], c_BarColour[2]);
}

// Game frames run since start; idle browser frames run none (the page and its tests wait on it).
EMSCRIPTEN_KEEPALIVE double memodraw_web_frames() {
    return double(g.frames);
}

// The centre of the first active object with this name as it shows (turned or not), in CSS pixels from
// the canvas's top-left corner (what a tap on it needs); false when there is none. For the page's tests and
// for diagnostics.
EMSCRIPTEN_KEEPALIVE int memodraw_web_find(const char* name, double* out) {
    GameObject* obj = GameObject::Find(name ? name : "");
    if (!obj) return 0;
    const Vec2 c = obj->WorldTurn().Apply(obj->WorldRect().center()); // where it shows, turned or not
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
