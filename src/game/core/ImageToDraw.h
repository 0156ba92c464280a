#pragma once
// One layer of the drawing canvas: a UI image whose texture shows the layer, paired with a working copy of
// that texture's pixels. The canvas decides which pixels a stroke takes; the layer colours them in the
// working copy (blue inside the control shape, red outside, white when nothing grades them), counts them,
// remembers their painting order, and uploads the working copy when asked.
//
// Cost: the working copy remembers which texture revision it mirrors and which rectangle it changed since.
// A refresh from an unchanged texture restores only that rectangle instead of copying the whole texture, and
// an upload writes only that rectangle (Texture::MarkChanged), so a brush application does not grow with the
// layer. What a caller can see is unchanged: a refresh leaves the copy equal to the texture, every upload of
// a dirty layer is one Texture::Apply (also after an empty marking), and any other write to the texture
// (ResetCanvas included) makes the next refresh a full copy.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Texture.h"

namespace engine {
class Image;
}
class CheckImage;

class ImageToDraw {
  public:
    static constexpr engine::Color32 c_RightColour{0, 0, 255, 255};
    static constexpr engine::Color32 c_WrongColour{255, 0, 0, 255};
    static constexpr engine::Color32 c_UngradedColour{255, 255, 255, 255};

    ImageToDraw() = default;
    explicit ImageToDraw(engine::Ref<engine::Image> image) : m_Image(std::move(image)) {}

    // Set by the scene: the element that shows the layer.
    engine::Ref<engine::Image> m_Image;

    // The working copy, rows bottom-up, pixel (x, y) at x + y * width.
    const std::vector<engine::Color32>& CurrentColors() const { return m_CurrentColors; }
    // Writable working copy; after a write through it the next refresh and upload treat it as a whole.
    std::vector<engine::Color32>& MutableCurrentColors();
    int TotalPixels() const { return int(m_CurrentColors.size()); }

    bool IsDirty() const { return m_IsDirty; }
    int PixelsPainted() const { return m_PixelsPainted; }
    int PixelsRight() const { return m_PixelsRight; }
    int PixelsWrong() const { return m_PixelsWrong; }
    // Painted pixel indices in painting order.
    const std::vector<int>& PixelsPaintedArray() const { return m_PixelsPaintedArray; }

    // Whether the working copy's pixel holds paint (alpha above 0); index in [0, TotalPixels()). Kept as one
    // bit per pixel next to the working copy so that the canvas's stamps test few cache lines; call
    // EnsurePaintedMask first after a write through MutableCurrentColors.
    bool IsPainted(int index) const { return (m_PaintedMask[size_t(index) >> 6] >> (index & 63)) & 1u; }
    void EnsurePaintedMask();

    engine::Image* Image() const;
    // The element's picture and its texture, taken on first use (empty until the element shows one).
    const std::shared_ptr<engine::Sprite>& Sprite();
    const std::shared_ptr<engine::Texture>& Texture();

    // The working copy becomes a copy of the texture (empty without a texture).
    void UpdateCurrentColors();
    // Paints, counts and grades the listed pixels in order and flags the layer for upload (also when the list
    // is empty). Indices outside the working copy are left out.
    void MarkPixelsToChange(const std::vector<int>& pixelsIndex, const CheckImage* checkImage);
    void SetDirty() { m_IsDirty = true; }
    // When dirty: writes the working copy into the texture and uploads it; otherwise leaves the texture
    // alone.
    void ApplyMarkedPixelChanges();
    // Writes the colours into the texture and uploads it; the working copy and the counters stay as they are.
    void ResetCanvas(const std::vector<engine::Color>& cleanColoursArray);

  private:
    // The working copy equals the texture outside m_Changed, as of texture revision m_SyncRevision.
    bool MirrorsTexture() const;
    void CopyRect(const engine::Color32* from, int fromWidth, engine::Color32* to, int toWidth,
                  const engine::PixelRect& r) const;

    std::vector<engine::Color32> m_CurrentColors;
    bool m_IsDirty = false;
    int m_PixelsPainted = 0;
    int m_PixelsRight = 0;
    int m_PixelsWrong = 0;
    std::vector<int> m_PixelsPaintedArray;
    std::shared_ptr<engine::Sprite> m_Sprite;
    std::shared_ptr<engine::Texture> m_Texture;

    void RebuildPaintedMask(const engine::PixelRect* rect);

    std::vector<uint64_t> m_PaintedMask;
    bool m_MaskValid = false;

    bool m_InSync = false;
    uint64_t m_SyncRevision = 0;
    engine::PixelRect m_Changed;
};
