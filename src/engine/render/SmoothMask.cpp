#include "engine/render/SmoothMask.h"

#include <algorithm>
#include <cstring>

#include "engine/Texture.h"

namespace engine {

namespace {

// Larger radii buy little roundness for a lot of work, and keep the sums well inside 32 bits.
constexpr int c_MaxSmoothRadius = 8;

PixelRect Grown(const PixelRect& r, int by, int w, int h) {
    return {std::max(0, r.x0 - by), std::max(0, r.y0 - by), std::min(w, r.x1 + by), std::min(h, r.y1 + by)};
}

} // namespace

const std::shared_ptr<Texture>& SmoothField::Update(const Texture& source, int radius) {
    const int w = source.width(), h = source.height();
    if (w <= 0 || h <= 0 || radius < 0 || source.Pixels().size() < size_t(w) * size_t(h)) {
        m_Field.reset();
        m_SourceId = 0;
        return m_Field;
    }
    radius = std::min(radius, c_MaxSmoothRadius);
    PixelRect region{0, 0, w, h};
    if (!m_Field || m_Field->width() != w || m_Field->height() != h) {
        m_Field = std::make_shared<Texture>(w, h, "smooth field");
        m_InkedRows.assign(size_t(h), 0);
    } else if (m_SourceId == source.Id() && m_Radius == radius) {
        if (m_SourceRevision == source.Revision()) return m_Field;
        PixelRect written;
        // A texel of the field reads the source up to radius texels away.
        if (source.ChangedSince(m_SourceRevision, written)) region = Grown(written, radius, w, h);
    }
    m_SourceId = source.Id();
    m_SourceRevision = source.Revision();
    m_Radius = radius;
    if (!region.Empty()) {
        Rebuild(source, region.x0, region.y0, region.x1, region.y1);
        m_Field->MarkChanged(region);
    }
    m_Field->Apply();
    return m_Field;
}

void SmoothField::Rebuild(const Texture& source, int x0, int y0, int x1, int y1) {
    const int w = source.width(), h = source.height(), r = m_Radius;
    const int span = x1 - x0, ring = 2 * r + 1;
    const Color32* src = source.Pixels().data();
    Color32* out = m_Field->MutablePixels();
    // One row of horizontal sums per source row in reach, as a ring; the extra entry per row says whether
    // any texel of it was painted, so that the empty parts of a drawing cost next to nothing.
    const size_t rowWords = size_t(span) * 4 + 1;
    const size_t expanded = (size_t(span) + size_t(2 * r)) * 4;
    if (m_Rows.size() < rowWords * size_t(ring) + expanded + size_t(span) * 4)
        m_Rows.resize(rowWords * size_t(ring) + expanded + size_t(span) * 4);
    uint32_t* const wide = m_Rows.data() + rowWords * size_t(ring); // one source row, painted or not
    uint32_t* const sum = wide + expanded;                          // the vertical sums of one row
    // The loops below run over whole rows of words with a fixed weight each, which compilers vectorise.
    const auto horizontal = [&](int sy, uint32_t* sums) {
        std::memset(sums, 0, rowWords * sizeof(uint32_t));
        if (sy < 0 || sy >= h) return;
        const Color32* row = src + size_t(sy) * size_t(w);
        bool any = false;
        for (int j = 0; j < span + 2 * r; ++j) {
            const int sx = x0 - r + j;
            uint32_t* e = wide + size_t(j) * 4;
            const Color32 p = sx >= 0 && sx < w ? row[sx] : Color32{};
            const bool painted = p.a != 0;
            any = any || painted;
            e[0] = painted;
            e[1] = painted ? p.r : 0;
            e[2] = painted ? p.g : 0;
            e[3] = painted ? p.b : 0;
        }
        if (!any) return;
        for (int k = 0; k <= 2 * r; ++k) {
            const uint32_t weight = uint32_t(r + 1 - std::abs(k - r));
            const uint32_t* e = wide + size_t(k) * 4;
            for (size_t j = 0; j < size_t(span) * 4; ++j)
                sums[j] += weight * e[j];
        }
        sums[rowWords - 1] = 1;
    };
    const auto slot = [&](int sy) { return m_Rows.data() + size_t(((sy % ring) + ring) % ring) * rowWords; };
    for (int sy = y0 - r; sy < y0 + r; ++sy)
        horizontal(sy, slot(sy));
    const uint32_t total = uint32_t((r + 1) * (r + 1) * (r + 1) * (r + 1));
    for (int y = y0; y < y1; ++y) {
        horizontal(y + r, slot(y + r));
        Color32* dst = out + size_t(y) * size_t(w) + size_t(x0);
        bool any = false;
        for (int k = -r; k <= r && !any; ++k)
            any = slot(y + k)[rowWords - 1] != 0;
        if (!any) {
            std::memset(static_cast<void*>(dst), 0, size_t(span) * sizeof(Color32));
            continue;
        }
        std::memset(sum, 0, size_t(span) * 4 * sizeof(uint32_t));
        for (int k = -r; k <= r; ++k) {
            const uint32_t weight = uint32_t(r + 1 - std::abs(k));
            const uint32_t* s = slot(y + k);
            for (size_t j = 0; j < size_t(span) * 4; ++j)
                sum[j] += weight * s[j];
        }
        for (int i = 0; i < span; ++i) {
            const uint32_t* v = sum + size_t(i) * 4;
            if (v[0] == 0) {
                dst[i] = {};
                continue;
            }
            const auto mean = [&](uint32_t c) { return uint8_t((c + v[0] / 2) / v[0]); };
            dst[i] = {mean(v[1]), mean(v[2]), mean(v[3]), uint8_t((v[0] * 255 + total / 2) / total)};
        }
    }
    for (int y = y0; y < y1; ++y) {
        const Color32* row = out + size_t(y) * size_t(w);
        m_InkedRows[size_t(y)] = std::any_of(row, row + w, [](const Color32& p) { return p.a != 0; });
    }
}

} // namespace engine
