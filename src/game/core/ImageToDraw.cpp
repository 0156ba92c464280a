/*
 * Keeps a layer's working pixels and its texture in step while copying as little as possible.
 * Refresh and upload both ask MirrorsTexture whether the two can differ only inside m_Changed; if
 * so that rectangle is copied, otherwise the whole layer. MarkPixelsToChange widens the rectangle,
 * and a copy in either direction empties it and notes the texture's revision anew. The painted
 * mask follows the same changes but has a validity flag of its own, so it can be stale while the
 * pixels are in step.
 */
#include "core/ImageToDraw.h"

#include <algorithm>
#include <climits>

#include "core/CheckImage.h"
#include "engine/ui/Image.h"

using engine::Color32;
using engine::PixelRect;

// Both flags fall at the call, not at the write, so ask for the reference again before each batch
// of writes: one kept across a refresh or upload would change pixels that still count as matching
// the texture.
std::vector<Color32>& ImageToDraw::MutableCurrentColors() {
    m_InSync = false;
    m_MaskValid = false;
    return m_CurrentColors;
}

void ImageToDraw::EnsurePaintedMask() {
    if (!m_MaskValid) RebuildPaintedMask(nullptr);
}

// Holds 64 pixels to a word: 100 pixels take (100 + 63) / 64 = 2 words, and pixel 70 is bit 6 of
// word 1. A rectangle is enough only when the bits outside it are already right, so an invalid
// mask is rebuilt whole whatever rectangle is passed.
void ImageToDraw::RebuildPaintedMask(const PixelRect* rect) {
    const size_t n = m_CurrentColors.size();
    const int width = m_Texture ? m_Texture->width() : 0;
    if (!rect || !m_MaskValid || width <= 0) {
        m_PaintedMask.assign((n + 63) / 64, 0);
        for (size_t i = 0; i < n; ++i)
            if (m_CurrentColors[i].a != 0) m_PaintedMask[i >> 6] |= uint64_t(1) << (i & 63);
        m_MaskValid = true;
        return;
    }
    for (int y = rect->y0; y < rect->y1; ++y)
        for (int x = rect->x0; x < rect->x1; ++x) {
            const size_t i = size_t(x) + size_t(y) * size_t(width);
            const uint64_t bit = uint64_t(1) << (i & 63);
            if (m_CurrentColors[i].a != 0)
                m_PaintedMask[i >> 6] |= bit;
            else
                m_PaintedMask[i >> 6] &= ~bit;
        }
}

engine::Image* ImageToDraw::Image() const {
    return m_Image.Get();
}

const std::shared_ptr<engine::Sprite>& ImageToDraw::Sprite() {
    if (!m_Sprite)
        if (engine::Image* image = m_Image.Get()) m_Sprite = image->sprite();
    return m_Sprite;
}

const std::shared_ptr<engine::Texture>& ImageToDraw::Texture() {
    if (!m_Texture)
        if (const auto& sprite = Sprite()) m_Texture = sprite->texture;
    return m_Texture;
}

bool ImageToDraw::MirrorsTexture() const {
    return m_InSync && m_Texture && m_Texture->Revision() == m_SyncRevision &&
           m_CurrentColors.size() == m_Texture->Pixels().size();
}

void ImageToDraw::CopyRect(const Color32* from, int fromWidth, Color32* to, int toWidth,
                           const PixelRect& r) const {
    const size_t rowLength = size_t(r.x1 - r.x0);
    for (int y = r.y0; y < r.y1; ++y)
        std::copy_n(from + size_t(y) * size_t(fromWidth) + size_t(r.x0), rowLength,
                    to + size_t(y) * size_t(toWidth) + size_t(r.x0));
}

// Paint not yet uploaded is dropped from the working copy here, while the counters, the painting
// order and the dirty flag stay as they are.
void ImageToDraw::UpdateCurrentColors() {
    const auto& texture = Texture();
    if (!texture) {
        m_CurrentColors.clear();
        m_PaintedMask.clear();
        m_MaskValid = true;
        m_InSync = false;
        return;
    }
    if (MirrorsTexture()) {
        // Only what was painted since the copy differs from the texture.
        if (!m_Changed.Empty()) {
            CopyRect(texture->Pixels().data(), texture->width(), m_CurrentColors.data(), texture->width(),
                     m_Changed);
            RebuildPaintedMask(&m_Changed);
        }
    } else {
        m_CurrentColors = texture->Pixels();
        RebuildPaintedMask(nullptr);
    }
    m_InSync = true;
    m_SyncRevision = texture->Revision();
    m_Changed = {};
}

void ImageToDraw::MarkPixelsToChange(const std::vector<int>& pixelsIndex, const CheckImage* checkImage) {
    const int total = TotalPixels();
    const int width = m_Texture ? m_Texture->width() : 0;
    // When the copy is out of step, the next refresh or upload takes the whole layer, so no
    // rectangle is needed.
    const bool track = m_InSync && width > 0;
    const size_t gradingLimit = checkImage ? checkImage->GradingLimit() : 0;
    // Row of an index without an integer division per pixel: a double estimate, corrected by one if needed.
    const double inverseWidth = width > 0 ? 1.0 / double(width) : 0.0;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (int index : pixelsIndex) {
        if (index < 0 || index >= total) continue;
        ++m_PixelsPainted;
        if (checkImage) {
            const bool right = checkImage->IsRightBelow(index, gradingLimit);
            m_CurrentColors[size_t(index)] = right ? c_RightColour : c_WrongColour;
            ++(right ? m_PixelsRight : m_PixelsWrong);
        } else {
            m_CurrentColors[size_t(index)] = c_UngradedColour;
        }
        m_PixelsPaintedArray.push_back(index);
        if (m_MaskValid) m_PaintedMask[size_t(index) >> 6] |= uint64_t(1) << (index & 63);
        if (track) {
            // The estimate can fall just short: with width 49, index 49 gives 49 * (1.0 / 49),
            // slightly below 1, so y starts at 0; as 1 * 49 <= 49 it is raised to 1, and x becomes
            // 0.
            int y = int(double(index) * inverseWidth);
            if (y * width > index)
                --y;
            else if ((y + 1) * width <= index)
                ++y;
            const int x = index - y * width;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (track && x0 <= x1) m_Changed.Include({x0, y0, x1 + 1, y1 + 1});
    m_IsDirty = true;
}

void ImageToDraw::ApplyMarkedPixelChanges() {
    if (!m_IsDirty) return;
    const auto& texture = Texture();
    if (!texture) {
        m_IsDirty = false;
        return;
    }
    if (MirrorsTexture()) {
        // The texture already holds everything outside the changed rectangle.
        if (!m_Changed.Empty()) {
            CopyRect(m_CurrentColors.data(), texture->width(), texture->MutablePixels(), texture->width(),
                     m_Changed);
            texture->MarkChanged(m_Changed);
        }
    } else {
        texture->SetPixels32(m_CurrentColors);
    }
    texture->Apply();
    m_InSync = m_CurrentColors.size() == texture->Pixels().size();
    // Read after the upload, so that the layer's own write is not taken for a foreign one at the
    // next comparison.
    m_SyncRevision = texture->Revision();
    m_Changed = {};
    m_IsDirty = false;
}

void ImageToDraw::ResetCanvas(const std::vector<engine::Color>& cleanColoursArray) {
    const auto& texture = Texture();
    if (!texture) return;
    texture->SetPixels(cleanColoursArray);
    texture->Apply();
}
