/*
 * Builds a fixed game screen or a scrolling level menu and offers each frame in two forms: drawn
 * live through Raster, or as a list of ready composites for a reference compositor. The
 * constructor adds the elements in paint order, then Flatten gives each its pixel box, its fade
 * and, where needed, a pre-drawn image. After that the drawing methods just read the scene, and
 * both forms take the scroll from ScrollX, so one frame number means the same content in either.
 * Elements point at textures that m_Textures owns. The timing helpers at the end return medians of
 * NowMs differences.
 */
#include "RenderBenchScene.h"

#include "GameEffects.h"
#include "engine/Texture.h"
#include "engine/render/Png.h"
#include "engine/render/UiRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#if !defined(__EMSCRIPTEN__) && defined(__unix__)
#include <time.h>
#endif

using namespace engine;

namespace bench {

namespace {

using Rgba = std::array<uint8_t, 4>;

// f gives the colour of each pixel by column and row. The texture counts as opaque when no pixel
// has an alpha below 255, which later decides whether it may be copied instead of blended.
template <class F> std::unique_ptr<BenchTexture> MakeTexture(int w, int h, F f) {
    auto t = std::make_unique<BenchTexture>();
    t->w = w;
    t->h = h;
    t->pixels.resize(size_t(w) * size_t(h) * 4);
    bool opaque = true;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba p = f(x, y);
            std::copy(p.begin(), p.end(), t->pixels.begin() + (ptrdiff_t(y) * w + x) * 4);
            opaque = opaque && p[3] == 255;
        }
    }
    t->opaque = opaque;
    return t;
}

uint8_t Clamp8(float v) {
    return uint8_t(std::clamp(int(std::lround(v)), 0, 255));
}

// Coverage of a shape edge: 1 inside, 0 outside, a one-pixel ramp across the edge (signed distance d).
float EdgeAlpha(float d) {
    // On the edge itself (d = 0) the coverage is 0.5; it reaches 1 half a pixel inside and 0 half
    // a pixel outside.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Signed distance to the edge, negative inside: the distance to the rectangle shrunk by the
// radius, less the radius. For 64 x 64 with radius 22 the centre has qx = qy = -10 and gives -32,
// while (0.5, 0.5) has 21.5 each and gives about 8.4, outside the rounded corner.
float RoundedRectDistance(float x, float y, float w, float h, float radius) {
    const float qx = std::abs(x - w * 0.5f) - (w * 0.5f - radius);
    const float qy = std::abs(y - h * 0.5f) - (h * 0.5f - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A small deterministic generator, so that every run draws the same strokes.
struct Lcg {
    uint32_t state;
    uint32_t Next() { return state = state * 1664525u + 1013904223u; }
    // The low bits of such a generator repeat after short cycles. The upper 24 are used, which a
    // float holds exactly, so the result runs from 0 to just below 1.
    float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }
};

// A drawing layer: strokes of a round brush in the grade colours, the rest unpainted. At scale s the
// layer is 1 / s of the screen size, with the brush and its steps shrunk alike.
std::unique_ptr<BenchTexture> MakeLayer(int size, uint32_t seed, int strokes, int s = 1) {
    auto t = MakeTexture(size, size, [](int, int) { return Rgba{0, 0, 0, 0}; });
    Lcg rng{seed};
    // Both are taken before the loops, where another s counts the strokes. At scale 2 the radius
    // is 7 and the step 4.5, so 60 steps cover 270 texels, the same 540 screen pixels as at scale
    // 1.
    const int radius = 14 / s;
    const float stride = 9.0f / float(s);
    for (int s = 0; s < strokes; ++s) {
        float x = rng.Unit() * size, y = rng.Unit() * size;
        float angle = rng.Unit() * 6.283f;
        for (int step = 0; step < 60; ++step) {
            angle += (rng.Unit() - 0.5f) * 0.6f;
            x = std::clamp(x + std::cos(angle) * stride, 0.0f, float(size - 1));
            y = std::clamp(y + std::sin(angle) * stride, 0.0f, float(size - 1));
            const bool inside = std::hypot(x - size * 0.5f, y - size * 0.5f) < size * 0.38f;
            const Rgba colour = inside ? Rgba{0, 0, 255, 255} : Rgba{255, 0, 0, 255};
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int px = int(x) + dx, py = int(y) + dy;
                    if (px < 0 || py < 0 || px >= size || py >= size) continue;
                    uint8_t* p = t->pixels.data() + (size_t(py) * size_t(size) + size_t(px)) * 4;
                    if (p[3] == 0) std::copy(colour.begin(), colour.end(), p);
                }
            }
        }
    }
    t->opaque = false;
    return t;
}

// Milliseconds of processor time of this thread where the system tells it (so that time spent waiting
// while other processes have the cores does not count), wall time elsewhere.
double NowMs() {
#if !defined(__EMSCRIPTEN__) && defined(__unix__) && defined(CLOCK_THREAD_CPUTIME_ID)
    // The origin of the clock is arbitrary, so readings matter as differences on one thread. Work
    // that a timed function hands to other threads is not in them.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
#else
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

} // namespace

RenderBenchScene::RenderBenchScene(Kind kind, int width, int height, const std::string& assetsDir)
    : m_Kind(kind), m_Width(width), m_Height(height), m_AssetsDir(assetsDir), m_Font(Font::Default()) {
    if (kind != Kind::Menu) {
        BuildGame();
    } else {
        BuildMenu();
    }
    // Flatten needs the finished elements: the builders set colours, borders and offsets after Add
    // has returned, and the flattened image holds them.
    for (BenchElement& e : m_Elements)
        Flatten(e);
}

// Returns null when there is no assets folder or the file can't be read; the caller then keeps its
// synthetic textures.
std::unique_ptr<BenchTexture> RenderBenchScene::LoadShipped(const std::string& name) const {
    if (m_AssetsDir.empty()) return nullptr;
    auto t = std::make_unique<BenchTexture>();
    if (!LoadPng(m_AssetsDir + "/images/" + name, t->w, t->h, t->pixels)) return nullptr;
    t->opaque = true;
    for (size_t i = 3; i < t->pixels.size(); i += 4)
        t->opaque = t->opaque && t->pixels[i] == 255;
    return t;
}

// The callers finish with the returned reference before they add another element, as the list may
// move its contents when it grows. tex isn't owned and must outlive the element.
BenchElement& RenderBenchScene::Add(ElementType type, const BenchTexture* tex, RectF dst) {
    BenchElement e;
    e.type = type;
    e.tex = tex;
    e.dst = dst;
    m_Elements.push_back(std::move(e));
    return m_Elements.back();
}

BenchElement& RenderBenchScene::AddText(const std::string& text, float size, RectF dst, ColorF colour,
                                        HAlign align) {
    BenchElement& e = Add(ElementType::Text, nullptr, dst);
    e.text = text;
    e.textSize = size;
    e.style = {align, VAlign::Middle, false, 1.0f};
    e.state.color = colour;
    return e;
}

// Positions are fixed pixels laid out for 1080 x 1920: the picture takes 40 + 1000 + 40 across,
// and the top bar ends at 1700 + 220. Another size changes the background and the widths of a few
// elements but doesn't move the rest. The order of the Add calls is the paint order.
void RenderBenchScene::BuildGame() {
    const int w = m_Width, h = m_Height;
    // Half-resolution content is what the shipped assets are (540 x 960 backgrounds, 512 x 512 pictures
    // and layers): the same frame, but every big layer is magnified twice while drawing.
    const int s = m_Kind == Kind::GameHalfResolution ? 2 : 1;
    auto background = MakeTexture(w / s, h / s, [&, s](int x, int y) {
        // Texels are turned into full-size coordinates first, so the pattern looks the same at
        // either resolution: at s = 2 texel 100 is computed as pixel 200.
        x *= s;
        y *= s;
        const int band = ((x + y) / 64) % 2;
        return Rgba{Clamp8(40 + 60.0f * y / h + band * 8), Clamp8(90 + 40.0f * x / w), 160, 255};
    });
    const int pic = 1000;
    auto picture = MakeTexture(pic / s, pic / s, [&, s](int x, int y) {
        x *= s;
        y *= s;
        const float d = std::hypot(x - pic * 0.5f, y - pic * 0.5f) - 380.0f -
                        40.0f * std::sin(std::atan2(y - 500.0f, x - 500.0f) * 5.0f);
        return Rgba{Clamp8(230 - x * 0.05f), Clamp8(120 + y * 0.1f), 40, Clamp8(255 * EdgeAlpha(d))};
    });
    auto checker = MakeTexture(pic / s, pic / s, [s](int x, int y) {
        x *= s;
        y *= s;
        return ((x / 50 + y / 50) % 2) ? Rgba{250, 220, 120, 255} : Rgba{240, 160, 90, 255};
    });
    auto stripes = MakeTexture(pic / s, pic / s, [s](int x, int y) {
        x *= s;
        y *= s;
        return ((x + y) / 40) % 2 ? Rgba{90, 170, 230, 255} : Rgba{0, 0, 0, 0};
    });
    auto dots = MakeTexture(pic / s, pic / s, [s](int x, int y) {
        x *= s;
        y *= s;
        const float d = std::hypot(float(x % 50) - 25.0f, float(y % 50) - 25.0f) - 16.0f;
        return Rgba{255, 255, 255, Clamp8(180 * EdgeAlpha(d))};
    });
    auto panel = MakeTexture(64, 64, [](int x, int y) {
        return Rgba{255, 255, 255,
                    Clamp8(255 * EdgeAlpha(RoundedRectDistance(x + 0.5f, y + 0.5f, 64, 64, 22)))};
    });
    auto star = MakeTexture(96, 96, [](int x, int y) {
        const float dx = x + 0.5f - 48.0f, dy = y + 0.5f - 48.0f;
        // The outline radius swings five times between 44 * 0.24 = 10.56 and 44. The shift of a
        // quarter turn puts one tip at 90 degrees, since 5 * 90 - 90 is a full turn.
        const float r = 44.0f * (0.62f + 0.38f * std::cos(5.0f * std::atan2(dy, dx) - 1.5708f));
        return Rgba{255, 210, 40, Clamp8(255 * EdgeAlpha(std::hypot(dx, dy) - r))};
    });
    auto icon = MakeTexture(96, 96, [](int x, int y) {
        return Rgba{255, 255, 255,
                    Clamp8(255 * EdgeAlpha(std::hypot(x + 0.5f - 48.0f, y + 0.5f - 48.0f) - 44.0f))};
    });
    auto bar = MakeTexture(256, 32, [](int x, int) { return Rgba{Clamp8(60 + x * 0.5f), 200, 90, 255}; });
    if (m_Kind == Kind::GameHalfResolution) {
        // The game's own pixels where it has them: synthetic gradients and checks repeat rows, which a
        // renderer that reuses fetched rows would be flattered by.
        auto shippedBackground = LoadShipped("bg_meadow.png");
        auto shippedPicture = LoadShipped("cat_0_1.png");
        auto pattern = LoadShipped("pattern_checks.png");
        // Shipped images replace the synthetic ones together or not at all, and the cover must be
        // opaque like the checker it replaces. This has to happen before the Add calls, which
        // store raw pointers.
        if (shippedBackground && shippedPicture && pattern && pattern->opaque) {
            background = std::move(shippedBackground);
            picture = std::move(shippedPicture);
            // The cover at half resolution: the pattern repeated over it, as the game tiles it.
            const BenchTexture& p = *pattern;
            checker = MakeTexture(pic / s, pic / s, [&p](int x, int y) {
                const uint8_t* q = p.pixels.data() + (size_t(y % p.h) * size_t(p.w) + size_t(x % p.w)) * 4;
                return Rgba{q[0], q[1], q[2], q[3]};
            });
            m_ShippedImages = true;
        }
    }
    auto spark = MakeTexture(32, 32, [](int x, int y) {
        const float d = std::hypot(x + 0.5f - 16.0f, y + 0.5f - 16.0f) / 16.0f;
        return Rgba{255, 255, 255, Clamp8(255 * std::max(0.0f, 1.0f - d * d))};
    });

    const RectF picRect = RectF::FromSize(40, 420, pic, pic);
    Add(ElementType::Image, background.get(), RectF::FromSize(0, 0, float(w), float(h)));
    Add(ElementType::Image, picture.get(), picRect);
    Add(ElementType::Image, checker.get(), picRect);
    Add(ElementType::Image, stripes.get(), picRect);
    Add(ElementType::Image, dots.get(), picRect).state.alpha = 0.85f; // a cover fading in
    std::unique_ptr<BenchTexture> layers[4];
    // Fixed seeds (17, 118, 219, 320) give each layer its own strokes and repeat them in each run.
    // The fourth gets 30 strokes instead of 12.
    for (int i = 0; i < 4; ++i)
        layers[i] = MakeLayer(pic / s, 17u + uint32_t(i) * 101u, i == 3 ? 30 : 12, s);
    if (m_Kind == Kind::GameHalfResolution) {
        // As the game draws its layers: three coats of ink, each in its paint colour, and the graded
        // reveal, all through the effects the game registers.
        GameEffects::Register();
        const EffectDefinition* ink = UiRenderer::FindEffect(GameEffects::c_DrawingLayer);
        const EffectDefinition* reveal = UiRenderer::FindEffect(GameEffects::c_GradedReveal);
        // The game's paint colours (GameSceneBuilder keeps them to itself).
        const ColorF paint[3] = {
            {0.33f, 0.21f, 0.62f, 1}, {0.97f, 0.52f, 0.16f, 1}, {0.05f, 0.58f, 0.55f, 1}};
        for (int i = 0; i < 4; ++i) {
            BenchElement& e = Add(ElementType::Smooth, layers[i].get(), picRect);
            e.smooth = (i == 3 ? reveal : ink)->smooth;
            if (i < 3) e.state.color = paint[i];
            // The strokes go through a temporary Texture because SmoothField::Update is given one.
            // MarkChanged reports the whole area, since the memcpy writes the pixels directly.
            // e.smooth has to be set by now, as its radius goes into the field.
            Texture source(layers[i]->w, layers[i]->h, "bench layer");
            std::memcpy(static_cast<void*>(source.MutablePixels()), layers[i]->pixels.data(),
                        layers[i]->pixels.size());
            source.MarkChanged({0, 0, layers[i]->w, layers[i]->h});
            source.Apply();
            e.field = std::make_shared<SmoothField>();
            e.field->Update(source, e.smooth.radius);
        }
    } else {
        BenchElement& ink = Add(ElementType::Layer, layers[0].get(), picRect);
        ink.colours = LayerColours::Tint;
        ink.state.color = {0.15f, 0.1f, 0.45f, 1.0f};
        Add(ElementType::Layer, layers[1].get(), picRect);
        Add(ElementType::Layer, layers[2].get(), picRect);
        Add(ElementType::Layer, layers[3].get(), picRect); // the check layer
    }

    // HUD.
    BenchElement& top = Add(ElementType::Sliced, panel.get(), RectF::FromSize(0, 1700, float(w), 220));
    // The 24 pixel borders hold the panel's rounded corners of radius 22, so slicing stretches
    // just the straight parts. The panel is white, so the state colour decides how it looks.
    top.borders = {24, 24, 24, 24};
    top.state.color = {0.1f, 0.12f, 0.25f, 0.85f};
    AddText("Level 3 - Piece 2", 54, RectF::FromSize(40, 1760, 760, 100), {1, 1, 1, 1}, HAlign::Left);
    BenchElement& home = Add(ElementType::Sliced, panel.get(), RectF::FromSize(900, 1730, 150, 150));
    home.borders = {24, 24, 24, 24};
    home.state.color = {0.95f, 0.5f, 0.3f, 1};
    Add(ElementType::Image, icon.get(), RectF::FromSize(927, 1757, 96, 96));
    BenchElement& track = Add(ElementType::Sliced, panel.get(), RectF::FromSize(140, 1560, 800, 60));
    track.borders = {24, 24, 24, 24};
    track.state.color = {0.2f, 0.2f, 0.2f, 0.6f};
    BenchElement& fill = Add(ElementType::Filled, bar.get(), RectF::FromSize(150, 1570, 780, 40));
    fill.fill = {FillMethod::Horizontal, 0.62f, 0, true};
    for (int i = 0; i < 3; ++i)
        Add(ElementType::Image, star.get(), RectF::FromSize(330 + 160.0f * i, 1440, 96, 96));
    AddText("3", 160, RectF::FromSize(40, 1430, 200, 240), {1, 1, 1, 1}, HAlign::Left);
    const char* labels[2] = {"DONE", "FINISH"};
    for (int i = 0; i < 2; ++i) {
        BenchElement& button =
            Add(ElementType::Sliced, panel.get(), RectF::FromSize(120 + 460.0f * i, 120, 380, 150));
        button.borders = {24, 24, 24, 24};
        button.state.color = i == 0 ? ColorF{0.2f, 0.4f, 0.95f, 1} : ColorF{0.9f, 0.25f, 0.25f, 1};
        AddText(labels[i], 56, RectF::FromSize(120 + 460.0f * i, 120, 380, 150), {1, 1, 1, 1});
    }
    for (int i = 0; i < 3; ++i) {
        BenchElement& toggle =
            Add(ElementType::Image, icon.get(), RectF::FromSize(330 + 162.0f * i, 300, 96, 96));
        toggle.state.color = {0.3f + 0.3f * i, 0.3f, 0.8f, 1};
    }
    AddText("87.5% precision", 64, RectF::FromSize(0, 20, float(w), 90), {1, 1, 1, 1});
    BenchElement& sparks = Add(ElementType::Particles, spark.get(), RectF::FromSize(400, 760, 280, 280));
    Lcg rng{99};
    for (int i = 0; i < 24; ++i) {
        // Positions start 14 pixels, half a spark's size, inside the 280 pixel rectangle, so x
        // runs from 414 to 666; Flatten draws no more than that rectangle. The braced list is
        // evaluated left to right, which fixes the order of the random numbers.
        sparks.particles.push_back({400 + 14 + rng.Unit() * 252,
                                    760 + 14 + rng.Unit() * 252,
                                    28,
                                    {1, 0.8f + 0.2f * rng.Unit(), 0.4f, 0.9f}});
    }

    // Moving a unique_ptr leaves the texture itself where it is, so the raw pointers held by the
    // elements remain valid.
    for (auto* t : {&background, &picture, &checker, &stripes, &dots, &panel, &star, &icon, &bar, &spark})
        m_Textures.push_back(std::move(*t));
    for (auto& l : layers)
        m_Textures.push_back(std::move(l));
}

void RenderBenchScene::BuildMenu() {
    const int w = m_Width, h = m_Height;
    auto background = MakeTexture(w, h, [&](int x, int y) {
        return Rgba{Clamp8(250 - 50.0f * y / h), Clamp8(200 + 30.0f * x / w),
                    Clamp8(150 + ((x / 90 + y / 90) % 2) * 10), 255};
    });
    auto panel = MakeTexture(64, 64, [](int x, int y) {
        return Rgba{255, 255, 255,
                    Clamp8(255 * EdgeAlpha(RoundedRectDistance(x + 0.5f, y + 0.5f, 64, 64, 22)))};
    });
    auto thumbnail = MakeTexture(800, 800, [](int x, int y) {
        return Rgba{Clamp8(60 + x * 0.2f), Clamp8(80 + y * 0.2f), Clamp8(200 - (x + y) * 0.08f), 255};
    });
    auto hidden = MakeTexture(128, 128, [](int x, int y) {
        // Adding 128 keeps the remainder positive, as C++ gives a negative one for a negative
        // operand: x = 0, y = 10 gives 118 % 32 = 22, no line, where -10 would pass the test. The
        // lines repeat every 32 pixels, a divisor of 128, so the texture tiles without a seam.
        const bool line = (x + y) % 32 < 6 || (x - y + 128) % 32 < 6;
        return line ? Rgba{255, 255, 255, 255} : Rgba{120, 110, 200, 255};
    });
    auto icon = MakeTexture(96, 96, [](int x, int y) {
        return Rgba{255, 255, 255,
                    Clamp8(255 * EdgeAlpha(std::hypot(x + 0.5f - 48.0f, y + 0.5f - 48.0f) - 44.0f))};
    });

    Add(ElementType::Image, background.get(), RectF::FromSize(0, 0, float(w), float(h)));
    BenchElement& header = Add(ElementType::Sliced, panel.get(), RectF::FromSize(0, 1720, float(w), 200));
    header.borders = {24, 24, 24, 24};
    header.state.color = {0.2f, 0.25f, 0.5f, 0.9f};
    AddText("Choose a level", 72, RectF::FromSize(0, 1720, float(w), 200), {1, 1, 1, 1});

    m_ListClip = {0, 260, float(w), 1680};
    for (int i = 0; i < 6; ++i) {
        const float cx = 90 + 1000.0f * i, cy = 330;
        BenchElement& card = Add(ElementType::Sliced, panel.get(), RectF::FromSize(cx, cy, 900, 1300));
        card.borders = {24, 24, 24, 24};
        card.scrolls = true;
        AddText("Level " + std::to_string(i + 1), 60, RectF::FromSize(cx + 40, cy + 1160, 820, 100),
                {0.2f, 0.2f, 0.3f, 1}, HAlign::Left)
            .scrolls = true;
        Add(ElementType::Image, thumbnail.get(), RectF::FromSize(cx + 50, cy + 300, 800, 800)).scrolls = true;
        // A 3 x 3 grid of pieces; the ones not completed carry the hidden pattern, continuous across tiles.
        const float tile = 266;
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                // Nine consecutive numbers modulo 9 hold four values below 4, so each card shows
                // four finished pieces and five covers, shifted by one from card to card.
                if ((row * 3 + col + i) % 9 < 4) continue; // completed
                BenchElement& cover =
                    Add(ElementType::Tiled, hidden.get(),
                        RectF::FromSize(cx + 50 + 267.0f * col, cy + 300 + 267.0f * (2 - row), tile, tile));
                // The offset counts repeats of the 128 pixel texture: column 1 starts 266 / 128,
                // about 2.08, further on. Rows count downwards while y grows upwards, hence the
                // minus sign here and the 2 - row above.
                cover.offset = {tile / 128.0f * col, -(tile / 128.0f * row)};
                cover.scrolls = true;
            }
        }
        AddText(std::to_string(9 - i) + "/27", 56, RectF::FromSize(cx + 40, cy + 150, 820, 100),
                {0.2f, 0.2f, 0.3f, 1})
            .scrolls = true;
        if (i >= 3) {
            BenchElement& lock =
                Add(ElementType::Image, icon.get(), RectF::FromSize(cx + 402, cy + 652, 96, 96));
            lock.state.color = {0.3f, 0.3f, 0.3f, 0.9f};
            lock.scrolls = true;
        }
    }
    BenchElement& footer = Add(ElementType::Sliced, panel.get(), RectF::FromSize(0, 0, float(w), 240));
    footer.borders = {24, 24, 24, 24};
    footer.state.color = {0.2f, 0.25f, 0.5f, 0.9f};
    for (int i = 0; i < 3; ++i)
        Add(ElementType::Image, icon.get(), RectF::FromSize(200 + 292.0f * i, 72, 96, 96));

    for (auto* t : {&background, &panel, &thumbnail, &hidden, &icon})
        m_Textures.push_back(std::move(*t));
}

// Moves 37 pixels per frame and wraps after 4000: frame 108 gives 3996, frame 109 gives 33. The
// result is a whole number, which Composites relies on when it casts it to int and shifts
// pre-drawn images by it.
float RenderBenchScene::ScrollX(int frame) const {
    if (m_Kind != Kind::Menu) return 0.0f;
    return float((frame * 37) % 4000);
}

void RenderBenchScene::DrawElement(Raster& r, const BenchElement& e, float dx, float dy,
                                   const std::optional<RectF>& clip, bool forFlat) const {
    DrawState st = e.state;
    st.clip = clip;
    // The fade is left out of the pre-drawn image, because the compositor applies e.alpha to the
    // whole of it. Kept in, a panel at 0.85 would end up at 0.85 * 0.85 = 0.72.
    if (forFlat) {
        st.alpha = 1.0f;
        st.color.a = 1.0f;
        st.effects.alpha = 1.0f;
    }
    const RectF dst{e.dst.x0 + dx, e.dst.y0 + dy, e.dst.x1 + dx, e.dst.y1 + dy};
    switch (e.type) {
    case ElementType::Image:
        r.DrawImage(e.tex->View(), e.tex->Full(), dst, st);
        break;
    case ElementType::Sliced:
        r.DrawSliced(e.tex->View(), e.tex->Full(), e.borders, dst, st);
        break;
    case ElementType::Tiled:
        r.DrawTiled(e.tex->View(), e.tex->Full(), dst, st, e.offset);
        break;
    case ElementType::Filled:
        r.DrawFilled(e.tex->View(), e.tex->Full(), dst, st, e.fill);
        break;
    case ElementType::Layer:
        r.DrawLayer(e.tex->View(), e.tex->Full(), dst, st, e.colours);
        break;
    case ElementType::Smooth: {
        // No id on the view: like every other draw here, the field is magnified anew at every frame.
        const Texture& f = *e.field->Field();
        const PixelView field{f.width(), f.height(), reinterpret_cast<const uint8_t*>(f.Pixels().data()),
                              false};
        r.DrawSmoothMask(field, e.field->Peaks(), {0.0f, 0.0f, float(f.width()), float(f.height())}, dst,
                         st, e.smooth);
        break;
    }
    case ElementType::Text:
        if (m_Font) r.DrawText(*m_Font, e.text, e.textSize, dst, st, e.style);
        break;
    case ElementType::Rect:
        r.DrawRect(dst, st);
        break;
    case ElementType::Particles: {
        // Particles have scene positions of their own, so shifting dst isn't enough. A copy is
        // shifted because the element is shared by all frames.
        std::vector<RasterParticle> moved = e.particles;
        for (RasterParticle& p : moved) {
            p.x += dx;
            p.y += dy;
        }
        r.DrawParticles(e.tex->View(), e.tex->Full(), moved, st);
        break;
    }
    }
}

void RenderBenchScene::Flatten(BenchElement& e) const {
    // A pixel belongs to the box when its centre lies in the half-open rectangle: an edge at 0.5
    // starts at pixel 0, one at 0.6 at ceil(0.1) = 1. Rectangles that share an edge thus share no
    // pixel and leave no gap.
    e.boxX = int(std::ceil(e.dst.x0 - 0.5f));
    e.boxY = int(std::ceil(e.dst.y0 - 0.5f));
    e.boxW = int(std::ceil(e.dst.x1 - 0.5f)) - e.boxX;
    e.boxH = int(std::ceil(e.dst.y1 - 0.5f)) - e.boxY;
    e.alpha = e.state.alpha * e.state.color.a * e.state.effects.alpha;
    const bool white = e.state.color.r == 1.0f && e.state.color.g == 1.0f && e.state.color.b == 1.0f;
    const bool tint = e.type == ElementType::Layer && e.colours == LayerColours::Tint;
    // Images and layers go to the reference as their own textures, which it scales at every frame.
    e.direct = (e.type == ElementType::Image || e.type == ElementType::Layer) && (white || tint);
    if (e.type == ElementType::Smooth) {
        // The kept field in its final colours, once: pixman magnifies it at every frame but has no soft
        // threshold, rim or grain, so it shows the field's blurred edge as it is.
        const Texture& f = *e.field->Field();
        auto flat = std::make_shared<BenchTexture>();
        flat->w = f.width();
        flat->h = f.height();
        flat->pixels.resize(size_t(flat->w) * size_t(flat->h) * 4);
        const ColorF* mix = e.smooth.channels;
        for (size_t i = 0; i < f.Pixels().size(); ++i) {
            const Color32 p = f.Pixels()[i];
            ColorF c = e.state.color;
            if (e.smooth.mixChannels) {
                // Each channel weighs one colour by its share: (200, 0, 50) sums to 250 and gives
                // 0.8 of the first colour and 0.2 of the third. The lower limit of 1 prevents a
                // division by zero for an empty pixel, which comes out black with its own alpha.
                const float sum = std::max(1.0f, float(p.r) + float(p.g) + float(p.b));
                c.r = (p.r * mix[0].r + p.g * mix[1].r + p.b * mix[2].r) / sum;
                c.g = (p.r * mix[0].g + p.g * mix[1].g + p.b * mix[2].g) / sum;
                c.b = (p.r * mix[0].b + p.g * mix[1].b + p.b * mix[2].b) / sum;
            }
            uint8_t* q = flat->pixels.data() + i * 4;
            q[0] = Clamp8(c.r * 255.0f);
            q[1] = Clamp8(c.g * 255.0f);
            q[2] = Clamp8(c.b * 255.0f);
            q[3] = p.a;
        }
        e.flat = flat;
        e.direct = true;
        e.opaque = false;
        return;
    }
    if (e.direct) {
        // Opaque lets the compositor copy instead of blend and drop what is covered, so a tinted
        // layer, whose alpha is its stroke coverage, or a faded element must not claim it.
        e.opaque = e.tex->opaque && !tint && e.alpha >= 1.0f;
        if (tint) {
            // Recoloured once at texture resolution: pixman's solid-through-scaled-mask path is its slow
            // general one, and the ink colour does not change from frame to frame.
            auto flat = std::make_shared<BenchTexture>(*e.tex);
            for (size_t i = 0; i < flat->pixels.size(); i += 4) {
                flat->pixels[i] = Clamp8(e.state.color.r * 255.0f);
                flat->pixels[i + 1] = Clamp8(e.state.color.g * 255.0f);
                flat->pixels[i + 2] = Clamp8(e.state.color.b * 255.0f);
            }
            e.flat = flat;
        }
        return;
    }
    Raster r(e.boxW, e.boxH);
    // The shift puts the box corner at pixel 0 of the small raster and keeps any fraction of a
    // pixel. No clip is passed, so a scrolling element is drawn whole and Composites gives the
    // clip for each frame.
    DrawElement(r, e, -float(e.boxX), -float(e.boxY), std::nullopt, true);
    r.Flush();
    auto flat = std::make_shared<BenchTexture>();
    flat->w = e.boxW;
    flat->h = e.boxH;
    flat->pixels.assign(r.Pixels(), r.Pixels() + size_t(e.boxW) * size_t(e.boxH) * 4);
    flat->opaque = true;
    for (size_t i = 3; i < flat->pixels.size(); i += 4)
        flat->opaque = flat->opaque && flat->pixels[i] == 255;
    e.flat = flat;
    e.opaque = e.flat->opaque && e.alpha >= 1.0f;
}

void RenderBenchScene::Draw(Raster& r, int frame) const {
    const float scroll = ScrollX(frame);
    for (const BenchElement& e : m_Elements) {
        if (e.scrolls) {
            DrawElement(r, e, -scroll, 0.0f, m_ListClip, false);
        } else {
            DrawElement(r, e, 0.0f, 0.0f, std::nullopt, false);
        }
    }
}

void RenderBenchScene::DrawOne(Raster& r, int frame, size_t index) const {
    const BenchElement& e = m_Elements[index];
    if (e.scrolls) {
        DrawElement(r, e, -ScrollX(frame), 0.0f, m_ListClip, false);
    } else {
        DrawElement(r, e, 0.0f, 0.0f, std::nullopt, false);
    }
}

std::string RenderBenchScene::Describe(size_t index) const {
    // The names are looked up by the numeric value of ElementType, so a new type needs its name at
    // the matching place.
    static const char* c_Names[] = {"image", "sliced", "tiled",     "filled", "layer",
                                    "text",  "rect",   "particles", "smooth"};
    const BenchElement& e = m_Elements[index];
    std::string s = c_Names[int(e.type)];
    s += " " + std::to_string(int(e.dst.Width())) + "x" + std::to_string(int(e.dst.Height()));
    if (!e.text.empty()) s += " \"" + e.text + "\"";
    if (e.alpha < 1.0f) s += " faded";
    if (e.opaque) s += " opaque";
    return s;
}

std::vector<BenchComposite> RenderBenchScene::Composites(int frame) const {
    const int scroll = int(ScrollX(frame));
    std::vector<BenchComposite> out;
    for (const BenchElement& e : m_Elements) {
        BenchComposite c;
        const int dx = e.scrolls ? scroll : 0;
        c.x = e.boxX - dx;
        c.y = e.boxY;
        c.w = e.boxW;
        c.h = e.boxH;
        c.alpha = e.alpha;
        c.opaque = e.opaque;
        if (e.direct) {
            c.image = e.flat ? e.flat.get() : e.tex;
            // Scale is in texels per screen pixel: 540 texels over 1080 pixels give 0.5. The
            // origin is the exact edge of the rectangle, while c.x is the rounded box, and the
            // compositor needs both to sample at the right spot.
            c.scaleX = float(e.tex->w) / e.dst.Width();
            c.scaleY = float(e.tex->h) / e.dst.Height();
            c.originX = e.dst.x0 - float(dx);
            c.originY = e.dst.y0;
            // A texture of the box's size on whole pixels maps one to one and skips the filtering;
            // a different size or a fractional edge needs the transform.
            c.scaled = e.tex->w != e.boxW || e.tex->h != e.boxH || c.originX != float(c.x) ||
                       c.originY != float(c.y);
            c.nearest = e.state.filter == Filter::Nearest;
        } else {
            c.image = e.flat.get();
        }
        c.clipX0 = 0;
        c.clipY0 = 0;
        c.clipX1 = m_Width;
        c.clipY1 = m_Height;
        if (e.scrolls) {
            c.clipX0 = int(m_ListClip.x0);
            c.clipY0 = int(m_ListClip.y0);
            c.clipX1 = int(m_ListClip.x1);
            c.clipY1 = int(m_ListClip.y1);
        }
        out.push_back(c);
    }
    return out;
}

// Sums the clipped areas of the composites in units of one screen, so overlaps count again: a 1000
// x 1000 picture on 1080 x 1920 adds 0.48. Composites that a later opaque one hides are counted
// too.
double RenderBenchScene::FullScreenLayers(int frame) const {
    double pixels = 0.0;
    for (const BenchComposite& c : Composites(frame)) {
        const int x0 = std::max(c.x, c.clipX0), x1 = std::min(c.x + c.w, c.clipX1);
        const int y0 = std::max(c.y, c.clipY0), y1 = std::min(c.y + c.h, c.clipY1);
        // Both sides are tested, as two negative ones would multiply to a positive area.
        if (x1 > x0 && y1 > y0) pixels += double(x1 - x0) * double(y1 - y0);
    }
    return pixels / (double(m_Width) * double(m_Height));
}

// Times the functions in turn within each round, so a change in the machine's load touches all of
// them alike. Untimed warm-up rounds come first, and the frame numbers run on from them. Results
// come in the order of fns.
std::vector<double> MedianMsEach(const std::vector<std::function<void(int)>>& fns, int iterations,
                                 int warmup) {
    for (int i = 0; i < warmup; ++i)
        for (const auto& fn : fns)
            fn(i);
    std::vector<std::vector<double>> times(fns.size());
    for (int i = 0; i < iterations; ++i) {
        for (size_t k = 0; k < fns.size(); ++k) {
            const double start = NowMs();
            fns[k](warmup + i);
            times[k].push_back(NowMs() - start);
        }
    }
    std::vector<double> medians;
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t.empty() ? 0.0 : t[t.size() / 2]);
    }
    return medians;
}

// The same measurement for a single function. iterations must not be negative, as it is cast to
// size_t for the reserve; with 0 the result is 0.
double MedianMs(const std::function<void(int)>& fn, int iterations, int warmup) {
    for (int i = 0; i < warmup; ++i)
        fn(i);
    std::vector<double> times;
    times.reserve(size_t(iterations));
    for (int i = 0; i < iterations; ++i) {
        const double start = NowMs();
        fn(warmup + i);
        times.push_back(NowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times.empty() ? 0.0 : times[times.size() / 2];
}

} // namespace bench
