/*
 * Turns a held pointer into paint on one layer of a stack. Update picks the layer on a press, maps
 * the pointer to that layer's pixels and runs the brush. The brush joins the last drag position to
 * the new one with square stamps, each stamp hands the layer its list of takeable pixel indices,
 * and the layer applies them once at the end. Mapping, stamping and applying read the current
 * layer through m_ImageToDrawIndex, so a press has to settle that index before the rest runs.
 */
#include "core/DrawableImage.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/CheckImage.h"
#include "core/GameController.h"
#include "data/LevelData.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// Float to int toward zero; values beyond the int range (and NaN) land far off every layer instead of being
// undefined behaviour.
int TruncToInt(float v) {
    // Written as a negated comparison because NaN fails every comparison and must also return
    // here, not reach the cast.
    if (!(v > -2147483648.0f)) return INT_MIN;
    // INT_MAX has no exact float, so the bound is 2^31; the largest float that still reaches the
    // cast is 2147483520.
    if (v >= 2147483648.0f) return INT_MAX;
    return int(v);
}

bool SamePosition(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    const float e = DrawableImage::c_PositionEpsilon;
    // Compares squared lengths, which needs no square root.
    return dx * dx + dy * dy + dz * dz < e * e;
}

bool IsZero(Vec2 v) {
    // A squared length below 1e-10 is a length below 0.00001 pixels; PenBrush reads such a drag
    // position as "no drag yet".
    return v.SqrMagnitude() < 1e-10f;
}

// Width 0 for a layer without a sprite leaves Stamp an empty column range, so nothing is painted
// there.
int PictureWidth(ImageToDraw& layer) {
    const auto& sprite = layer.Sprite();
    return sprite ? int(sprite->width()) : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------- layers

ImageToDraw* DrawableImage::CurrentDrawingImage() {
    // Checked on each call because Start erases layers and the list is public, so the index can
    // point past the end.
    if (m_ImageToDrawIndex < 0 || m_ImageToDrawIndex >= int(m_ImagesToDraw.size())) return nullptr;
    return &m_ImagesToDraw[size_t(m_ImageToDrawIndex)];
}
const ImageToDraw* DrawableImage::CurrentDrawingImage() const {
    // The cast holds only as long as the non-const overload changes no member.
    return const_cast<DrawableImage*>(this)->CurrentDrawingImage();
}
ImageToDraw* DrawableImage::MainImageToDraw() {
    return m_ImagesToDraw.empty() ? nullptr : &m_ImagesToDraw.front();
}
const ImageToDraw* DrawableImage::MainImageToDraw() const {
    return m_ImagesToDraw.empty() ? nullptr : &m_ImagesToDraw.front();
}
ImageToDraw* DrawableImage::LastImageToDraw() {
    return m_ImagesToDraw.empty() ? nullptr : &m_ImagesToDraw.back();
}
const ImageToDraw* DrawableImage::LastImageToDraw() const {
    return m_ImagesToDraw.empty() ? nullptr : &m_ImagesToDraw.back();
}

// The pointers lead into the layers themselves, so they go stale once m_ImagesToDraw gains or
// loses an entry, as in Start.
std::vector<const std::vector<engine::Color32>*> DrawableImage::AllLayersDrawn() const {
    std::vector<const std::vector<engine::Color32>*> out;
    out.reserve(m_ImagesToDraw.size());
    for (const ImageToDraw& layer : m_ImagesToDraw)
        out.push_back(&layer.CurrentColors());
    return out;
}

int DrawableImage::PixelsPainted() const {
    int sum = 0;
    for (const ImageToDraw& layer : m_ImagesToDraw)
        sum += layer.PixelsPainted();
    return sum;
}

// ---------------------------------------------------------------------------------------------- life

void DrawableImage::Awake() {
    m_CurrentBrush = &DrawableImage::PenBrush;
    for (ImageToDraw& layer : m_ImagesToDraw)
        layer.UpdateCurrentColors();
    // Filled before the reset below, which hands this array to the layers. It is sized from the
    // main layer and stays empty when that layer has no sprite.
    m_CleanColoursArray.clear();
    if (ImageToDraw* main = MainImageToDraw())
        if (const auto& sprite = main->Sprite()) {
            const int w = std::max(int(sprite->width()), 0), h = std::max(int(sprite->height()), 0);
            m_CleanColoursArray.assign(size_t(w) * size_t(h), Reset_Colour);
        }
    // The working copies taken above keep what the textures held until a brush application refreshes them.
    if (Reset_Canvas_On_Play) ResetCanvas();
}

void DrawableImage::Start() {
    engine::Input::SetMultiTouchEnabled(false);
    m_FirstScratch = true;
    // The fraction is dropped: 12 at a factor of 0.7 gives 8.4, so a half-width of 8.
    m_PenWidth = TruncToInt(float(Pen_Default_Width) * m_PenWidthMultiplier);
    m_LastPixelsColored = {};
    // In a round only the level's patterns get a layer.
    if (GameController* controller = GameController::Instance()) {
        const ::LevelData* level = controller->LevelData();
        const ZoningData* zoning = level ? level->Zoning() : nullptr;
        // Counts down because an erase shifts the later entries, and index must still equal the
        // pattern number of each layer not yet visited. With three layers and patterns 0 and 2,
        // layer 1 goes and the old layer 2 becomes entry 1.
        if (zoning)
            for (int index = int(m_ImagesToDraw.size()) - 1; index >= 0; --index)
                if (!zoning->HasPattern(index)) m_ImagesToDraw.erase(m_ImagesToDraw.begin() + index);
    }
}

bool DrawableImage::AcceptsInput() const {
    if (!m_CanvasEnabled) return false;
    const CheckImage* check = m_CheckImage.Get();
    return !check || check->IsReady();
}

void DrawableImage::Update() {
    if (!AcceptsInput() || m_ImagesToDraw.empty()) return;
    const Vec2 position = engine::Input::PointerPosition();

    // Press: the lowest layer that is unpainted under the finger; the last layer when there is none.
    if (engine::Input::GetPointerDown()) {
        // The fallback is set before the mapping, which uses the current layer's texture size;
        // otherwise the press would be mapped with the layer of the previous stroke.
        m_ImageToDrawIndex = int(m_ImagesToDraw.size()) - 1;
        const Vec2 p = WorldToPixelCoordinates(position);
        const int x = TruncToInt(p.x), y = TruncToInt(p.y);
        for (int i = 0; i < int(m_ImagesToDraw.size()); ++i) {
            ImageToDraw& layer = m_ImagesToDraw[size_t(i)];
            const int index = PixelToArrayIndex(x, y, layer);
            if (index >= 0 && index < layer.TotalPixels() && layer.CurrentColors()[size_t(index)].a == 0) {
                // Set before the event, so a listener that asks for the current layer gets the new
                // one. When the fallback stands, no event is raised.
                m_ImageToDrawIndex = i;
                OnLayerChanged.Invoke(i);
                break;
            }
        }
    }

    if (engine::Input::GetPointerHeld()) {
        ImageToDraw* layer = CurrentDrawingImage();
        if (!layer) return;
        // Mapped again because the press above may have moved to a layer with another texture
        // size.
        const Vec2 p = WorldToPixelCoordinates(position);
        const int index = PixelToArrayIndex(TruncToInt(p.x), TruncToInt(p.y), *layer);
        const Vec3 position3{position.x, position.y, 0};
        // A finger that rests in place applies no brush. One that leaves the picture and returns
        // while held keeps its drag position, so the next application bridges the gap.
        if (index >= 0 && index < layer->TotalPixels() && !SamePosition(position3, m_LastMousePosition)) {
            (this->*m_CurrentBrush)(position);
            OnScratch.Invoke();
            if (m_FirstScratch) {
                OnFirstScratch.Invoke();
                m_FirstScratch = false;
            }
        }
        m_LastMousePosition = position3;
    } else {
        // Forgetting the position makes the next press begin with a single stamp instead of a line
        // from where the last stroke ended.
        m_PreviousDragPosition = {0, 0};
    }
}

double DrawableImage::NextWake() const {
    // The exact comparison matches the zeros Update writes on release. Until that frame has run,
    // 0.0 is returned so that the drag does get forgotten.
    const bool forgotten = m_PreviousDragPosition.x == 0 && m_PreviousDragPosition.y == 0;
    return engine::Input::GetPointerHeld() || !forgotten ? 0.0 : c_NoWake;
}

// ---------------------------------------------------------------------------------------------- mapping

Vec2 DrawableImage::CanvasScale() const {
    const engine::GameObject* owner = gameObject();
    if (const engine::Canvas* canvas = owner ? owner->GetComponentInParent<engine::Canvas>() : nullptr) {
        const float s = canvas->ScaleFactor();
        return {s, s};
    }
    const float s = engine::CanvasScaler::ScaleFactor();
    return {s, s};
}

Vec2 DrawableImage::CurrentTextureSize() {
    ImageToDraw* layer = CurrentDrawingImage();
    const auto* texture = layer ? layer->Texture().get() : nullptr;
    return texture ? Vec2{float(texture->width()), float(texture->height())} : Vec2{0, 0};
}

Vec2 DrawableImage::WorldToPixelCoordinates(Vec2 position) {
    const Vec2 t = CurrentTextureSize();
    const engine::GameObject* owner = gameObject();
    // Also keeps the divisions below away from a zero texture size. (-1, -1) gives a negative
    // index, which Update rejects.
    if (t.x <= 0 || t.y <= 0 || !owner) return {-1, -1};
    const Vec2 r = owner->Size();
    const Vec2 s = CanvasScale();
    const float tw = t.x, th = t.y, rw = r.x, rh = r.y, sx = s.x, sy = s.y;
    // Example at scale 1: a 500 x 250 texture on a 1000 x 2000 element is 500 high on the screen
    // and starts at y = 750, so pointer (500, 1000) maps to pixel (250, 125), the centre.
    const float ph = sy * rw * th / tw; // the picture's height on the screen
    const float x = position.x / (rw * sx) * tw;
    const float y = (position.y - (sy * rh - ph) / 2) / ph * th;
    return {x, y};
}

int DrawableImage::PixelToArrayIndex(int x, int y, ImageToDraw& layer) {
    // Computed in 64 bits because TruncToInt can return the int limits, whose product with the
    // width would overflow. At width 100, pixel (3, 2) gives 203.
    const int64_t index = int64_t(x) + int64_t(y) * int64_t(PictureWidth(layer));
    return index < INT_MIN || index > INT_MAX ? -1 : int(index);
}

// ---------------------------------------------------------------------------------------------- painting

void DrawableImage::PenBrush(Vec2 position) {
    const Vec2 p = WorldToPixelCoordinates(position);
    ImageToDraw* layer = CurrentDrawingImage();
    if (!layer) return;
    layer->UpdateCurrentColors();
    // The first application of a drag has no start point, so it is one stamp; later ones draw from
    // where the previous one ended.
    if (IsZero(m_PreviousDragPosition))
        MarkPixelsToColour(p, m_PenWidth);
    else
        ColourBetween(m_PreviousDragPosition, p, m_PenWidth);
    // Once per application, after all its stamps.
    ApplyMarkedPixelChanges();
    m_PreviousDragPosition = p;
}

void DrawableImage::ColourBetween(Vec2 start_point, Vec2 end_point, int width) {
    // Single precision on purpose: the accumulated steps decide where the last stamp falls.
    const float distance = Vec2::Distance(start_point, end_point);
    // Aims at one stamp per pixel of distance: 10 pixels give a step of 0.1. Beyond 40 pixels the
    // minimum takes over, so 100 pixels are stamped 2.5 apart. A distance of 0 gives an infinite
    // step and so a single stamp.
    const float step = std::max(1.0f / distance, c_MinSegmentStep);
    // The stamp centres move monotonically along the segment, so a pixel of a stamp that an earlier stamp of
    // the segment covered was also covered by the stamp just before it: that one has already taken it or
    // found it untakeable. Each stamp therefore only looks at the pixels outside the previous stamp.
    bool hasPrevious = false;
    StampCentre previous;
    for (float t = 0.0f; t <= 1.0f; t += step) {
        const Vec2 c = Vec2::Lerp(start_point, end_point, std::min(std::max(t, 0.0f), 1.0f));
        const StampCentre centre{TruncToInt(c.x), TruncToInt(c.y)};
        Stamp(centre, width, hasPrevious ? &previous : nullptr);
        previous = centre;
        hasPrevious = true;
    }
}

void DrawableImage::MarkPixelsToColour(Vec2 center_pixel, int pen_thickness) {
    Stamp({TruncToInt(center_pixel.x), TruncToInt(center_pixel.y)}, pen_thickness, nullptr);
}

void DrawableImage::Stamp(StampCentre centre, int pen_thickness, const StampCentre* previous) {
    // Cleared for each stamp, so after a segment LastPixelsColored holds only what its last stamp
    // took.
    m_LastPixelsColored.clear();
    ImageToDraw* layer = CurrentDrawingImage();
    if (!layer) return;
    // 64-bit values keep centre plus or minus r from overflowing when the centre sits at an int
    // limit.
    const int64_t w = PictureWidth(*layer);
    const int64_t total = layer->TotalPixels();
    const int64_t r = pen_thickness;
    // Only the columns on the layer, and only rows that can give an index inside the array.
    const int64_t x0 = std::max<int64_t>(centre.x - r, 0), x1 = std::min<int64_t>(centre.x + r, w - 1);
    // The top bound can be one row too high: with w = 100 and total = 5000 it is row 50, whose
    // first index is 5000. The index test in the loop stops there. Width 0 gives an empty range
    // and avoids the division.
    const int64_t y0 = std::max<int64_t>(centre.y - r, 0),
                  y1 = w > 0 ? std::min<int64_t>(centre.y + r, total / w) : -1;
    // Covers the current layer and those below it, since the loop asks IsPainted of each of them.
    const int k = m_ImageToDrawIndex;
    for (int j = 0; j <= k; ++j)
        m_ImagesToDraw[size_t(j)].EnsurePaintedMask();

    // Columns left to right, each from the bottom up.
    for (int64_t x = x0; x <= x1; ++x) {
        // With r = 12 and a centre moving from x = 100 to 102, columns 90 to 112 are shared and
        // only 113 and 114 are scanned in full.
        const bool besidePrevious = previous && x >= previous->x - r && x <= previous->x + r;
        for (int64_t y = y0; y <= y1; ++y) {
            if (besidePrevious && y >= previous->y - r && y <= previous->y + r) {
                y = previous->y + r; // inside the previous stamp: nothing left to take
                continue;
            }
            const int64_t index = x + y * w;
            if (index >= total) break;
            // Keeps a pixel from being handed to the layer, and so graded, a second time.
            if (layer->IsPainted(int(index))) continue;
            // A higher layer is a further coat: every lower layer must hold paint here.
            bool covered = true;
            // On layer 0 this loop does not run and the pixel is free to take. An index beyond a
            // smaller lower layer counts as covered, as that layer could never be painted there.
            for (int j = 0; j < k && covered; ++j) {
                const ImageToDraw& lower = m_ImagesToDraw[size_t(j)];
                covered = index >= lower.TotalPixels() || lower.IsPainted(int(index));
            }
            if (covered) m_LastPixelsColored.push_back(int(index));
        }
    }
    layer->MarkPixelsToChange(m_LastPixelsColored, m_CheckImage.Get());
}

void DrawableImage::ApplyMarkedPixelChanges() {
    if (ImageToDraw* layer = CurrentDrawingImage()) layer->ApplyMarkedPixelChanges();
}

// ---------------------------------------------------------------------------------------------- controls

void DrawableImage::ResetCanvas() {
    // Only the layers are cleared. The first-scratch flag and the chosen layer stay, so
    // OnFirstScratch is not raised again after a reset.
    for (ImageToDraw& layer : m_ImagesToDraw)
        layer.ResetCanvas(m_CleanColoursArray);
}

// Works from Pen_Default_Width, so calls do not compound: 1.5 and then 2 give 24, not 36.
void DrawableImage::SetBrushSizeMultiplier(float multiplier) {
    m_PenWidthMultiplier = multiplier;
    m_PenWidth = TruncToInt(float(Pen_Default_Width) * multiplier);
}

// Changes the UI image on this element, not the layers' pixels; without such an image nothing
// happens.
void DrawableImage::ChangeColorAlpha(float alpha) {
    if (engine::Image* image = GetComponent<engine::Image>()) {
        engine::Color c = image->color();
        c.a = alpha;
        image->SetColor(c);
    }
}
