#pragma once
// Draws the UI tree of the loaded scenes (and the objects that survive loads) into the CPU framebuffer.
//
// Walk: every root object in order, then depth first: a parent before its children, children in order, the
// components of one object in their order. Inactive objects, switched-off canvases and disabled graphics are
// left out; group fades multiply down the tree (a group with ignoreParentGroups starts afresh), and a subtree
// whose fade is 0 is only searched for such groups. What does not reach the screen is not drawn.
//
// Elements
// - Image: simple (preserveAspect keeps the sprite's shape, placed by the pivot), sliced (the sprite's
// border,
//   in UI units), tiled (the sprite at its pixel size in UI units, repeated from the bottom-left corner) and
//   filled (horizontal, vertical, radial). An image without a sprite is a plain rectangle of its colour.
// - Text: the label in the element's rectangle, its size in UI units times the element's scale, aligned left,
//   centred or right, centred vertically, wrapped at spaces.
// - ParticleSystem: its live particles (screen pixels), squares of the sprite or plain squares.
// Colour: the graphic's colour times its control transition tint, alpha times its control alpha.
//
// Material properties and effects (Material::Effect() names the effect)
// - "_MainTex" (texture): drawn instead of the sprite's texture (the whole texture).
// - "_Alpha" (float): multiplies the element's alpha on top of the group fades.
// - the float the game names with SetUncoverProperty: the uncovering dissolve, 0 covered (whole), 1
//   uncovered (gone). No name set: no dissolve.
// - "_StencilComp" (int): the stencil comparison; 6 draws the element only outside the mask shapes above it.
//   Without it an element under a mask is drawn only inside it.
// - effects: the renderer knows no effect by name. The game registers the names its materials use
//   (RegisterEffect) with what each one does:
//   - EffectKind::Tiled: the sprite tiled over the element, shifted by the vector "_Offset" (x, y in units
//     of one repetition of the texture), whatever the image type. A tiled image also honours "_Offset".
//   - EffectKind::OneColour: the texture's painted pixels (alpha > 0) in one colour: the vector named by
//     the definition's colourProperty when the material has it (its alpha times the element's), else the
//     element's colour.
//   - EffectKind::SmoothMask: the texture's painted pixels as a smooth shape (see SmoothMask.h): round,
//     anti-aliased edges at any scale, filled with the colour (as OneColour picks it) or with the texels'
//     own colours through the definition's channel mix, shaded by its rim and grain. The blurred field is
//     kept per texture and brought up to date only around what was written. A turned one draws as a layer
//     (OneColour, or its own colours when it mixes).
//   - EffectKind::Own, and any effect not registered: the texture's own colours times the colour.
// Masks write their graphic's shape into the stencil (the sprite's alpha, sliced and cut fills included; a
// plain rectangle without a sprite) after the graphic is drawn, and take it out again after their children.
//
// Textures are read at draw time straight from Texture::Pixels(); nothing is copied per frame. Vectors are
// reused from frame to frame, so an unchanged scene draws without allocating (text layout aside).
//
// Damage: a frame redraws only the pixels that changed since the last one. When nothing was marked
// changed since then (VisualChanges, see docs/engine.md) a render does nothing at all. Otherwise the walk
// records every element's draws and compares each element with the last frame: its box and a hash of what
// it draws (Raster::Capture), the revision of its texture and its place in the drawing order. Elements that
// differ, appear or vanish damage their old and new boxes; a texture written only in part (a drawing
// layer's stroke) damages that part mapped to the screen and grown by the filter's reach. The damage is
// merged into at most c_MaxDamageRects disjoint rectangles and only the draws' parts inside them are
// carried out: the same draws, order and blending as a full redraw, so the same pixels.
// DamageRects() lists what the last render redrew (empty: nothing; a front end presents only those).
#include "engine/render/Raster.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;
class Graphic;
class Image;
class Material;
class ParticleSystem;
class Text;
class Texture;

// What the renderer does for a material effect (see the list above).
enum class EffectKind { Own, Tiled, OneColour, SmoothMask };

struct EffectDefinition {
    EffectKind kind = EffectKind::Own;
    std::string colourProperty;  // OneColour, SmoothMask: the material vector that holds the colour
    SmoothMaskStyle smooth = {}; // SmoothMask
};

class UiRenderer {
  public:
    // What the tree does not cover.
    static constexpr ColorF c_DefaultBackground{0.08f, 0.08f, 0.11f, 1.0f};

    UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Draws the current frame into the raster (resized to width x height when it differs) and flushes it.
    void Render(int width, int height);
    // The frame into rgba (width x height RGBA8, bottom row first), resized when needed: the one drawn in the
    // last frame's render step when there is one of that size (see Install), else drawn now.
    void DrawFrame(std::vector<uint8_t>& rgba, int width, int height);

    // For a front end that keeps what it showed last: the frame of this frame's render step (drawn now when
    // there is none of that size) in GetRaster(), and the framebuffer rectangles that changed in it.
    const std::vector<IntRect>& FrameForPresent(int width, int height);

    const Raster& GetRaster() const { return m_Raster; }
    Raster& GetRaster() { return m_Raster; }
    ColorF Background() const { return m_Background; }
    void SetBackground(ColorF color) { m_Background = color; }
    // Elements handed to the raster in the last frame (images, labels, particle systems, mask shapes).
    int ElementsDrawn() const { return m_ElementsDrawn; }

    static constexpr int c_MaxDamageRects = 16;
    // Rectangles kept apart while damage is gathered, before the closest ones are merged down to the above.
    static constexpr int c_DamageWorkingRects = 48;
    // Every render redraws the whole framebuffer (the reference for tests and benchmarks); nothing else
    // differs.
    void SetFullRedraw(bool full) { m_FullRedraw = full; }
    bool FullRedraw() const { return m_FullRedraw; }
    // The framebuffer rectangles the last Render redrew, disjoint; empty when nothing changed.
    const std::vector<IntRect>& DamageRects() const { return m_Damage; }
    // Pixels inside DamageRects().
    long long PixelsDrawn() const { return m_PixelsDrawn; }
    // Renders so far, and those that found something to redraw.
    long long Renders() const { return m_Frames; }

    // Effect names are shared by every renderer of the process. Registering a name again replaces its
    // definition; ClearEffects forgets them all (every effect then draws its texture's own colours).
    static void RegisterEffect(const std::string& name, EffectDefinition definition);
    // The material float that drives the uncovering dissolve, on any material that has it; ClearEffects
    // forgets it too.
    static void SetUncoverProperty(const std::string& name);
    static void ClearEffects();
    // The registered definition of an effect name; nullptr for the empty name and unregistered ones.
    static const EffectDefinition* FindEffect(const std::string& name);

    // The renderer the front ends show: one per process.
    static UiRenderer& Instance();
    // Makes Instance() the frame source of the front ends (platform::SetDrawFrame): the desktop window, the
    // headless --screenshot and the script's screenshots.
    // renderInFrame: draw in the render step of every frame (World's render hook), before end-of-frame
    // routines, destroys and scene loads, so that a front end shows each frame as the game left it at that
    // step (a scene loaded at the end of a frame shows from the next frame on, started and laid out). Right
    // for a window that presents every frame. Without it a frame is drawn only when a front end asks for it,
    // as things stand then: cheaper for headless runs that take a few screenshots.
    static void Install(bool renderInFrame = false);
    // With a render in every frame: every Nth frame also redraw in full with a second renderer and compare
    // (0: never); a frame that differs logs an error with the frame, the scene and the rectangle around the
    // differences.
    static void SetDamageCheck(int everyNthFrame);
    static long long DamageMismatches(); // frames that differed so far

  private:
    struct Context {
        float alpha = 1.0f;
        int depth = 0;             // masks above (the stencil value inside all of them)
        bool shaped = false;       // some mask above is not a plain rectangle: the stencil must be tested
        std::optional<RectF> clip; // the intersection of the rectangles of the masks above
        Affine2 turn;              // the rotations above and of the element itself, about their pivots
    };
    struct MaskPiece {
        PixelView tex;
        RectF src;
        RectF dst;
        Affine2 turn;
    };

    // What one element drew in a frame (a graphic, a particle system, a mask's push or pop, the clear).
    struct ElementRecord {
        uint64_t key = 0;
        uint64_t hash = 0;
        IntRect box;
        const Texture* texture = nullptr; // the texture it read, its identity and write count
        uint64_t textureId = 0;
        uint64_t textureRevision = 0;
        bool mapped = false; // src (texels) is stretched onto dst (screen): partial writes can be mapped
        RectF src, dst;
        // Its draws' own boxes (particles), in the frame's box list; none: box stands for them all.
        uint32_t firstBox = 0, boxCount = 0;
        IntRect solid; // see Raster::Capture
        uint64_t solidKey = 0;
    };
    enum ElementKind : uint64_t { DrawKind = 0, MaskPushKind = 1, MaskPopKind = 2 };

    // ownBoxes: damage each draw's box rather than their union (many small draws far apart).
    void BeginElement(const void* element, ElementKind kind, bool ownBoxes = false);
    void EndElement();
    void SetMapping(const RectF& src, const RectF& dst);
    // Compares this frame's elements with the last frame's and fills m_Damage.
    void ComputeDamage();
    void AddDamage(const IntRect& r);
    void AddDamage(const ElementRecord& e, const std::vector<IntRect>& boxes);
    // An element drawn differently: its old and new boxes, less what shows the same solid colour in both.
    void AddChanged(const ElementRecord& before, const ElementRecord& now);
    // Merges the damage down to c_MaxDamageRects rectangles.
    void LimitDamage();
    void Walk(const GameObject& obj, const Context& parent);
    // A subtree whose fade is 0: only groups that ignore their parents can show something in it.
    void WalkHidden(const GameObject& obj, const Context& parent);
    void DrawImage(const Image& image, const GameObject& obj, const Context& ctx);
    void DrawText(const Text& text, const GameObject& obj, const Context& ctx);
    void DrawParticles(const ParticleSystem& ps, const GameObject& obj, const Context& ctx);
    // Writes the mask's shape (stencil value depth + 1); false when the object has no graphic to mask with.
    bool PushMask(const GameObject& obj, const Graphic& graphic, Context& ctx);
    void PopMask(size_t firstPiece, int depth);

    // Colour, fades, stencil test and clip of a graphic; false when it cannot show.
    bool SetUpState(const Graphic& g, const Material* m, const Context& ctx, DrawState& st) const;
    // The stencil test and clip of an element under ctx's masks; false when it can show nowhere.
    static bool SetUpStencil(const Material* m, const Context& ctx, DrawState& st);
    PixelView View(const std::shared_ptr<Texture>& texture);
    // The smooth field of a texture, up to date; created on first use, dropped once its texture is gone.
    // Shared by the renderers of the process, so that a second one (the damage check) finds it written.
    // Null when the texture has nothing to blur.
    const SmoothField* SmoothFieldOf(const std::shared_ptr<Texture>& texture, int radius);
    bool OnScreen(const RectF& r) const;
    // Places an element's rectangle under ctx's turn: a mere shift moves it, a rotation is handed to the
    // raster in turn. False when it cannot reach the screen (glyphs may reach past it by reach pixels).
    bool Place(const Context& ctx, RectF& rect, float reach, Affine2& turn) const;
    Font* FontFor(const std::string& name);

    Raster m_Raster;
    ColorF m_Background = c_DefaultBackground;
    std::vector<GameObject*> m_Roots;
    std::vector<RasterParticle> m_Particles;
    std::vector<MaskPiece> m_MaskPieces;
    std::unordered_map<std::string, std::shared_ptr<Font>> m_Fonts;
    std::shared_ptr<Font> m_DefaultFont;
    bool m_DefaultFontTried = false;
    uint8_t m_WhitePixel[4] = {255, 255, 255, 255};
    bool m_StencilDirty = true;
    bool m_FrameReady = false; // drawn in the last frame's render step and not drawn over since
    int m_ElementsDrawn = 0;
    long long m_Frames = 0;
    bool m_FullRedraw = false;
    bool m_HaveFrame = false; // the framebuffer holds the last frame (not a fresh or resized one)
    uint64_t m_SeenChanges = 0;
    ElementRecord m_Current;
    std::vector<ElementRecord> m_Elements, m_Previous;
    std::vector<IntRect> m_Boxes, m_PreviousBoxes;              // the records' own boxes
    std::vector<std::pair<uint64_t, uint32_t>> m_PreviousByKey; // sorted
    std::vector<uint8_t> m_PreviousSeen;
    std::vector<IntRect> m_Damage;
    long long m_PixelsDrawn = 0;
};

} // namespace engine
