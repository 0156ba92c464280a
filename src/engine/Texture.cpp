/*
 * Tracks which pixels of a texture changed, so that a renderer can copy just those. SetPixels and
 * SetPixels32 report their writes through MarkChanged, which adds the rectangle to a pending one
 * and to a ring of recent writes. Apply hands the pending rectangle over as the upload and clears
 * it, while ChangedSince answers from the ring for readers that remember a revision of their own.
 */
#include "engine/Texture.h"

#include "engine/VisualChanges.h"

#include <algorithm>
#include <atomic>

namespace engine {

void PixelRect::Include(const PixelRect& o) {
    if (o.Empty()) return;
    if (Empty()) {
        *this = o;
        return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

Texture::Texture(int width, int height, std::string name)
    : m_Width(std::max(width, 0)), m_Height(std::max(height, 0)), m_Name(std::move(name)),
      m_Pixels(size_t(m_Width) * size_t(m_Height)) {
    static std::atomic<uint64_t> s_NextId{0};
    m_Id = ++s_NextId;
}

void Texture::SetPixels32(const std::vector<Color32>& pixels) {
    size_t n = std::min(pixels.size(), m_Pixels.size());
    std::copy_n(pixels.begin(), n, m_Pixels.begin());
    MarkChanged({0, 0, m_Width, m_Height});
}

static uint8_t ToByte(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return uint8_t(v * 255.f + 0.5f);
}

void Texture::SetPixels(const std::vector<Color>& colors) {
    size_t n = std::min(colors.size(), m_Pixels.size());
    for (size_t i = 0; i < n; ++i)
        m_Pixels[i] = {ToByte(colors[i].r), ToByte(colors[i].g), ToByte(colors[i].b), ToByte(colors[i].a)};
    MarkChanged({0, 0, m_Width, m_Height});
}

void Texture::MarkChanged(const PixelRect& r) {
    // A rectangle wholly outside the texture clips to an empty one, which Include ignores, but the
    // write still counts as a revision.
    PixelRect c{std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, m_Width), std::min(r.y1, m_Height)};
    m_Pending.Include(c);
    ++m_Revision;
    m_Recent[m_Revision % c_RecentWrites] = c;
    VisualChanges::Note();
}

bool Texture::ChangedSince(uint64_t revision, PixelRect& out) const {
    out = {};
    // The ring holds 16 writes: at revision 20 a caller at 4 gets writes 5 to 20, but one at 3
    // needs write 4, whose slot write 20 has taken.
    if (revision > m_Revision || m_Revision - revision > c_RecentWrites) return false;
    for (uint64_t r = revision + 1; r <= m_Revision; ++r)
        out.Include(m_Recent[r % c_RecentWrites]);
    return true;
}

void Texture::Apply() {
    m_LastUploadRect = m_Pending;
    m_Pending = {};
    m_BytesUploaded += uint64_t(std::max(0, m_LastUploadRect.x1 - m_LastUploadRect.x0)) *
                       uint64_t(std::max(0, m_LastUploadRect.y1 - m_LastUploadRect.y0)) * 4u;
    ++m_Version;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, engine::Rect rect,
                                       std::string name) {
    auto s = std::make_shared<Sprite>();
    // A rectangle with neither width nor height means the whole texture.
    if (texture && rect.width <= 0 && rect.height <= 0)
        rect = {0, 0, float(texture->width()), float(texture->height())};
    s->texture = std::move(texture);
    s->rect = rect;
    s->name = std::move(name);
    return s;
}

bool Texture::AllOpaque() const {
    // The version is compared too, because a writer using MutablePixels may call Apply without
    // MarkChanged, which leaves the revision as it was.
    if (!m_OpaqueKnown || m_OpaqueRevision != m_Revision || m_OpaqueVersion != m_Version) {
        m_Opaque = std::all_of(m_Pixels.begin(), m_Pixels.end(), [](const Color32& p) { return p.a == 255; });
        m_OpaqueKnown = true;
        m_OpaqueRevision = m_Revision;
        m_OpaqueVersion = m_Version;
    }
    return m_Opaque;
}

} // namespace engine
