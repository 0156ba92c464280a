/*
 * Rasterises vector paths into a float RGBA buffer and runs whole-picture passes over it: outline,
 * shadow, crop, scaling and conversion to bytes. Both Fill overloads end in Composite, which asks
 * Bounds for the pixel box the path may touch, has ComputeCoverage work out how much of each pixel
 * in that box is inside, and then blends pixel by pixel. Colours arrive straight and are
 * multiplied by their alpha on the way in; ToRgba8 divides it out again. Shadow, Crop, Downsampled
 * and Resized leave the raster alone and return a new one.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {
// Each sub-scanline stands for 1/16 of a pixel's height. More of them would smooth near-horizontal
// edges further, at a proportional cost in time.
constexpr int c_SubScanlines = 16;

// A non-horizontal side of a contour, stored top to bottom. The direction it was drawn in survives
// only in dir, 1 for increasing y and -1 for decreasing y, which the winding count needs.
struct Edge {
    double x0, y0, x1, y1; // y0 < y1
    double slope;          // dx / dy
    int dir;
};

// Where one edge meets the current sub-scanline, with that edge's direction.
struct Crossing {
    double x;
    int dir;
};

// Coverage of a path inside the box [bx0, bx1) x [by0, by1), stored row by row.
void ComputeCoverage(const Path& path, int bx0, int by0, int bx1, int by1, std::vector<float>& cov) {
    int bw = bx1 - bx0, bh = by1 - by0;
    cov.assign(static_cast<size_t>(bw) * bh, 0.0f);
    std::vector<Edge> edges;
    for (const Path::Contour& c : path.Contours()) {
        for (size_t i = 0; i < c.size(); ++i) {
            // The modulo joins the last point to the first, so a contour is filled as closed
            // whether or not it repeats its start.
            Vec2 p = c[i], q = c[(i + 1) % c.size()];
            // A horizontal side does not change the winding between sample lines, and its slope
            // would divide by zero.
            if (p.y == q.y) continue;
            Edge e;
            e.dir = p.y < q.y ? 1 : -1;
            if (p.y > q.y) std::swap(p, q);
            e.x0 = p.x;
            e.y0 = p.y;
            e.x1 = q.x;
            e.y1 = q.y;
            e.slope = (q.x - p.x) / (q.y - p.y);
            edges.push_back(e);
        }
    }
    // Sorting by the top end lets the scan below take in edges with one index that only moves
    // forward. The other two keys just settle ties.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
        if (a.y0 != b.y0) return a.y0 < b.y0;
        if (a.x0 != b.x0) return a.x0 < b.x0;
        return a.y1 < b.y1;
    });
    std::vector<size_t> active;
    std::vector<Crossing> xs;
    std::vector<double> row(static_cast<size_t>(bw) + 2);
    size_t next = 0;
    const double weight = 1.0 / c_SubScanlines;
    for (int y = by0; y < by1; ++y) {
        std::fill(row.begin(), row.end(), 0.0);
        // A difference array: an entry changes the coverage of its own pixel and of those to its
        // right, so a wide span costs two writes. A span ending on the right border writes to
        // full[bw], hence the spare entries.
        std::vector<double> full(static_cast<size_t>(bw) + 2, 0.0);
        for (int s = 0; s < c_SubScanlines; ++s) {
            // Samples the middle of each strip: for y = 3 the first line is at 3.03125.
            double sy = y + (s + 0.5) / c_SubScanlines;
            // Edges that begin above the box all come in on the first line, and those that have
            // already ended are dropped again below.
            while (next < edges.size() && edges[next].y0 <= sy)
                active.push_back(next++);
            xs.clear();
            size_t keep = 0;
            for (size_t k = 0; k < active.size(); ++k) {
                const Edge& e = edges[active[k]];
                // An edge counts from y0 up to but not including y1. Where a contour passes
                // through a vertex lying exactly on a sample line, it is therefore counted once
                // and not twice.
                if (e.y1 <= sy) continue; // finished
                // Live edges are packed to the front in place. keep never overtakes k, so no
                // unread entry is overwritten.
                active[keep++] = active[k];
                if (e.y0 <= sy) xs.push_back({e.x0 + (sy - e.y0) * e.slope, e.dir});
            }
            active.resize(keep);
            std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) {
                if (a.x != b.x) return a.x < b.x;
                return a.dir < b.dir;
            });
            int winding = 0;
            double spanStart = 0;
            for (const Crossing& c : xs) {
                int before = winding;
                // Non-zero winding: a span lasts from where the count leaves 0 until it returns.
                // Overlapping contours of one direction count 1, 2, 1, 0 and make a single span;
                // an inner contour drawn the other way counts 1, 0, 1, 0 and leaves a hole.
                winding += c.dir;
                if (before == 0 && winding != 0)
                    spanStart = c.x;
                else if (before != 0 && winding == 0) {
                    // Clipping waits until here because crossings left of the box still decide
                    // whether its first pixel is inside.
                    double x0 = std::max(spanStart, static_cast<double>(bx0)) - bx0;
                    double x1 = std::min(c.x, static_cast<double>(bx1)) - bx0;
                    if (x1 <= x0) continue;
                    int i0 = static_cast<int>(std::floor(x0)), i1 = static_cast<int>(std::floor(x1));
                    if (i0 == i1) {
                        row[i0] += (x1 - x0) * weight;
                    } else {
                        // A span from 1.25 to 4.5 gives 0.75 to pixel 1, full coverage to pixels 2
                        // and 3 through full[2] and full[4], and 0.5 to pixel 4, each times 1/16.
                        row[i0] += (i0 + 1 - x0) * weight;
                        full[i0 + 1] += weight;
                        full[i1] -= weight;
                        if (i1 < bw) row[i1] += (x1 - i1) * weight;
                    }
                }
            }
        }
        double run = 0;
        float* out = &cov[static_cast<size_t>(y - by0) * bw];
        for (int x = 0; x < bw; ++x) {
            run += full[x];
            // The running sum fills in the whole pixels of the spans; the cap absorbs rounding
            // that would push the coverage above 1.
            out[x] = static_cast<float>(std::min(1.0, row[x] + run));
        }
    }
}

// Finds the pixels a path can touch, clipped to a w by h picture, with x1 and y1 exclusive. For x
// from 1.5 to 3.2 it gives x0 = 1 and x1 = 5, one column to spare. Returns false for a path
// without points, whose minimum stays above its maximum, and when clipping leaves no pixels.
bool Bounds(const Path& path, int w, int h, int& x0, int& y0, int& x1, int& y1) {
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    for (const Path::Contour& c : path.Contours())
        for (Vec2 p : c) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    if (minX > maxX) return false;
    x0 = std::max(0, static_cast<int>(std::floor(minX)));
    y0 = std::max(0, static_cast<int>(std::floor(minY)));
    x1 = std::min(w, static_cast<int>(std::ceil(maxX)) + 1);
    y1 = std::min(h, static_cast<int>(std::ceil(maxY)) + 1);
    return x0 < x1 && y0 < y1;
}
} // namespace

// Pixels start at zero in all channels, so a new raster is fully transparent; Crop relies on this.
// The cast makes the count a size_t product instead of an int one.
Raster::Raster(int width, int height)
    : m_Width(width), m_Height(height), m_Pixels(static_cast<size_t>(width) * height) {}

void Raster::Clear(const Color& c) {
    // Premultiplied like all stored pixels: pure red at alpha 0.5 becomes (0.5, 0, 0, 0.5).
    Pixel p{static_cast<float>(c.r * c.a), static_cast<float>(c.g * c.a), static_cast<float>(c.b * c.a),
            static_cast<float>(c.a)};
    std::fill(m_Pixels.begin(), m_Pixels.end(), p);
}

// Blends a path into the picture, asking colorAt for the straight colour at each covered pixel's
// centre. Coverage scales the alpha, so a pixel half covered by an opaque colour blends like a
// fully covered one at alpha 0.5.
template <class ColorAt> void Raster::Composite(const Path& path, ColorAt colorAt, BlendMode mode) {
    int x0, y0, x1, y1;
    if (!Bounds(path, m_Width, m_Height, x0, y0, x1, y1)) return;
    std::vector<float> cov;
    ComputeCoverage(path, x0, y0, x1, y1, cov);
    int bw = x1 - x0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float k = cov[static_cast<size_t>(y - y0) * bw + (x - x0)];
            if (k <= 0.0f) continue;
            Pixel& d = At(x, y);
            Color c = colorAt(x + 0.5, y + 0.5);
            float sa = static_cast<float>(c.a) * k;
            float sr = static_cast<float>(c.r) * sa, sg = static_cast<float>(c.g) * sa,
                  sb = static_cast<float>(c.b) * sa;
            switch (mode) {
            case BlendMode::Over:
                // Alpha 0.5 painted on alpha 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
                d.r = sr + d.r * (1 - sa);
                d.g = sg + d.g * (1 - sa);
                d.b = sb + d.b * (1 - sa);
                d.a = sa + d.a * (1 - sa);
                break;
            case BlendMode::Erase:
                // Only the colour's alpha matters here. All four channels shrink together, which
                // keeps the pixel premultiplied.
                d.r *= 1 - sa;
                d.g *= 1 - sa;
                d.b *= 1 - sa;
                d.a *= 1 - sa;
                break;
            case BlendMode::Atop:
                // The new colour is scaled by d.a to stay premultiplied for the unchanged alpha,
                // so nothing appears where d.a is 0.
                d.r = sr * d.a + d.r * (1 - sa);
                d.g = sg * d.a + d.g * (1 - sa);
                d.b = sb * d.a + d.b * (1 - sa);
                break;
            }
        }
    }
}

void Raster::Fill(const Path& path, const Color& color, BlendMode mode) {
    Composite(
        path, [&](double, double) { return color; }, mode);
}

void Raster::Fill(const Path& path, const Shader& shader, BlendMode mode) {
    Composite(path, shader, mode);
}

// Replaces pixels instead of blending, so earlier drawing is lost even where the shader returns a
// transparent colour.
void Raster::FillAll(const Shader& shader) {
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x) {
            Color c = shader(x + 0.5, y + 0.5);
            float a = static_cast<float>(c.a);
            At(x, y) = {static_cast<float>(c.r) * a, static_cast<float>(c.g) * a, static_cast<float>(c.b) * a,
                        a};
        }
}

// Places the top left corner of src at (dx, dy), which may be negative; whatever falls outside
// this raster is dropped.
void Raster::DrawOver(const Raster& src, int dx, int dy, float opacity) {
    for (int y = 0; y < src.m_Height; ++y) {
        int ty = y + dy;
        if (ty < 0 || ty >= m_Height) continue;
        for (int x = 0; x < src.m_Width; ++x) {
            int tx = x + dx;
            if (tx < 0 || tx >= m_Width) continue;
            Pixel s = src.At(x, y);
            Pixel& d = At(tx, ty);
            float sa = s.a * opacity;
            // The source is already premultiplied, so opacity has to scale its colour and its
            // alpha alike.
            d.r = s.r * opacity + d.r * (1 - sa);
            d.g = s.g * opacity + d.g * (1 - sa);
            d.b = s.b * opacity + d.b * (1 - sa);
            d.a = sa + d.a * (1 - sa);
        }
    }
}

// Widens the alpha by a disc and lays the colour beneath the picture in that wider shape. Each row
// of the disc is one lookup in a table of horizontal maxima, which takes (r + 1) * w * h floats.
// The band is cut off at the raster's border, so the drawing needs a margin of r pixels. A radius
// of 0 or less does nothing.
void Raster::AddOutline(double radius, const Color& color) {
    int r = static_cast<int>(std::ceil(radius));
    if (r <= 0) return;
    int w = m_Width, h = m_Height;
    // Horizontal running maxima for every half-width 0..r, grown one pixel at a time.
    std::vector<std::vector<float>> hmax(static_cast<size_t>(r) + 1,
                                         std::vector<float>(static_cast<size_t>(w) * h));
    for (size_t i = 0; i < m_Pixels.size(); ++i)
        hmax[0][i] = m_Pixels[i].a;
    // Taking the maximum of three neighbours in the previous level makes level k cover x - k to x
    // + k.
    for (int k = 1; k <= r; ++k) {
        const std::vector<float>& prev = hmax[k - 1];
        std::vector<float>& cur = hmax[k];
        for (int y = 0; y < h; ++y) {
            const float* p = &prev[static_cast<size_t>(y) * w];
            float* c = &cur[static_cast<size_t>(y) * w];
            for (int x = 0; x < w; ++x) {
                float m = p[x];
                if (x > 0) m = std::max(m, p[x - 1]);
                if (x + 1 < w) m = std::max(m, p[x + 1]);
                c[x] = m;
            }
        }
    }
    // Half the disc's width for each row. A radius of 2 gives 1, 2, 2, 2, 1: the square roots are
    // 1.5, 2.29, 2.5, 2.29 and 1.5, rounded down.
    std::vector<int> halfWidth(static_cast<size_t>(2 * r + 1));
    for (int dy = -r; dy <= r; ++dy)
        halfWidth[dy + r] =
            static_cast<int>(std::floor(std::sqrt(std::max(0.0, (radius + 0.5) * (radius + 0.5) - dy * dy))));
    // The last level in hmax is r, so a larger half-width would index past it.
    for (int& hw : halfWidth)
        hw = std::min(hw, r);
    std::vector<float> dil(static_cast<size_t>(w) * h, 0.0f);
    for (int y = 0; y < h; ++y) {
        float* out = &dil[static_cast<size_t>(y) * w];
        for (int dy = -r; dy <= r; ++dy) {
            int sy = y + dy;
            if (sy < 0 || sy >= h) continue;
            const float* src = &hmax[halfWidth[dy + r]][static_cast<size_t>(sy) * w];
            for (int x = 0; x < w; ++x)
                out[x] = std::max(out[x], src[x]);
        }
    }
    float cr = static_cast<float>(color.r), cg = static_cast<float>(color.g),
          cb = static_cast<float>(color.b), ca = static_cast<float>(color.a);
    for (size_t i = 0; i < m_Pixels.size(); ++i) {
        Pixel& d = m_Pixels[i];
        // The outline goes underneath: it only fills the share 1 - d.a that is still transparent.
        // Opaque pixels keep their colour, and soft edges are backed by the outline instead of the
        // ground.
        float oa = dil[i] * ca;
        d.r = d.r + cr * oa * (1 - d.a);
        d.g = d.g + cg * oa * (1 - d.a);
        d.b = d.b + cb * oa * (1 - d.a);
        d.a = d.a + oa * (1 - d.a);
    }
}

// The result has this raster's size and holds no offset; a caller can shift it when drawing it.
// Each pass spreads the alpha by radius pixels, 3 * radius in all, and what crosses the border is
// lost. A radius of 0 only tints.
Raster Raster::Shadow(int radius, const Color& color) const {
    Raster out(m_Width, m_Height);
    std::vector<float> a(m_Pixels.size()), tmp(m_Pixels.size());
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = m_Pixels[i].a;
    int w = m_Width, h = m_Height;
    // Three box blurs in each direction come close to a Gaussian.
    for (int pass = 0; pass < 3 && radius > 0; ++pass) {
        for (int y = 0; y < h; ++y) {
            // The window around x = 0. Pixels beyond the border count as 0 while the divisor stays
            // 2 * radius + 1, so the alpha fades towards the border.
            double sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += (x >= 0 && x < w) ? a[static_cast<size_t>(y) * w + x] : 0;
            for (int x = 0; x < w; ++x) {
                tmp[static_cast<size_t>(y) * w + x] = static_cast<float>(sum / (2 * radius + 1));
                // Slides the window by one: with radius 2 at x = 5, pixel 8 enters and pixel 3
                // leaves. Results go to tmp because the old values in a are still needed for the
                // subtraction.
                int add = x + radius + 1, rem = x - radius;
                if (add < w) sum += a[static_cast<size_t>(y) * w + add];
                if (rem >= 0) sum -= a[static_cast<size_t>(y) * w + rem];
            }
        }
        // The same sliding sum down the columns, from tmp back into a, which leaves a ready for
        // the next pass.
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += (y >= 0 && y < h) ? tmp[static_cast<size_t>(y) * w + x] : 0;
            for (int y = 0; y < h; ++y) {
                a[static_cast<size_t>(y) * w + x] = static_cast<float>(sum / (2 * radius + 1));
                int add = y + radius + 1, rem = y - radius;
                if (add < h) sum += tmp[static_cast<size_t>(add) * w + x];
                if (rem >= 0) sum -= tmp[static_cast<size_t>(rem) * w + x];
            }
        }
    }
    for (size_t i = 0; i < a.size(); ++i) {
        float k = a[i] * static_cast<float>(color.a);
        out.m_Pixels[i] = {static_cast<float>(color.r) * k, static_cast<float>(color.g) * k,
                           static_cast<float>(color.b) * k, k};
    }
    return out;
}

// The rectangle may reach outside the picture; the result is still w by h, and those parts stay
// transparent.
Raster Raster::Crop(int x, int y, int w, int h) const {
    Raster out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < m_Width && sy < m_Height) out.At(i, j) = At(sx, sy);
        }
    return out;
}

// Averages blocks of factor by factor pixels; factor must be at least 1. Leftover columns and rows
// are dropped: a width of 10 with factor 4 gives 2, and the last two columns are ignored.
// Averaging premultiplied values keeps transparent pixels from tinting the edges.
Raster Raster::Downsampled(int factor) const {
    Raster out(m_Width / factor, m_Height / factor);
    float inv = 1.0f / static_cast<float>(factor * factor);
    for (int y = 0; y < out.m_Height; ++y)
        for (int x = 0; x < out.m_Width; ++x) {
            Pixel s;
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i) {
                    const Pixel& p = At(x * factor + i, y * factor + j);
                    s.r += p.r;
                    s.g += p.g;
                    s.b += p.b;
                    s.a += p.a;
                }
            out.At(x, y) = {s.r * inv, s.g * inv, s.b * inv, s.a * inv};
        }
    return out;
}

// The averaging branch needs both axes to shrink or stay equal; if either one grows, both are
// sampled bilinearly. Source and target need at least one pixel each way.
Raster Raster::Resized(int w, int h) const {
    Raster out(w, h);
    double fx = static_cast<double>(m_Width) / w, fy = static_cast<double>(m_Height) / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Pixel s;
            if (fx >= 1.0 && fy >= 1.0) {
                // Area average over the source footprint.
                double sx0 = x * fx, sx1 = (x + 1) * fx, sy0 = y * fy, sy1 = (y + 1) * fy;
                double total = 0;
                for (int j = static_cast<int>(sy0); j < static_cast<int>(std::ceil(sy1)) && j < m_Height;
                     ++j) {
                    // Weights are overlaps with the source pixel. From width 3 to 2, output pixel
                    // 0 covers 0 to 1.5, so source pixel 0 weighs 1, pixel 1 weighs 0.5, and the
                    // sum is divided by 1.5.
                    double wy = std::min<double>(j + 1, sy1) - std::max<double>(j, sy0);
                    for (int i = static_cast<int>(sx0); i < static_cast<int>(std::ceil(sx1)) && i < m_Width;
                         ++i) {
                        double wx = std::min<double>(i + 1, sx1) - std::max<double>(i, sx0);
                        double k = wx * wy;
                        const Pixel& p = At(i, j);
                        s.r += static_cast<float>(p.r * k);
                        s.g += static_cast<float>(p.g * k);
                        s.b += static_cast<float>(p.b * k);
                        s.a += static_cast<float>(p.a * k);
                        total += k;
                    }
                }
                float inv = total > 0 ? static_cast<float>(1.0 / total) : 0.0f;
                s = {s.r * inv, s.g * inv, s.b * inv, s.a * inv};
            } else {
                // Maps pixel centres to pixel centres. From width 2 to 4, x = 1 samples at 0.25,
                // while x = 0 would land at -0.25 and is clamped to 0.
                double sx = std::clamp((x + 0.5) * fx - 0.5, 0.0, m_Width - 1.0);
                double sy = std::clamp((y + 0.5) * fy - 0.5, 0.0, m_Height - 1.0);
                // Keeps a right and a lower neighbour available; on the last column tx becomes 1
                // instead. For a source one pixel wide, ix and ix1 both end up 0.
                int ix = std::min(static_cast<int>(sx), m_Width - 2),
                    iy = std::min(static_cast<int>(sy), m_Height - 2);
                ix = std::max(ix, 0);
                iy = std::max(iy, 0);
                float tx = static_cast<float>(sx - ix), ty = static_cast<float>(sy - iy);
                auto lerp = [](const Pixel& a, const Pixel& b, float t) {
                    return Pixel{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                                 a.a + (b.a - a.a) * t};
                };
                int ix1 = std::min(ix + 1, m_Width - 1), iy1 = std::min(iy + 1, m_Height - 1);
                s = lerp(lerp(At(ix, iy), At(ix1, iy), tx), lerp(At(ix, iy1), At(ix1, iy1), tx), ty);
            }
            out.At(x, y) = s;
        }
    return out;
}

std::vector<uint8_t> Raster::ToRgba8() const {
    std::vector<uint8_t> out(m_Pixels.size() * 4);
    // Clamps first, since dividing by alpha can push a colour slightly above 1, then rounds: 0.5
    // becomes 128.
    auto q = [](float v) {
        int i = static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        return static_cast<uint8_t>(i);
    };
    for (size_t i = 0; i < m_Pixels.size(); ++i) {
        const Pixel& p = m_Pixels[i];
        uint8_t a = q(p.a);
        if (a == 0) continue; // fully transparent pixels stay (0, 0, 0, 0)
        // The rounded alpha is at least 1 here, so p.a is well above 0 and the division is
        // defined.
        float inv = 1.0f / p.a;
        out[i * 4 + 0] = q(p.r * inv);
        out[i * 4 + 1] = q(p.g * inv);
        out[i * 4 + 2] = q(p.b * inv);
        out[i * 4 + 3] = a;
    }
    return out;
}

// Rounds alpha just as ToRgba8 does, so the count matches the exported bytes. A threshold of 0 or
// less counts every pixel.
int Raster::CountAlphaAtLeast(int threshold) const {
    int n = 0;
    for (const Pixel& p : m_Pixels) {
        int a = static_cast<int>(std::lround(std::clamp(p.a, 0.0f, 1.0f) * 255.0f));
        if (a >= threshold) ++n;
    }
    return n;
}

} // namespace content
