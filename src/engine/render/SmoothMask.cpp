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
        m_RunsPerRow = (w + SmoothPeaks::c_Run - 1) >> SmoothPeaks::c_RunShift;
        m_RowPeaks.assign(size_t(h), 0);
        m_RunPeaks.assign(size_t(h) * size_t(m_RunsPerRow), 0);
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
    // One row of horizontal sums per source row in reach, as a ring, with a flag per row that says whether
    // any texel of it was painted, so that the empty parts of a drawing cost next to nothing. A row's sums
    // fit 16 bits ((radius + 1)^2 x 255 at most), which halves the work of the widest loop.
    const size_t rowHalves = size_t(span) * 4;
    const size_t expanded = (size_t(span) + size_t(2 * r)) * 4;
    if (m_Ring.size() < rowHalves * size_t(ring) + expanded)
        m_Ring.resize(rowHalves * size_t(ring) + expanded);
    if (m_RingInked.size() < size_t(ring)) m_RingInked.resize(size_t(ring));
    if (m_Rows.size() < rowHalves) m_Rows.resize(rowHalves);
    uint16_t* const wide = m_Ring.data() + rowHalves * size_t(ring); // one source row, painted or not
    uint32_t* const sum = m_Rows.data();                             // the vertical sums of one row
    const auto index = [&](int sy) { return size_t(((sy % ring) + ring) % ring); };
    // The loops below run over whole rows with a fixed weight each, which compilers vectorise.
    const auto horizontal = [&](int sy) {
        uint16_t* sums = m_Ring.data() + index(sy) * rowHalves;
        std::memset(sums, 0, rowHalves * sizeof(uint16_t));
        m_RingInked[index(sy)] = 0;
        if (sy < 0 || sy >= h) return;
        const Color32* row = src + size_t(sy) * size_t(w);
        bool any = false;
        for (int j = 0; j < span + 2 * r; ++j) {
            const int sx = x0 - r + j;
            uint16_t* e = wide + size_t(j) * 4;
            const Color32 p = sx >= 0 && sx < w ? row[sx] : Color32{};
            const uint16_t painted = p.a != 0 ? 0xFFFF : 0;
            any = any || painted;
            e[0] = painted & 1;
            e[1] = painted & p.r;
            e[2] = painted & p.g;
            e[3] = painted & p.b;
        }
        if (!any) return;
        for (int k = 0; k <= 2 * r; ++k) {
            const uint16_t weight = uint16_t(r + 1 - std::abs(k - r));
            const uint16_t* e = wide + size_t(k) * 4;
            for (size_t j = 0; j < rowHalves; ++j)
                sums[j] = uint16_t(sums[j] + weight * e[j]);
        }
        m_RingInked[index(sy)] = 1;
    };
    for (int sy = y0 - r; sy < y0 + r; ++sy)
        horizontal(sy);
    const uint32_t total = uint32_t((r + 1) * (r + 1) * (r + 1) * (r + 1));
    for (int y = y0; y < y1; ++y) {
        horizontal(y + r);
        Color32* dst = out + size_t(y) * size_t(w) + size_t(x0);
        bool any = false;
        for (int k = -r; k <= r && !any; ++k)
            any = m_RingInked[index(y + k)] != 0;
        if (!any) {
            std::memset(static_cast<void*>(dst), 0, size_t(span) * sizeof(Color32));
            continue;
        }
        std::memset(sum, 0, rowHalves * sizeof(uint32_t));
        for (int k = -r; k <= r; ++k) {
            const uint32_t weight = uint32_t(r + 1 - std::abs(k));
            const uint16_t* s = m_Ring.data() + index(y + k) * rowHalves;
            for (size_t j = 0; j < rowHalves; ++j)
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
    // The peaks of the runs written to, and of their rows.
    const int r0 = x0 >> SmoothPeaks::c_RunShift, r1 = (x1 - 1) >> SmoothPeaks::c_RunShift;
    for (int y = y0; y < y1; ++y) {
        const Color32* row = out + size_t(y) * size_t(w);
        uint8_t* runs = m_RunPeaks.data() + size_t(y) * size_t(m_RunsPerRow);
        for (int k = r0; k <= r1; ++k) {
            uint8_t peak = 0;
            for (int x = k << SmoothPeaks::c_RunShift, end = std::min(w, x + SmoothPeaks::c_Run); x < end;
                 ++x)
                peak = std::max(peak, row[x].a);
            runs[k] = peak;
        }
        m_RowPeaks[size_t(y)] = *std::max_element(runs, runs + m_RunsPerRow);
    }
}

} // namespace engine
