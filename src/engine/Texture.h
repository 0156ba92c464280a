#pragma once
// Textures and sprites. Pixels are RGBA8, row by row from the bottom row up: pixel (x, y) is at x + y *
// width.
//
// "Upload for display" is Apply(): it bumps the texture's version, which is what the renderer watches.
// A writer that knows which part changed can say so (MarkChanged) so that a renderer copies only that part;
// the version still counts every upload.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // half-open [x0, x1) x [y0, y1)
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    void Include(const PixelRect& o);
};

class Texture {
  public:
    Texture(int width, int height, std::string name = {});

    int width() const { return m_Width; }
    int height() const { return m_Height; }
    const std::string& Name() const { return m_Name; }

    // Reading and writing all pixels.
    const std::vector<Color32>& Pixels() const { return m_Pixels; }
    std::vector<Color32> GetPixels32() const { return m_Pixels; }
    void GetPixels32(std::vector<Color32>& out) const { out = m_Pixels; }
    // Writes all pixels; a shorter or longer array writes what fits.
    void SetPixels32(const std::vector<Color32>& pixels);
    void SetPixels(const std::vector<Color>& colors);
    // Direct access for writers that track their own changes (call MarkChanged and Apply afterwards).
    Color32* MutablePixels() { return m_Pixels.data(); }
    void MarkChanged(const PixelRect& r);

    // Upload for display.
    void Apply();
    uint64_t Version() const { return m_Version; }   // number of uploads so far
    uint64_t Revision() const { return m_Revision; } // number of writes so far (SetPixels*, MarkChanged)
    // The part written since the previous upload (all of it unless writers said otherwise); renderers use it.
    const PixelRect& LastUploadRect() const { return m_LastUploadRect; }
    uint64_t BytesUploaded() const { return m_BytesUploaded; } // total over all uploads
    // The part written since the texture had this revision; false when that is too long ago to tell.
    bool ChangedSince(uint64_t revision, PixelRect& out) const;
    // Unique over the process: tells a texture apart from an earlier one at the same address.
    uint64_t Id() const { return m_Id; }
    // Every pixel is opaque: worked out again only after a write or an upload (opaque draws are row copies).
    bool AllOpaque() const;

  private:
    int m_Width, m_Height;
    std::string m_Name;
    std::vector<Color32> m_Pixels;
    uint64_t m_Version = 0;
    uint64_t m_Revision = 0;
    PixelRect m_Pending;
    PixelRect m_LastUploadRect;
    uint64_t m_BytesUploaded = 0;
    uint64_t m_Id;
    static constexpr size_t c_RecentWrites = 16;
    std::array<PixelRect, c_RecentWrites> m_Recent{}; // the rectangle of write r at r % c_RecentWrites
    mutable bool m_OpaqueKnown = false;
    mutable bool m_Opaque = false;
    mutable uint64_t m_OpaqueRevision = 0;
    mutable uint64_t m_OpaqueVersion = 0;
};

// A texture and a rectangle in its pixels, with optional nine-slice borders (left, bottom, right, top).
struct Sprite {
    std::shared_ptr<Texture> texture;
    engine::Rect rect;
    Vec4 border;
    std::string name;

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, engine::Rect rect = {},
                                          std::string name = {});
    float width() const { return rect.width; }
    float height() const { return rect.height; }
};

} // namespace engine
