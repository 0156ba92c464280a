#pragma once
// The render benchmark's core: representative frames of the game scene and the menu scene at 1080 x 1920,
// built from synthetic textures, drawn with engine::Raster and timed with a plain loop. Nothing here
// depends on pixman or a benchmark library, so the same core builds for the web.
//
// Every element of a frame is also available as a reference compositor's operation: images and drawing
// layers as their own textures with the scale the frame draws them at (the reference magnifies them with
// its own filter, every frame, as ours does; a tinted layer recoloured once at its own resolution, a smooth
// layer as its kept field in its final colours, without the soft threshold), everything else (slicing,
// tiling, text, tints, particles) pre-flattened once into its final pixels.
#include "engine/render/Raster.h"
#include "engine/render/SmoothMask.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct BenchTexture {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels; // straight RGBA8, bottom-up
    bool opaque = false;
    engine::PixelView View() const { return {w, h, pixels.data(), opaque}; }
    engine::RectF Full() const { return {0.0f, 0.0f, float(w), float(h)}; }
};

enum class ElementType { Image, Sliced, Tiled, Filled, Layer, Text, Rect, Particles, Smooth };

struct BenchElement {
    ElementType type = ElementType::Image;
    const BenchTexture* tex = nullptr;
    engine::RectF dst; // in screen pixels before scrolling
    engine::DrawState state;
    engine::Borders borders;
    engine::Vec2F offset;
    engine::FillParams fill;
    engine::LayerColours colours = engine::LayerColours::Own;
    std::string text;
    float textSize = 0.0f;
    engine::TextStyle style;
    std::vector<engine::RasterParticle> particles; // positions relative to dst's corner
    bool scrolls = false; // moves with the menu's scrolling list (and is clipped to it)
    // Smooth: the layer's blurred field, built once from tex and kept (a layer nobody paints on, as the game
    // keeps it between strokes), drawn with the look the game registers for it.
    std::shared_ptr<engine::SmoothField> field;
    engine::SmoothMaskStyle smooth;

    // The element as the reference compositor sees it: its texture as it is (direct) or the final pixels
    // of its box (flat), without its alpha.
    bool direct = false;
    std::shared_ptr<BenchTexture> flat;
    int boxW = 0, boxH = 0;
    int boxX = 0, boxY = 0;
    float alpha = 1.0f; // constant alpha applied while compositing (group fades, faded covers)
    bool opaque = false;
};

// One composite for a reference compositor: the image over the w x h box at (x, y), clipped to the clip
// box. A scaled image maps screen point p to texel (p - origin) * scale and is filtered (bilinear unless
// nearest).
struct BenchComposite {
    const BenchTexture* image = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    float alpha = 1.0f;
    bool opaque = false;
    bool scaled = false;
    bool nearest = false;
    float scaleX = 1.0f, scaleY = 1.0f, originX = 0.0f, originY = 0.0f;
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
};

class RenderBenchScene {
  public:
    enum class Kind { Game, GameHalfResolution, Menu };

    // assetsDir: where the game's images are; the shipped frame then draws the game's own background,
    // picture and opaque cover pattern (synthetic ones stand in when they cannot be read).
    RenderBenchScene(Kind kind, int width, int height, const std::string& assetsDir = {});
    // Whether the game's own images were used.
    bool ShippedImages() const { return m_ShippedImages; }

    const char* Name() const {
        return m_Kind == Kind::GameHalfResolution
                   ? "game frame as shipped (half-resolution content magnified x2)"
               : m_Kind == Kind::Menu ? "menu scene"
                                      : "game frame at full resolution (synthetic, never shipped)";
    }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // Records frame number `frame` (the menu list scrolls from frame to frame) into r; the caller flushes.
    void Draw(engine::Raster& r, int frame) const;
    // Records only element `index` of the frame (for timing elements one by one).
    void DrawOne(engine::Raster& r, int frame, size_t index) const;
    size_t ElementCount() const { return m_Elements.size(); }
    std::string Describe(size_t index) const;
    // The same frame as plain image composites, in drawing order.
    std::vector<BenchComposite> Composites(int frame) const;
    // Pixels touched by the frame's elements divided by the screen's: the frame's full-screen layers.
    double FullScreenLayers(int frame) const;

  private:
    void BuildGame();
    void BuildMenu();
    BenchElement& Add(ElementType type, const BenchTexture* tex, engine::RectF dst);
    BenchElement& AddText(const std::string& text, float size, engine::RectF dst, engine::ColorF colour,
                          engine::HAlign align = engine::HAlign::Center);
    void DrawElement(engine::Raster& r, const BenchElement& e, float dx, float dy,
                     const std::optional<engine::RectF>& clip, bool forFlat) const;
    void Flatten(BenchElement& e) const;
    float ScrollX(int frame) const;

    std::unique_ptr<BenchTexture> LoadShipped(const std::string& name) const;

    Kind m_Kind;
    int m_Width, m_Height;
    std::string m_AssetsDir;
    bool m_ShippedImages = false;
    std::shared_ptr<engine::Font> m_Font;
    std::vector<std::unique_ptr<BenchTexture>> m_Textures;
    std::deque<BenchElement> m_Elements; // stable addresses while the scene is built
    engine::RectF m_ListClip;
};

// Median time in milliseconds (the thread's processor time where the system has it) of `iterations` runs of
// fn after `warmup` untimed runs.
double MedianMs(const std::function<void(int)>& fn, int iterations, int warmup);
// The same for several contenders, run in turn within each iteration so that all of them see the same
// load on the machine.
std::vector<double> MedianMsEach(const std::vector<std::function<void(int)>>& fns, int iterations,
                                 int warmup);

} // namespace bench
