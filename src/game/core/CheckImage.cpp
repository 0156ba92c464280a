/*
 * Grades a drawing against a control picture pixel by pixel. Start runs Prepare, which copies the
 * control pixels, builds the shape mask and blanks the check layer; the ready flag is set last,
 * and the grading methods rely on it. Validate turns the last layer's right and wrong counts into
 * a fraction and can start PaintCheckLayer, which reveals the drawing frame by frame through
 * UploadCheckLayer. The remembered texture and revision let an upload write just the newly
 * revealed pixels.
 */
#include "core/CheckImage.h"

#include <algorithm>
#include <cmath>

#include "core/DrawableImage.h"
#include "core/ImageToDraw.h"
#include "data/GameConfig.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"

using engine::Color32;
using engine::PixelRect;

namespace {

const ImageToDraw* LastLayer(const engine::Ref<DrawableImage>& canvas) {
    const DrawableImage* c = canvas.Get();
    return c ? c->LastImageToDraw() : nullptr;
}

// The element's picture when it has a texture.
std::shared_ptr<engine::Sprite> PictureOf(const engine::Ref<engine::Image>& element) {
    const engine::Image* image = element.Get();
    if (!image) return nullptr;
    std::shared_ptr<engine::Sprite> sprite = image->sprite();
    return sprite && sprite->texture ? sprite : nullptr;
}

} // namespace

void CheckImage::Start() {
    StartRoutine(Prepare());
}

engine::Routine CheckImage::Prepare() {
    std::shared_ptr<engine::Sprite> control;
    while (!control) {
        while (!PictureOf(m_Control))
            co_await engine::WaitForFrame();
        // The round controller hands the picture over during the frame; read it once the frame is done.
        co_await engine::WaitForEndOfFrame();
        control = PictureOf(m_Control);
    }
    m_ControlPixelsArray = control->texture->Pixels();
    m_ImageWidth = int(control->width());

    int shape = 0, background = 0;
    const int n = int(m_ControlPixelsArray.size());
    // One bit per pixel, rounded up to whole 64-bit words: 100 pixels take 2 words, and pixel 70
    // is bit 6 of word 1.
    m_ShapeMask.assign((size_t(n) + 63) / 64, 0);
    // The pause also comes at pixel 0, so 250000 pixels take three pauses, at 0, 100000 and
    // 200000.
    for (int i = 0; i < n; ++i) {
        if (IsShapePixel(m_ControlPixelsArray[size_t(i)])) {
            ++shape;
            m_ShapeMask[size_t(i) >> 6] |= uint64_t(1) << (i & 63);
        } else {
            ++background;
        }
        // Large pictures are counted over several frames so that the scene start does not stall.
        if (i % c_PreparationPixelsPerFrame == 0) co_await engine::WaitForFrame();
    }

    // Without a check picture m_CheckPixelsArray stays empty, and the reveal then uploads nothing.
    if (auto check = PictureOf(m_CheckImage)) {
        const int w = int(check->width()), h = int(check->height());
        m_CheckPixelsArray.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), Color32{0, 0, 0, 0});
        engine::Texture& target = *check->texture;
        target.SetPixels32(m_CheckPixelsArray);
        target.Apply();
        m_UploadedTexture = check->texture;
        m_UploadedRevision = target.Revision();
    }

    // Totals and flag are set together with no wait between them, so other code never sees a
    // partial count.
    m_TotalImagePixels = shape;
    m_TotalTransparentPixels = background;
    m_IsReady = true;
}

bool CheckImage::CanCheckAgainst(const engine::Sprite* picture) {
    if (!picture || !picture->texture) return false;
    const std::vector<Color32>& pixels = picture->texture->Pixels();
    return std::any_of(pixels.begin(), pixels.end(), IsShapePixel);
}

const std::vector<Color32>& CheckImage::DrawPixelsArray() const {
    static const std::vector<Color32> none;
    const ImageToDraw* layer = LastLayer(m_DrawableImage);
    return layer ? layer->CurrentColors() : none;
}

size_t CheckImage::GradingLimit() const {
    // The shorter array sets the limit, so an index below it is valid in both; 0 before the
    // preparation ends keeps InShape away from an unfinished mask.
    return m_IsReady ? std::min(m_ControlPixelsArray.size(), DrawPixelsArray().size()) : 0;
}

bool CheckImage::HasPaintedRight(int array_pos) const {
    return IsRightBelow(array_pos, GradingLimit());
}

bool CheckImage::HasPaintedRight(const std::vector<int>& pixelsIndex) const {
    if (pixelsIndex.empty() || !m_IsReady) return false;
    const std::vector<Color32>& drawn = DrawPixelsArray();
    const size_t limit = std::min(drawn.size(), m_ControlPixelsArray.size());
    int inside = 0, hit = 0;
    for (int index : pixelsIndex) {
        // Pixels outside the shape are left out of the ratio instead of counting against it.
        if (index < 0 || size_t(index) >= limit || !InShape(index)) continue;
        ++inside;
        if (drawn[size_t(index)].a > 0) ++hit;
    }
    // Needing one inside pixel avoids dividing by 0. With 10 inside, 3 painted give 0.3 and fail,
    // 4 pass.
    return inside >= 1 && float(hit) / float(inside) > 0.3f;
}

void CheckImage::Validate(std::function<void(float)> finishCallback, bool paintCheckLayer) {
    const ImageToDraw* layer = LastLayer(m_DrawableImage);
    const int right = layer ? layer->PixelsRight() : 0;
    const int wrong = layer ? layer->PixelsWrong() : 0;
    const int shape = m_TotalImagePixels, background = m_TotalTransparentPixels;

    // Without shape pixels (not prepared yet, or an empty control picture) there is nothing to match.
    float result = 0.0f;
    if (shape > 0) {
        const GameConfig* config = GameConfig::Instance();
        // For example, 900 of 1000 shape pixels with an ignore share of 0.05 give 0.95; 900 wrong
        // of 9000 background pixels with 0.02 give 0.08, so the result is 0.87.
        const float match = std::min(float(right) / float(shape) + config->MatchIgnorePercentage(), 1.0f);
        // Wrong pixels are measured against the background, not the shape; skipping the division
        // at 0 wrong avoids 0 / 0 when there is no background.
        const float mistakes =
            wrong >= 1 ? std::max(float(wrong) / float(background) - config->MistakesIgnorePercentage(), 0.0f)
                       : 0.0f;
        result = engine::Clamp01(match - mistakes);
    }

    if (paintCheckLayer) {
        // The result is captured by value, so strokes made during the reveal do not change it.
        StartRoutine(PaintCheckLayer([finishCallback = std::move(finishCallback), result] {
            if (finishCallback) finishCallback(result);
        }));
    } else if (finishCallback) {
        finishCallback(result);
    }
}

engine::Routine CheckImage::PaintCheckLayer(std::function<void()> finishCallback) {
    const float duration = c_RevealDuration;
    float elapsed = 0.0f;
    int last = 0;
    const ImageToDraw* layer = LastLayer(m_DrawableImage);
    // The painting order is copied: the reveal must not depend on the canvas outliving it.
    const std::vector<int> order = layer ? layer->PixelsPaintedArray() : std::vector<int>{};
    const int n = int(order.size());
    if (n == 0) {
        if (finishCallback) finishCallback();
        co_return;
    }

    // Colours are read from the canvas at each step; if it is gone, the source is empty and the
    // bounds test skips each pixel. A negative index becomes a huge size_t and is skipped as well.
    auto reveal = [this, &order](int from, int to) {
        const std::vector<Color32>& source = DrawPixelsArray();
        for (int i = from; i <= to; ++i) {
            const size_t index = size_t(order[size_t(i)]);
            if (index < source.size() && index < m_CheckPixelsArray.size())
                m_CheckPixelsArray[index] = source[index];
        }
        if (auto target = CheckTexture()) UploadCheckLayer(target, order, from, to);
    };

    for (;;) {
        if (elapsed < duration) {
            elapsed += engine::Time::deltaTime();
            // With 1000 pixels, 0.5 seconds give end = 250; from 2 seconds on it is clamped to
            // 999. The next step starts at 250 again, which rewrites one pixel and leaves no gap.
            const int end = std::min(int(std::floor(elapsed / duration * float(n))), n - 1);
            reveal(last, end);
            last = end;
            co_await engine::WaitForFrame();
        } else {
            reveal(last, n - 1);
            if (finishCallback) finishCallback();
            co_return;
        }
    }
}

std::shared_ptr<engine::Texture> CheckImage::CheckTexture() const {
    auto sprite = PictureOf(m_CheckImage);
    return sprite ? sprite->texture : nullptr;
}

void CheckImage::UploadCheckLayer(const std::shared_ptr<engine::Texture>& texture,
                                  const std::vector<int>& order, int from, int to) {
    if (m_CheckPixelsArray.empty()) return; // not prepared: there is nothing to show yet
    engine::Texture& target = *texture;
    // A partial write is correct just when the texture still holds the last upload: same object,
    // same revision, same size. The weak pointer does not keep the texture alive, and once expired
    // it matches nothing.
    const bool mirrors = m_UploadedTexture.lock() == texture && target.Revision() == m_UploadedRevision &&
                         target.Pixels().size() == m_CheckPixelsArray.size();
    if (mirrors) {
        // The texture holds the previous upload; only the revealed pixels changed.
        Color32* pixels = target.MutablePixels();
        const int width = target.width();
        PixelRect changed;
        for (int i = from; i <= to; ++i) {
            const int index = order[size_t(i)];
            if (index < 0 || size_t(index) >= m_CheckPixelsArray.size()) continue;
            pixels[index] = m_CheckPixelsArray[size_t(index)];
            const int x = index % width, y = index / width;
            changed.Include({x, y, x + 1, y + 1});
        }
        if (!changed.Empty()) target.MarkChanged(changed);
    } else {
        target.SetPixels32(m_CheckPixelsArray);
    }
    target.Apply();
    m_UploadedTexture = texture;
    // Read after Apply, so that changes made by this upload do not look like someone else's next
    // time.
    m_UploadedRevision = target.Revision();
}
