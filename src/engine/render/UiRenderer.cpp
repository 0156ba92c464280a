/*
 * Turns the object tree into a frame and works out which parts of the last one must be repainted.
 * Render walks the tree depth first; each element's drawing runs between BeginElement and
 * EndElement, which leave a record of its box, hash and texture. ComputeDamage compares these
 * records with the last frame's, and the recorded drawing is clipped to the resulting rectangles
 * before it is flushed. Masks raise the stencil by one level around their children and lower it
 * afterwards, so siblings find it as it was. If no change was counted, the kept frame is reused.
 */
#include "engine/render/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "engine/VisualChanges.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Material.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// Property names as strings once: a lookup with a literal would build a string (on the heap for the longer
// names) every frame.
const std::string c_MainTex = Effects::c_MainTexProperty;
const std::string c_Offset = Effects::c_OffsetProperty;
const std::string c_Alpha = Effects::c_AlphaProperty;
const std::string c_StencilCompName = Effects::c_StencilCompProperty;

struct RegisteredEffect {
    std::string name;
    EffectDefinition definition;
};

// A handful of names at most: a scan with string compares costs less per draw than hashing the name.
std::vector<RegisteredEffect>& EffectTable() {
    // Built on first use, so effects can be registered while other files' static objects are still
    // being constructed.
    static std::vector<RegisteredEffect> s_Effects;
    return s_Effects;
}
std::string& UncoverProperty() {
    static std::string s_Name;
    return s_Name;
}

// The blurred field kept for one texture. The weak pointer lets the texture die while its field is
// cached, and the field sits on the heap so that its address holds when the list grows.
struct KeptField {
    std::weak_ptr<Texture> source;
    std::unique_ptr<SmoothField> field;
};

std::vector<KeptField>& KeptFields() {
    static std::vector<KeptField> s_Fields;
    return s_Fields;
}

RectF ToRectF(const Rect& r) {
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

ColorF ToColorF(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// The sprite's shape inside the rectangle, placed by the pivot along the axis that has room to spare.
RectF PreserveAspect(const RectF& r, float spriteW, float spriteH, Vec2 pivot) {
    // Written as negated comparisons so that NaN sizes are turned away along with zero and
    // negative ones.
    if (!(spriteW > 0.0f) || !(spriteH > 0.0f) || r.Empty()) return r;
    const float spriteRatio = spriteW / spriteH, rectRatio = r.Width() / r.Height();
    RectF out = r;
    // A 200 x 100 sprite in a 100 x 100 rectangle has ratio 2 against 1, so it keeps the full
    // width and gets height 50; a pivot.y of 0.5 leaves 25 free on either side.
    if (spriteRatio > rectRatio) {
        const float h = r.Width() / spriteRatio;
        out.y0 = r.y0 + (r.Height() - h) * pivot.y;
        out.y1 = out.y0 + h;
    } else {
        const float w = r.Height() * spriteRatio;
        out.x0 = r.x0 + (r.Width() - w) * pivot.x;
        out.x1 = out.x0 + w;
    }
    return out;
}

// Two damage rectangles are merged when their union wastes at most this many pixels and at most a quarter of
// what they cover: fewer, larger blits, while small boxes far apart (particles) stay apart.
constexpr long long c_MergeSlack = 64 * 64;

bool WorthMerging(const IntRect& a, const IntRect& b) {
    if (a.Overlaps(b)) return true; // the list stays disjoint
    // This is the uncovered area only because overlapping pairs have already returned. Two 10 x 10
    // boxes 2 pixels apart waste 20 against a limit of 50 and merge; 10 pixels apart they waste
    // 100 and stay separate.
    const long long waste = a.Union(b).Area() - a.Area() - b.Area();
    return waste <= std::min(c_MergeSlack, (a.Area() + b.Area()) / 4);
}

RectF Union(const RectF& a, const RectF& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The screen box around a rectangle turned by t.
RectF TurnedBounds(const Affine2& t, const RectF& r) {
    // Starts inside out, so the first corner replaces all four edges.
    RectF out{1e30f, 1e30f, -1e30f, -1e30f};
    for (int k = 0; k < 4; ++k) {
        const Vec2 p = t.Apply({(k & 1) ? r.x1 : r.x0, (k & 2) ? r.y1 : r.y0});
        out = {std::min(out.x0, p.x), std::min(out.y0, p.y), std::max(out.x1, p.x), std::max(out.y1, p.y)};
    }
    return out;
}

// The element's texture: the material's "_MainTex" when set, else the sprite's; src is the part drawn.
struct Source {
    std::shared_ptr<Texture> texture;
    RectF src;
    Borders borders;
};

// The image may be null, as for a mask whose graphic is not an image. A texture from the material
// is used whole, but the borders still come from the sprite.
Source SourceOf(const Image* image, const Material* m) {
    Source s;
    if (m) {
        if (auto main = m->GetTexture(c_MainTex)) {
            // The size has to be read before the pointer is moved away on the next line.
            s.src = {0.0f, 0.0f, float(main->width()), float(main->height())};
            s.texture = std::move(main);
        }
    }
    if (!image) return s;
    const std::shared_ptr<Sprite>& sprite = image->sprite();
    if (!sprite) return s;
    s.borders = {sprite->border.x, sprite->border.y, sprite->border.z, sprite->border.w};
    if (!s.texture && sprite->texture) {
        s.texture = sprite->texture;
        s.src = {sprite->rect.x, sprite->rect.y, sprite->rect.xMax(), sprite->rect.yMax()};
    }
    return s;
}

} // namespace

UiRenderer::UiRenderer() = default;

// A name that is already known has its definition replaced, so it occurs once in the table and
// FindEffect's first match is the only one.
void UiRenderer::RegisterEffect(const std::string& name, EffectDefinition definition) {
    for (RegisteredEffect& e : EffectTable()) {
        if (e.name == name) {
            e.definition = std::move(definition);
            return;
        }
    }
    EffectTable().push_back({name, std::move(definition)});
}

// An empty name switches the uncover lookup off in SetUpState.
void UiRenderer::SetUncoverProperty(const std::string& name) {
    UncoverProperty() = name;
}

void UiRenderer::ClearEffects() {
    EffectTable().clear();
    UncoverProperty().clear();
}

// The result points into the table, so it must not be kept across RegisterEffect, which may move
// the entries, or ClearEffects.
const EffectDefinition* UiRenderer::FindEffect(const std::string& name) {
    if (name.empty()) return nullptr;
    for (const RegisteredEffect& e : EffectTable())
        if (e.name == name) return &e.definition;
    return nullptr;
}

UiRenderer& UiRenderer::Instance() {
    static UiRenderer s_Renderer;
    return s_Renderer;
}

// Copies the whole frame, not just the damaged parts, so the caller's buffer needs no earlier
// content. It is resized only when its size differs.
void UiRenderer::DrawFrame(std::vector<uint8_t>& rgba, int width, int height) {
    if (!m_FrameReady || m_Raster.Width() != width || m_Raster.Height() != height) Render(width, height);
    const size_t bytes = size_t(std::max(0, width)) * size_t(std::max(0, height)) * 4;
    if (rgba.size() != bytes) rgba.resize(bytes);
    if (bytes > 0) std::memcpy(rgba.data(), m_Raster.Pixels(), bytes);
}

// The returned list belongs to the renderer and is rewritten by the next Render. It is empty when
// nothing changed.
const std::vector<IntRect>& UiRenderer::FrameForPresent(int width, int height) {
    if (!m_FrameReady || m_Raster.Width() != width || m_Raster.Height() != height) Render(width, height);
    return m_Damage;
}

void UiRenderer::Render(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (m_Raster.Width() != width || m_Raster.Height() != height) {
        m_Raster.Resize(width, height);
        m_StencilDirty = false; // a new stencil plane is all 0
        // The old pixels and records no longer fit the new size, so this makes ComputeDamage ask
        // for the whole frame.
        m_HaveFrame = false;
    }
    m_FrameReady = false;
    m_Damage.clear();
    m_PixelsDrawn = 0;
    // Read before the walk, so that a change counted while drawing still differs from
    // m_SeenChanges at the next Render and is not lost.
    const uint64_t changes = VisualChanges::Count();
    if (m_HaveFrame && !m_FullRedraw && changes == m_SeenChanges) {
        // Nothing was marked since the last frame: the framebuffer holds this one already.
        m_Raster.ResetStats();
        m_ElementsDrawn = 0;
        return;
    }
    m_SeenChanges = changes;
    m_Raster.ResetStats();
    m_ElementsDrawn = 0;
    m_Elements.clear();
    m_Boxes.clear();
    // The background is recorded as an element too, with a null address in its key, so it goes
    // through the same comparison as everything else.
    BeginElement(nullptr, DrawKind);
    m_Raster.Clear(m_Background);
    EndElement();
    // Masks take their shapes out again after their children, so this is only a safeguard.
    if (m_StencilDirty) m_Raster.ClearStencil(0);
    m_StencilDirty = false;

    World::RootObjects(m_Roots);
    const Context root;
    for (GameObject* obj : m_Roots)
        if (obj) Walk(*obj, root);
    // The order is fixed: the damage needs the records of the complete walk, and the pending
    // drawing must be clipped to it before Flush paints.
    ComputeDamage();
    m_Raster.ClipPending(m_Damage);
    m_Raster.Flush();
    m_MaskPieces.clear();
    // The rectangles are disjoint, so adding their areas counts no pixel twice.
    for (const IntRect& r : m_Damage)
        m_PixelsDrawn += r.Area();
    m_HaveFrame = true;
    ++m_Frames;
}

// Opens the record that the draw functions fill through SetMapping and View. Brackets cannot nest,
// since there is a single m_Current. With ownBoxes the capture gets the shared box list; otherwise
// the element is tracked by one box.
void UiRenderer::BeginElement(const void* element, ElementKind kind, bool ownBoxes) {
    m_Current = {};
    // The kind takes the two low bits, so one graphic can own separate records for its drawing,
    // its mask push and its mask pop. The address identifies the element from frame to frame.
    m_Current.key = (uint64_t(reinterpret_cast<uintptr_t>(element)) << 2) | kind;
    m_Current.firstBox = uint32_t(m_Boxes.size());
    m_Raster.BeginCapture(ownBoxes ? &m_Boxes : nullptr);
}

void UiRenderer::EndElement() {
    const Raster::Capture c = m_Raster.EndCapture();
    m_Current.boxCount = uint32_t(m_Boxes.size()) - m_Current.firstBox;
    // Without a record, an element that was visible in the last frame counts as gone, and its old
    // area is repainted.
    if (c.box.Empty()) return; // drew nothing
    m_Current.box = c.box;
    m_Current.hash = c.hash;
    m_Current.solid = c.solid;
    m_Current.solidKey = c.solidKey;
    m_Elements.push_back(m_Current);
}

// Tells ComputeDamage how texels land on the screen, so that a texture write can be narrowed to
// the pixels it touches. Without a mapping the whole element is damaged.
void UiRenderer::SetMapping(const RectF& src, const RectF& dst) {
    m_Current.mapped = !src.Empty() && !dst.Empty();
    m_Current.src = src;
    m_Current.dst = dst;
}

void UiRenderer::AddDamage(const IntRect& raw) {
    IntRect r = raw.Intersect({0, 0, m_Raster.Width(), m_Raster.Height()});
    if (r.Empty()) return;
    // Merge with every rectangle it overlaps or lies close to, until it meets none: the list stays disjoint.
    for (size_t i = 0; i < m_Damage.size();) {
        if (WorthMerging(m_Damage[i], r)) {
            r = r.Union(m_Damage[i]);
            m_Damage.erase(m_Damage.begin() + std::ptrdiff_t(i));
            // The grown rectangle may now reach ones already passed over, so the scan starts
            // again. Each merge removes an entry, so this ends.
            i = 0;
            continue;
        }
        ++i;
    }
    if (int(m_Damage.size()) < c_DamageWorkingRects) {
        m_Damage.push_back(r);
        return;
    }
    // Too many to weigh every pair later: merge with the rectangle that grows least.
    size_t best = 0;
    // Minus one stands for no candidate yet; real growth is never negative, because a union
    // contains both rectangles.
    long long bestGrowth = -1;
    for (size_t i = 0; i < m_Damage.size(); ++i) {
        const long long growth = m_Damage[i].Union(r).Area() - m_Damage[i].Area();
        if (bestGrowth < 0 || growth < bestGrowth) {
            best = i;
            bestGrowth = growth;
        }
    }
    const IntRect merged = m_Damage[best].Union(r);
    m_Damage.erase(m_Damage.begin() + std::ptrdiff_t(best));
    // Goes through the full insertion again because the merged rectangle may overlap others. A
    // slot has just been freed, so the nested call finds room.
    AddDamage(merged);
}

// Each round takes two rectangles out and puts at most one back, so the loop ends. Every pair is
// weighed each round, which stays affordable because AddDamage caps the list.
void UiRenderer::LimitDamage() {
    // Merge the pair whose union wastes least until few enough are left.
    while (int(m_Damage.size()) > c_MaxDamageRects) {
        size_t bi = 0, bj = 1;
        long long bestWaste = -1;
        for (size_t i = 0; i < m_Damage.size(); ++i) {
            for (size_t j = i + 1; j < m_Damage.size(); ++j) {
                const long long waste =
                    m_Damage[i].Union(m_Damage[j]).Area() - m_Damage[i].Area() - m_Damage[j].Area();
                if (bestWaste < 0 || waste < bestWaste) {
                    bi = i;
                    bj = j;
                    bestWaste = waste;
                }
            }
        }
        const IntRect merged = m_Damage[bi].Union(m_Damage[bj]);
        // The later index goes first; erasing bi first would shift the entry at bj.
        m_Damage.erase(m_Damage.begin() + std::ptrdiff_t(bj));
        m_Damage.erase(m_Damage.begin() + std::ptrdiff_t(bi));
        AddDamage(merged);
    }
}

// The boxes must be the list of the frame the record came from, since firstBox is an index into
// it: m_PreviousBoxes for old records, m_Boxes for new ones.
void UiRenderer::AddDamage(const ElementRecord& e, const std::vector<IntRect>& boxes) {
    if (e.boxCount == 0) {
        AddDamage(e.box);
        return;
    }
    for (uint32_t i = 0; i < e.boxCount; ++i)
        AddDamage(boxes[e.firstBox + i]);
}

// Damages what differs between an element's old and new state. Normally that is both areas in
// full; when both have the same solid fill and share enough of it, the shared part is left out.
void UiRenderer::AddChanged(const ElementRecord& o, const ElementRecord& e) {
    const IntRect same = o.solid.Intersect(e.solid);
    if (o.boxCount > 0 || e.boxCount > 0 || o.solidKey != e.solidKey ||
        same.Area() < Raster::c_SolidMinPixels) {
        AddDamage(o, m_PreviousBoxes);
        AddDamage(e, m_Boxes);
        return;
    }
    // A panel that moved: the pixels its solid part covers before and after stay. What is left of both
    // boxes' bounds: the rows above and below, then the columns beside.
    const IntRect u = o.box.Union(e.box);
    // For a solid 100 x 100 panel moved right by 10, same spans x 10..100 and u spans 0..110. The
    // rows above and below are empty and dropped, and two strips of 10 x 100 remain: 2000 pixels
    // instead of 11000.
    AddDamage({u.x0, same.y1, u.x1, u.y1});
    AddDamage({u.x0, u.y0, u.x1, same.y0});
    AddDamage({u.x0, same.y0, same.x0, same.y1});
    AddDamage({same.x1, same.y0, u.x1, same.y1});
}

// Matches this frame's records to the last frame's by key and damages whatever is new, gone,
// reordered or changed. It then hands the records over for the next comparison, so it must run
// once per recorded frame.
void UiRenderer::ComputeDamage() {
    m_Damage.clear();
    if (!m_HaveFrame || m_FullRedraw) {
        m_Damage.push_back({0, 0, m_Raster.Width(), m_Raster.Height()});
    } else {
        m_PreviousSeen.assign(m_Previous.size(), 0);
        uint32_t lastOld = 0; // the drawing order of the last frame must still hold among kept elements
        bool anyOld = false;
        for (const ElementRecord& e : m_Elements) {
            // Index 0 is the smallest second value, so the search lands on the first record with
            // this key.
            const auto it = std::lower_bound(m_PreviousByKey.begin(), m_PreviousByKey.end(),
                                             std::pair<uint64_t, uint32_t>{e.key, 0});
            // If a key occurs twice, the second one finds its old record already taken and is
            // treated as new, so one old record is not matched twice.
            if (it == m_PreviousByKey.end() || it->first != e.key || m_PreviousSeen[it->second]) {
                AddDamage(e, m_Boxes); // new
                continue;
            }
            const uint32_t oi = it->second;
            const ElementRecord& o = m_Previous[oi];
            m_PreviousSeen[oi] = 1;
            // Order decides what lies on top where elements overlap. If A, B, C becomes A, C, B,
            // then C sets lastOld to 2 and B, with old index 1, is repainted at both its places.
            if (anyOld && oi < lastOld) { // drawn in another order than before
                AddDamage(o, m_PreviousBoxes);
                AddDamage(e, m_Boxes);
                continue;
            }
            lastOld = oi;
            anyOld = true;
            if (o.hash != e.hash || o.box != e.box || o.textureId != e.textureId) {
                AddChanged(o, e);
                continue;
            }
            if (o.textureRevision == e.textureRevision) continue;
            // Only the texture's pixels changed: the written part, where it shows.
            PixelRect written;
            // When the texture cannot name the written part, or its texels have no simple place on
            // screen, the whole element is repainted.
            if (!e.mapped || !e.texture || !e.texture->ChangedSince(o.textureRevision, written)) {
                AddDamage(e, m_Boxes);
                continue;
            }
            if (written.Empty()) continue;
            // A texture drawn at twice its size from x = 50, with src.x0 = 0, has sx = 2 and a
            // reach of 4. A write to texels 10..20 then damages pixels 66..94.
            const float sx = e.dst.Width() / e.src.Width(), sy = e.dst.Height() / e.src.Height();
            // A texel reaches the pixels its filter footprint covers: one texel and a pixel around it.
            const float reachX = std::abs(sx) + 2.0f, reachY = std::abs(sy) + 2.0f;
            const float x0 = e.dst.x0 + (float(written.x0) - e.src.x0) * sx - reachX;
            const float x1 = e.dst.x0 + (float(written.x1) - e.src.x0) * sx + reachX;
            const float y0 = e.dst.y0 + (float(written.y0) - e.src.y0) * sy - reachY;
            const float y1 = e.dst.y0 + (float(written.y1) - e.src.y0) * sy + reachY;
            const IntRect mappedRect{int(std::floor(std::min(x0, x1))), int(std::floor(std::min(y0, y1))),
                                     int(std::ceil(std::max(x0, x1))), int(std::ceil(std::max(y0, y1)))};
            // The margin may stick out past the element, which draws nothing beyond its own box.
            AddDamage(mappedRect.Intersect(e.box));
        }
        for (size_t i = 0; i < m_Previous.size(); ++i)
            if (!m_PreviousSeen[i]) AddDamage(m_Previous[i], m_PreviousBoxes); // gone
        LimitDamage();
    }
    // This frame's elements are the next frame's previous ones.
    m_Previous.swap(m_Elements);
    // Boxes change hands together with the records, whose firstBox values index them.
    m_PreviousBoxes.swap(m_Boxes);
    m_PreviousByKey.clear();
    for (size_t i = 0; i < m_Previous.size(); ++i)
        m_PreviousByKey.emplace_back(m_Previous[i].key, uint32_t(i));
    // Sorted by key and then by index, as the binary search above needs.
    std::sort(m_PreviousByKey.begin(), m_PreviousByKey.end());
}

// Draws an object and its subtree in painter's order: its own graphics, then its mask shape, then
// the children. The object's own graphics are therefore not cut by its own mask.
void UiRenderer::Walk(const GameObject& obj, const Context& parent) {
    if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
    const auto& components = obj.Components();

    float groups = 1.0f;
    bool ignoreParents = false;
    const Mask* mask = nullptr;
    // This pass finishes before anything is drawn, because a canvas or group that hides or fades
    // the object may come after its graphic in the component list.
    for (const auto& c : components) {
        if (c->IsDestroyed()) continue;
        if (auto* canvas = dynamic_cast<const Canvas*>(c.get())) {
            if (!canvas->Enabled()) return; // a switched-off canvas hides its tree
        } else if (auto* group = dynamic_cast<const CanvasGroup*>(c.get())) {
            if (!group->Enabled()) continue;
            groups *= group->alpha();
            ignoreParents = ignoreParents || group->ignoreParentGroups();
        } else if (auto* m = dynamic_cast<const Mask*>(c.get())) {
            if (m->Enabled() && !mask) mask = m;
        }
    }
    Context ctx = parent;
    // Several groups on one object multiply. With 0.5 from the parents and a group alpha of 0.4
    // the result is 0.2, or 0.4 when the group ignores its parents.
    ctx.alpha = (ignoreParents ? 1.0f : parent.alpha) * groups;
    if (const float rotation = obj.GetRectTransform().localRotation; rotation != 0.0f)
        ctx.turn = parent.turn * Affine2::Rotation(rotation, obj.WorldPosition());
    // Nothing here can show, and the negated test catches NaN too. The children are still
    // searched, since a group that ignores its parents starts again from full alpha.
    if (!(ctx.alpha > 0.0f)) {
        for (const auto& child : obj.Children())
            WalkHidden(*child, ctx);
        return;
    }

    // The graphic a mask writes with: the first one on the object; a mask whose graphic is off masks nothing.
    const Graphic* maskGraphic = mask ? obj.GetComponent<Graphic>() : nullptr;
    if (maskGraphic && !maskGraphic->Enabled()) maskGraphic = nullptr;

    for (const auto& c : components) {
        if (c->IsDestroyed() || !c->Enabled()) continue;
        if (auto* g = dynamic_cast<const Graphic*>(c.get())) {
            // Hides only the picture; the graphic still gives the mask its shape below. The mask
            // pointer is set whenever maskGraphic is.
            if (g == maskGraphic && !mask->showMaskGraphic) continue;
            BeginElement(g, DrawKind);
            if (auto* image = dynamic_cast<const Image*>(g))
                DrawImage(*image, obj, ctx);
            else if (auto* text = dynamic_cast<const Text*>(g))
                DrawText(*text, obj, ctx);
            EndElement();
        } else if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
            BeginElement(ps, DrawKind, true); // particles far apart damage only where they are
            DrawParticles(*ps, obj, ctx);
            EndElement();
        }
    }

    // Marks where this mask's pieces begin. Nested masks add theirs behind them and remove them
    // again before PopMask runs here.
    const size_t firstPiece = m_MaskPieces.size();
    bool masked = false;
    if (maskGraphic) {
        BeginElement(maskGraphic, MaskPushKind);
        masked = PushMask(obj, *maskGraphic, ctx);
        EndElement();
    }
    for (const auto& child : obj.Children())
        Walk(*child, ctx);
    if (masked) {
        BeginElement(maskGraphic, MaskPopKind);
        // Needs the parent's depth, the level to restore, because PushMask has already raised
        // ctx.depth.
        PopMask(firstPiece, parent.depth);
        EndElement();
    }
}

// Searches below an invisible object for enabled groups that ignore their parents' alpha and
// returns those subtrees to Walk. It draws nothing itself, and an inactive object or a disabled
// canvas ends the search.
void UiRenderer::WalkHidden(const GameObject& obj, const Context& parent) {
    if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
    for (const auto& c : obj.Components()) {
        if (c->IsDestroyed()) continue;
        if (auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && !canvas->Enabled()) return;
        if (auto* group = dynamic_cast<const CanvasGroup*>(c.get());
            group && group->Enabled() && group->ignoreParentGroups()) {
            Walk(obj, parent);
            return;
        }
    }
    for (const auto& child : obj.Children())
        WalkHidden(*child, parent);
}

// Picks the cheapest way to apply the masks above: no test, a clip rectangle, or a per-pixel
// stencil test. Returns false when the draw could not pass anywhere.
bool UiRenderer::SetUpStencil(const Material* m, const Context& ctx, DrawState& st) {
    // Under a mask the default is to show only inside it; a material that names a comparison
    // overrides this.
    StencilComp comp = ctx.depth > 0 ? StencilComp::Equal : StencilComp::Always;
    if (m && m->HasInt(c_StencilCompName)) comp = Effects::StencilCompFromInt(m->GetInt(c_StencilCompName));
    if (comp == StencilComp::Disabled || comp == StencilComp::Always) return true;
    // "Not equal" means outside the shapes written so far; with no mask above there are none.
    const int ref = comp == StencilComp::NotEqual ? std::max(ctx.depth, 1) : ctx.depth;
    // With no mask above, one comparison settles the whole draw. "Not equal" uses ref 1 against 0
    // and passes, so such a draw shows in full.
    if (ctx.depth == 0) return Effects::StencilPasses(comp, uint8_t(ref), 0); // the stencil is 0 everywhere
    if (comp == StencilComp::Equal) {
        // Inside every mask above: their rectangles bound it, and only shaped masks need the per-pixel test.
        st.clip = ctx.clip;
        if (!ctx.shaped) return true;
    }
    st.effects.stencilComp = comp;
    st.effects.stencilRef = uint8_t(std::min(ref, 255));
    return true;
}

// Combines the graphic's colour, tint and alphas with the material's properties. Returns false
// when nothing would be visible, letting callers skip the texture work.
bool UiRenderer::SetUpState(const Graphic& g, const Material* m, const Context& ctx, DrawState& st) const {
    const Color c = g.color(), tint = g.TransitionTint();
    st.color = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * g.ControlAlpha()};
    st.alpha = ctx.alpha;
    if (m) {
        if (m->HasFloat(c_Alpha)) st.effects.alpha = std::clamp(m->GetFloat(c_Alpha), 0.0f, 1.0f);
        const std::string& uncover = UncoverProperty();
        if (!uncover.empty() && m->HasFloat(uncover))
            st.effects.uncover = std::clamp(m->GetFloat(uncover), 0.0f, 1.0f);
    }
    if (!(st.color.a * st.alpha * st.effects.alpha > 0.0f) || st.effects.uncover >= 1.0f) return false;
    return SetUpStencil(m, ctx, st);
}

// Besides building the view, this notes the texture and its revision in the current record, so it
// belongs between BeginElement and EndElement. If it succeeds more than once there, the last
// texture is the one tracked.
PixelView UiRenderer::View(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return {};
    const std::vector<Color32>& pixels = texture->Pixels();
    const size_t count = size_t(texture->width()) * size_t(texture->height());
    // A texture with fewer pixels than its size needs counts as no picture, which keeps reads
    // inside the buffer.
    if (pixels.size() < count) return {};
    m_Current.texture = texture.get();
    m_Current.textureId = texture->Id();
    m_Current.textureRevision = texture->Revision();
    return {texture->width(),     texture->height(), reinterpret_cast<const uint8_t*>(pixels.data()),
            texture->AllOpaque(), texture->Id(),     texture->Revision()};
}

const SmoothField* UiRenderer::SmoothFieldOf(const std::shared_ptr<Texture>& texture, int radius) {
    // Compares ownership rather than addresses, so a new texture placed where a dead one lay does
    // not inherit its field.
    const auto same = [&](const KeptField& k) {
        return !k.source.owner_before(texture) && !texture.owner_before(k.source);
    };
    std::vector<KeptField>& fields = KeptFields();
    auto it = std::find_if(fields.begin(), fields.end(), same);
    if (it == fields.end()) {
        // Dead entries are swept only when a new texture arrives. The sweep and the insertion may
        // both move entries, so the iterator is taken afresh afterwards.
        std::erase_if(fields, [](const KeptField& k) { return k.source.expired(); });
        fields.push_back({texture, std::make_unique<SmoothField>()});
        it = fields.end() - 1;
    }
    // The field's own writes are this renderer's, not a change it has yet to draw.
    const uint64_t before = VisualChanges::Count();
    const bool ready = it->field->Update(*texture, radius) != nullptr;
    // Only if no other change was outstanding: otherwise the counter stays behind, and the next
    // Render still sees that change.
    if (m_SeenChanges == before) m_SeenChanges = VisualChanges::Count();
    return ready ? it->field.get() : nullptr;
}

bool UiRenderer::OnScreen(const RectF& r) const {
    return !r.Empty() && r.x1 > 0.0f && r.y1 > 0.0f && r.x0 < float(m_Raster.Width()) &&
           r.y0 < float(m_Raster.Height());
}

// Moves rect to its place on screen and reports whether it may be visible. Without rotation the
// shift goes into rect and turn is reset; with rotation rect stays unturned and turn carries the
// transform. The reach widens only the visibility test, not rect.
bool UiRenderer::Place(const Context& ctx, RectF& rect, float reach, Affine2& turn) const {
    if (!ctx.turn.Turns()) {
        rect = {rect.x0 + ctx.turn.tx, rect.y0 + ctx.turn.ty, rect.x1 + ctx.turn.tx, rect.y1 + ctx.turn.ty};
        turn = {};
        return OnScreen({rect.x0 - reach, rect.y0 - reach, rect.x1 + reach, rect.y1 + reach});
    }
    turn = ctx.turn;
    if (rect.Empty()) return false;
    const RectF b = TurnedBounds(turn, {rect.x0 - reach, rect.y0 - reach, rect.x1 + reach, rect.y1 + reach});
    return OnScreen({b.x0 - 1.0f, b.y0 - 1.0f, b.x1 + 1.0f, b.y1 + 1.0f}); // and the smooth edge
}

// The material's effect decides first how the image is drawn, and the image type only after that.
// Visibility and state are checked before any texture is looked at.
void UiRenderer::DrawImage(const Image& image, const GameObject& obj, const Context& ctx) {
    RectF rect = ToRectF(obj.WorldRect());
    DrawState st;
    if (!Place(ctx, rect, 0.0f, st.turn)) return;
    const Material* m = image.RenderMaterial();
    if (!SetUpState(image, m, ctx, st)) return;
    const bool turned = st.turn.Turns(); // its texels no longer map onto a screen rectangle

    Source s = SourceOf(&image, m);
    PixelView view = View(s.texture);
    const bool plain = view.Empty(); // no picture: a rectangle of the colour
    if (plain) {
        // A single white pixel stands in for the picture, so the drawing code below needs no
        // separate path for a bare colour.
        view = {1, 1, m_WhitePixel, true};
        s.src = {0.0f, 0.0f, 1.0f, 1.0f};
    }
    const float unit = std::abs(obj.WorldScale().x); // screen pixels per UI unit (and per sprite pixel)
    const ImageType type = image.type();
    RectF shown = rect;
    // Sliced and tiled images cover the whole rectangle by design, so the aspect is kept only for
    // the other two types.
    if (image.preserveAspect && !plain && (type == ImageType::Simple || type == ImageType::Filled))
        shown = PreserveAspect(rect, s.src.Width(), s.src.Height(), obj.GetRectTransform().pivot);

    const EffectDefinition* effect = m ? FindEffect(m->Effect()) : nullptr;
    // Without a registered effect the kind is Own, so the effect branches that use effect and m
    // are reached only when both are set.
    const EffectKind kind = effect ? effect->kind : EffectKind::Own;
    ++m_ElementsDrawn;
    if (kind == EffectKind::OneColour) {
        if (plain) return; // a layer without a texture has nothing painted
        if (!effect->colourProperty.empty() && m->HasVector(effect->colourProperty)) {
            const Vec4 p = m->GetVector(effect->colourProperty);
            // The property replaces the graphic's colour but is scaled by its alpha: 0.5 in the
            // property and 0.5 in the graphic give 0.25.
            st.color = {p.x, p.y, p.z, p.w * st.color.a};
        }
        if (!turned) SetMapping(s.src, shown);
        m_Raster.DrawLayer(view, s.src, shown, st, LayerColours::Tint);
        return;
    }
    if (kind == EffectKind::SmoothMask) {
        if (plain) return;
        if (!effect->colourProperty.empty() && m->HasVector(effect->colourProperty)) {
            const Vec4 p = m->GetVector(effect->colourProperty);
            st.color = {p.x, p.y, p.z, p.w * st.color.a};
        }
        if (turned) { // the field is cut along screen rows: a turned layer shows its texels as they are
            m_Raster.DrawLayer(view, s.src, shown, st,
                               effect->smooth.mixChannels ? LayerColours::Own : LayerColours::Tint);
            return;
        }
        const SmoothField* kept = SmoothFieldOf(s.texture, effect->smooth.radius);
        // This second View replaces the source texture in the record with the field. The source
        // rectangle still fits, because the field has the texture's size.
        const PixelView field = kept ? View(kept->Field()) : PixelView{};
        if (field.Empty()) return;
        // The field is what the damage tracking watches: its writes already reach as far as the blur.
        SetMapping(s.src, shown);
        m_Raster.DrawSmoothMask(field, kept->Peaks(), s.src, shown, st, effect->smooth);
        return;
    }
    // Tiled draws set no mapping, since one texel can show in many places; a texture write
    // therefore repaints the whole element. The sliced and filled cases below do the same.
    if (kind == EffectKind::Tiled || type == ImageType::Tiled) {
        Vec2F offset;
        if (m && m->HasVector(c_Offset)) {
            const Vec4 o = m->GetVector(c_Offset);
            offset = {o.x, o.y};
        }
        if (plain)
            m_Raster.DrawRect(rect, st);
        else
            m_Raster.DrawTiled(view, s.src, rect, st, offset, unit);
        return;
    }
    switch (type) {
    case ImageType::Sliced:
        if (plain)
            m_Raster.DrawRect(rect, st);
        else
            m_Raster.DrawSliced(view, s.src, s.borders, rect, st, unit);
        break;
    case ImageType::Filled:
        // The white pixel goes through here as well, so an image without a picture can still be
        // filled in part.
        m_Raster.DrawFilled(view, s.src, shown, st,
                            {image.fillMethod, image.FillAmount(), image.fillOrigin, image.fillClockwise});
        break;
    default:
        if (plain)
            m_Raster.DrawRect(shown, st);
        else {
            if (!turned) SetMapping(s.src, shown);
            m_Raster.DrawImage(view, s.src, shown, st);
        }
        break;
    }
}

void UiRenderer::DrawText(const Text& text, const GameObject& obj, const Context& ctx) {
    if (text.text().empty()) return;
    RectF rect = ToRectF(obj.WorldRect());
    // The font size follows the object's vertical scale; a zero scale, or a size that is not
    // positive, draws nothing.
    const float size = float(text.fontSize) * std::abs(obj.WorldScale().y);
    if (!(size > 0.0f)) return;
    DrawState st;
    // Glyphs may reach past the rectangle a little.
    if (!Place(ctx, rect, size, st.turn)) return;
    const Material* m = text.RenderMaterial();
    if (!SetUpState(text, m, ctx, st)) return;
    Font* font = FontFor(text.font);
    if (!font) return;
    TextStyle style;
    style.hAlign = text.alignment == TextAlignment::Left    ? HAlign::Left
                   : text.alignment == TextAlignment::Right ? HAlign::Right
                                                            : HAlign::Center;
    style.vAlign = VAlign::Middle;
    style.wrap = true;
    ++m_ElementsDrawn;
    m_Raster.DrawText(*font, text.text(), size, rect, st, style, &text.KeptLayout());
}

void UiRenderer::DrawParticles(const ParticleSystem& ps, const GameObject& /*obj*/, const Context& ctx) {
    const std::vector<Particle>& particles = ps.Particles();
    if (particles.empty()) return;
    DrawState st;
    // The context gives only the alpha, as each particle brings its own colour.
    st.alpha = ctx.alpha;
    if (!SetUpStencil(nullptr, ctx, st)) return;
    m_Particles.clear();
    for (const Particle& p : particles) {
        // Dropping invisible particles here means a system with nothing to show returns before it
        // touches its texture.
        if (!(p.size > 0.0f) || !(p.color.a > 0.0f)) continue;
        m_Particles.push_back({p.position.x, p.position.y, p.size, ToColorF(p.color)});
    }
    if (m_Particles.empty()) return;
    PixelView view;
    RectF src{0.0f, 0.0f, 1.0f, 1.0f};
    if (const std::shared_ptr<Sprite>& sprite = ps.sprite(); sprite && sprite->texture) {
        view = View(sprite->texture);
        src = {sprite->rect.x, sprite->rect.y, sprite->rect.xMax(), sprite->rect.yMax()};
    }
    if (view.Empty()) { // a system without a sprite draws plain squares
        view = {1, 1, m_WhitePixel, true};
        src = {0.0f, 0.0f, 1.0f, 1.0f};
    }
    ++m_ElementsDrawn;
    m_Raster.DrawParticles(view, src, m_Particles, st);
}

// Writes the mask's shape into the stencil and narrows ctx for the children. The pieces drawn are
// kept in m_MaskPieces so that PopMask can repeat exactly the same shapes.
bool UiRenderer::PushMask(const GameObject& obj, const Graphic& graphic, Context& ctx) {
    RectF rect = ToRectF(obj.WorldRect());
    Affine2 turn;
    Place(ctx, rect, 0.0f, turn); // written even off screen: it is taken out again after the children
    const auto* image = dynamic_cast<const Image*>(&graphic);
    const Material* m = graphic.RenderMaterial();
    Source s = SourceOf(image, m);
    PixelView view = View(s.texture);
    const bool plain = view.Empty(); // no picture: the whole rectangle
    if (plain) {
        view = {1, 1, m_WhitePixel, true};
        s.src = {0.0f, 0.0f, 1.0f, 1.0f};
        s.borders = {};
    }
    const size_t first = m_MaskPieces.size();
    // Empty pieces are dropped here, so the code below may produce them freely, for instance for a
    // border of width 0.
    const auto add = [&](const RectF& src, const RectF& dst) {
        if (!src.Empty() && !dst.Empty()) m_MaskPieces.push_back({view, src, dst, turn});
    };
    // A graphic that is not an image counts as Simple, so the other branches can use image without
    // a null test.
    const ImageType type = image ? image->type() : ImageType::Simple;
    RectF shown = rect;
    if (image && image->preserveAspect && !plain && (type == ImageType::Simple || type == ImageType::Filled))
        shown = PreserveAspect(rect, s.src.Width(), s.src.Height(), obj.GetRectTransform().pivot);
    if (type == ImageType::Sliced) {
        // The nine pieces as the sliced image draws them (borders shrink together when they do not fit).
        const float unit = std::abs(obj.WorldScale().x);
        const Borders& b = s.borders;
        const float l = std::max(0.0f, b.left), r = std::max(0.0f, b.right);
        const float bo = std::max(0.0f, b.bottom), t = std::max(0.0f, b.top);
        float dx[4], dy[4];
        Raster::SliceSpans(rect.x0, rect.x1, l * unit, r * unit, dx);
        Raster::SliceSpans(rect.y0, rect.y1, bo * unit, t * unit, dy);
        // The source is cut in texels and the target in screen pixels: with a border of 10 and a
        // unit of 2, ten texels cover 20 pixels as long as the borders fit.
        const float sx[4] = {s.src.x0, s.src.x0 + l, s.src.x1 - r, s.src.x1};
        const float sy[4] = {s.src.y0, s.src.y0 + bo, s.src.y1 - t, s.src.y1};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                add({sx[i], sy[j], sx[i + 1], sy[j + 1]}, {dx[i], dy[j], dx[i + 1], dy[j + 1]});
    } else if (type == ImageType::Filled && image->fillMethod != FillMethod::Radial360) {
        // The part of the picture that a horizontal or vertical fill shows.
        const float amount = image->FillAmount();
        RectF src = s.src, dst = shown;
        const bool fromEnd = image->fillOrigin == 1;
        if (image->fillMethod == FillMethod::Horizontal) {
            const float w = shown.Width() * amount, sw = s.src.Width() * amount;
            if (fromEnd) {
                dst.x0 = shown.x1 - w;
                src.x0 = s.src.x1 - sw;
            } else {
                dst.x1 = shown.x0 + w;
                src.x1 = s.src.x0 + sw;
            }
        } else {
            const float h = shown.Height() * amount, sh = s.src.Height() * amount;
            if (fromEnd) {
                dst.y0 = shown.y1 - h;
                src.y0 = s.src.y1 - sh;
            } else {
                dst.y1 = shown.y0 + h;
                src.y1 = s.src.y0 + sh;
            }
        }
        if (amount > 0.0f) add(src, dst);
    } else {
        // Simple; a tiled or radially filled mask writes its picture stretched over the rectangle.
        add(s.src, shown);
    }

    DrawState st;
    st.turn = turn;
    if (ctx.depth > 0) {
        // Only inside the masks above.
        st.effects.stencilComp = StencilComp::Equal;
        st.effects.stencilRef = uint8_t(std::min(ctx.depth, 255));
    }
    // An outermost mask writes 1; one nested in it tests for 1 and writes 2, and its children test
    // for 2. Values stop at 255 to fit the stencil byte.
    const uint8_t value = uint8_t(std::min(ctx.depth + 1, 255));
    // Stays empty if there are no pieces, as with a fill amount of 0, and then clips away
    // everything that must lie inside the mask.
    RectF bounds{0.0f, 0.0f, 0.0f, 0.0f};
    for (size_t i = first; i < m_MaskPieces.size(); ++i) {
        const MaskPiece& p = m_MaskPieces[i];
        m_Raster.DrawMask(p.tex, p.src, p.dst, st, value);
        const RectF box = turn.Turns() ? TurnedBounds(turn, p.dst) : p.dst;
        bounds = i == first ? box : Union(bounds, box);
    }
    ++m_ElementsDrawn;
    m_StencilDirty = true;
    // Raised only after the pieces are drawn, since their own test uses the level above.
    ctx.depth += 1;
    // Transparent texels or a turn make the shape smaller than its bounding rectangle, so the
    // children need the per-pixel test. Once set, this holds for everything nested deeper.
    ctx.shaped = ctx.shaped || !view.opaque || turn.Turns();
    ctx.clip = ctx.clip ? ctx.clip->Intersect(bounds) : bounds;
    return true;
}

// Takes a mask back out by drawing its pieces again where the stencil holds depth + 1 and writing
// depth: a mask inside one other goes from 2 to 1. Deeper masks must have been popped already, or
// their pixels would fail the test and remain.
void UiRenderer::PopMask(size_t firstPiece, int depth) {
    DrawState st;
    st.effects.stencilComp = StencilComp::Equal;
    st.effects.stencilRef = uint8_t(std::min(depth + 1, 255));
    for (size_t i = firstPiece; i < m_MaskPieces.size(); ++i) {
        const MaskPiece& p = m_MaskPieces[i];
        // Each piece must be drawn with the turn it was written with, or it would miss some of the
        // pixels it marked.
        st.turn = p.turn;
        m_Raster.DrawMask(p.tex, p.src, p.dst, st, uint8_t(std::min(depth, 255)));
    }
    // Cuts the list back to the pieces of the enclosing masks, which still need theirs.
    m_MaskPieces.resize(firstPiece);
}

// Returns a font that the renderer keeps owning. An empty name, or one that failed to load, falls
// back to the default font, and the result is null only when there is no default either.
Font* UiRenderer::FontFor(const std::string& name) {
    if (!name.empty()) {
        auto it = m_Fonts.find(name);
        if (it == m_Fonts.end())
            it = m_Fonts.emplace(name, Resources::LoadFont(name)).first; // a failure is kept too
        if (it->second) return it->second.get();
    }
    // A separate flag remembers the attempt, so a missing default font is not looked up again for
    // every text.
    if (!m_DefaultFontTried) {
        m_DefaultFont = Font::Default();
        m_DefaultFontTried = true;
    }
    return m_DefaultFont.get();
}

} // namespace engine
