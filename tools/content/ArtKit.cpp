/*
 * Supplies gradients, seamless tile fills and icon outlines to the code that generates art. An
 * icon is built from overlapping simple shapes whose offsets from c and sizes are fractions of s,
 * so one description works at any scale. y grows downwards, so angles run clockwise on screen. The
 * icon functions only return a path, which the caller colours and fills, while FillWrapped paints
 * straight into the raster it is given.
 */
#include "ArtKit.h"

#include <algorithm>
#include <cmath>

namespace content {

// Colours are captured by value, so the shader may outlive the temporaries passed in. The clamp
// holds the end colours outside the range: with y0 0 and y1 672, y 336 is an even mix and y 800 is
// plain bottom colour. y0 and y1 must differ, as their difference is the divisor.
Raster::Shader ArtKit::Vertical(const Color& top, const Color& bottom, double y0, double y1) {
    return [=](double, double y) { return top.Mix(bottom, std::clamp((y - y0) / (y1 - y0), 0.0, 1.0)); };
}

Raster::Shader ArtKit::Radial(const Color& centre, const Color& edge, Vec2 c, double r) {
    return [=](double x, double y) {
        double d = std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y)) / r;
        return centre.Mix(edge, std::clamp(d, 0.0, 1.0));
    };
}

void ArtKit::FillWrapped(Raster& r, const Path& path, const Color& color, bool wrapX, bool wrapY) {
    // Bounds start inside out, so an empty path fails the overlap test for every shift and paints
    // nothing.
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    for (const Path::Contour& c : path.Contours())
        for (Vec2 p : c) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    double w = r.Width(), h = r.Height();
    for (int ty = wrapY ? -1 : 0; ty <= (wrapY ? 1 : 0); ++ty)
        for (int tx = wrapX ? -1 : 0; tx <= (wrapX ? 1 : 0); ++tx) {
            double dx = tx * w, dy = ty * h;
            // A shape from x 90 to 110 on a tile 100 wide is painted again at -10 to 10, while its
            // shift to 190 to 210 is skipped.
            if (maxX + dx < 0 || minX + dx > w || maxY + dy < 0 || minY + dy > h) continue;
            r.Fill(path.Transformed(Affine::Translate(dx, dy)), color);
        }
}

Path ArtKit::Check(Vec2 c, double s) {
    return Path::Stroke(
        {{c.x - 0.32 * s, c.y + 0.02 * s}, {c.x - 0.1 * s, c.y + 0.24 * s}, {c.x + 0.34 * s, c.y - 0.22 * s}},
        0.17 * s);
}

Path ArtKit::BackArrow(Vec2 c, double s) {
    Path p = Path::Stroke({{c.x + 0.3 * s, c.y}, {c.x - 0.12 * s, c.y}}, 0.16 * s);
    p.Append(Path::Polygon(
        {{c.x - 0.36 * s, c.y}, {c.x - 0.02 * s, c.y + 0.3 * s}, {c.x - 0.02 * s, c.y - 0.3 * s}}, 0.05 * s));
    return p;
}

Path ArtKit::Retry(Vec2 c, double s) {
    Path p = Path::Arc(c, 0.2 * s, 0.33 * s, -60, 230);
    // Arrow head at the start of the arc, pointing along it.
    double a = -60 * 3.14159265358979323846 / 180;
    // 0.265 is midway between the arc's radii 0.2 and 0.33, which centres the head on the band.
    Vec2 tip{c.x + std::cos(a) * 0.265 * s, c.y + std::sin(a) * 0.265 * s};
    // Tangent towards growing angles. The head's point lies against it, away from the arc, and its
    // base reaches 0.06 * s into the arc so that no gap shows.
    Vec2 dir{std::cos(a + 3.14159265358979323846 / 2), std::sin(a + 3.14159265358979323846 / 2)};
    Vec2 n{-dir.y, dir.x};
    p.Append(Path::Polygon({tip - dir * (0.2 * s), tip + n * (0.19 * s) + dir * (0.06 * s),
                            tip - n * (0.19 * s) + dir * (0.06 * s)},
                           0.02 * s));
    return p;
}

// The corners are BackArrow's turned by half a circle rather than mirrored, which keeps their
// winding order.
Path ArtKit::NextArrow(Vec2 c, double s) {
    Path p = Path::Stroke({{c.x - 0.3 * s, c.y}, {c.x + 0.12 * s, c.y}}, 0.16 * s);
    p.Append(Path::Polygon(
        {{c.x + 0.36 * s, c.y}, {c.x + 0.02 * s, c.y - 0.3 * s}, {c.x + 0.02 * s, c.y + 0.3 * s}}, 0.05 * s));
    return p;
}

Path ArtKit::Sliders(Vec2 c, double s) {
    Path p;
    const double knobs[] = {-0.14, 0.16, -0.04};
    for (int i = -1; i <= 1; ++i) {
        const double y = c.y + i * 0.26 * s;
        p.Append(Path::Stroke({{c.x - 0.34 * s, y}, {c.x + 0.34 * s, y}}, 0.07 * s));
        p.Append(Path::Circle({c.x + knobs[i + 1] * s, y}, 0.11 * s));
    }
    return p;
}

Path ArtKit::Home(Vec2 c, double s) {
    Path p = Path::Polygon(
        {{c.x, c.y - 0.36 * s}, {c.x + 0.38 * s, c.y - 0.02 * s}, {c.x - 0.38 * s, c.y - 0.02 * s}},
        0.05 * s);
    p.Append(Path::RoundRect({c.x - 0.26 * s, c.y - 0.1 * s}, {c.x + 0.26 * s, c.y + 0.32 * s}, 0.05 * s));
    return p;
}

Path ArtKit::Play(Vec2 c, double s) {
    return Path::Polygon(
        {{c.x - 0.22 * s, c.y - 0.32 * s}, {c.x + 0.34 * s, c.y}, {c.x - 0.22 * s, c.y + 0.32 * s}},
        0.08 * s);
}

Path ArtKit::Heart(Vec2 c, double s) {
    Path p = Path::Circle({c.x - 0.2 * s, c.y - 0.1 * s}, 0.24 * s);
    p.Append(Path::Circle({c.x + 0.2 * s, c.y - 0.1 * s}, 0.24 * s));
    // At the height of this base the circles reach about 0.426 * s sideways, so the corners at
    // 0.42 stay just inside them.
    p.Append(Path::Polygon(
        {{c.x - 0.42 * s, c.y - 0.02 * s}, {c.x + 0.42 * s, c.y - 0.02 * s}, {c.x, c.y + 0.42 * s}},
        0.06 * s));
    return p;
}

// The legs take the arc's radii 0.15 and 0.26 as their sides, so they continue it without a step.
// The keyhole is overwritten and is not part of the returned path; the caller fills it separately.
Path ArtKit::Lock(Vec2 c, double s, Path& keyhole) {
    Path p = Path::Arc({c.x, c.y - 0.1 * s}, 0.15 * s, 0.26 * s, 180, 360);
    p.Append(Path::RoundRect({c.x - 0.26 * s, c.y - 0.12 * s}, {c.x - 0.15 * s, c.y}, 0));
    p.Append(Path::RoundRect({c.x + 0.15 * s, c.y - 0.12 * s}, {c.x + 0.26 * s, c.y}, 0));
    p.Append(Path::RoundRect({c.x - 0.36 * s, c.y - 0.04 * s}, {c.x + 0.36 * s, c.y + 0.42 * s}, 0.1 * s));
    keyhole = Path::Circle({c.x, c.y + 0.14 * s}, 0.07 * s);
    keyhole.Append(Path::Polygon({{c.x - 0.04 * s, c.y + 0.16 * s},
                                  {c.x + 0.04 * s, c.y + 0.16 * s},
                                  {c.x + 0.05 * s, c.y + 0.3 * s},
                                  {c.x - 0.05 * s, c.y + 0.3 * s}},
                                 0.02 * s));
    return p;
}

Path ArtKit::Drop(Vec2 c, double s) {
    Path p = Path::Circle({c.x, c.y + 0.12 * s}, 0.28 * s);
    p.Append(Path::Polygon({{c.x, c.y - 0.42 * s}, {c.x + 0.25 * s, c.y}, {c.x - 0.25 * s, c.y}}, 0.03 * s));
    return p;
}

Path ArtKit::Hand(Vec2 c, double s, Path& cuff) {
    // A hand pointing up with the index finger, palm below.
    Path p = Path::RoundRect({c.x - 0.1 * s, c.y - 0.44 * s}, {c.x + 0.06 * s, c.y + 0.05 * s}, 0.08 * s);
    p.Append(Path::RoundRect({c.x - 0.14 * s, c.y - 0.08 * s}, {c.x + 0.3 * s, c.y + 0.3 * s}, 0.12 * s));
    p.Append(Path::RoundRect({c.x + 0.04 * s, c.y - 0.12 * s}, {c.x + 0.16 * s, c.y + 0.04 * s}, 0.06 * s));
    p.Append(Path::RoundRect({c.x + 0.15 * s, c.y - 0.09 * s}, {c.x + 0.27 * s, c.y + 0.06 * s}, 0.06 * s));
    p.Append(Path::Ellipse({c.x - 0.17 * s, c.y + 0.08 * s}, {0.07 * s, 0.14 * s}, -30));
    // Starts 0.02 * s above the palm's lower edge, so the two overlap although they are filled
    // separately.
    cuff = Path::RoundRect({c.x - 0.12 * s, c.y + 0.28 * s}, {c.x + 0.3 * s, c.y + 0.44 * s}, 0.05 * s);
    return p;
}

Path ArtKit::Question(Vec2 c, double s) {
    // 160 to 380 degrees runs from the lower left over the top to the lower right, leaving the
    // hook open below.
    Path p = Path::Arc({c.x, c.y - 0.14 * s}, 0.12 * s, 0.26 * s, 160, 380);
    p.Append(Path::Stroke({{c.x + 0.12 * s, c.y - 0.02 * s}, {c.x, c.y + 0.08 * s}, {c.x, c.y + 0.16 * s}},
                          0.14 * s));
    p.Append(Path::Circle({c.x, c.y + 0.36 * s}, 0.08 * s));
    return p;
}

} // namespace content
