/*
 * Paints the named backgrounds, each as a full gradient with layers of simple shapes filled over
 * it. Render picks the scene by name and paints from back to front, so the order of the fills
 * decides what hides what. Cloud, Hills and Sprinkle are the shared building blocks. Scattered
 * items come from a generator with a fixed seed per scene, so a background comes out with the same
 * layout on each run.
 */
#include "BackgroundArt.h"

#include "ArtKit.h"

#include <algorithm>

namespace content {

namespace {
constexpr double W = BackgroundArt::c_Width;
constexpr double H = BackgroundArt::c_Height;

void Cloud(Raster& r, Vec2 c, double s, const Color& color) {
    Path p = Path::Circle({c.x - 0.45 * s, c.y + 0.05 * s}, 0.32 * s);
    p.Append(Path::Circle({c.x, c.y - 0.12 * s}, 0.45 * s));
    p.Append(Path::Circle({c.x + 0.5 * s, c.y + 0.08 * s}, 0.3 * s));
    p.Append(Path::RoundRect({c.x - 0.75 * s, c.y}, {c.x + 0.8 * s, c.y + 0.38 * s}, 0.19 * s));
    r.Fill(p, color);
}

// Fills everything from a wavy skyline down to the bottom edge. The two sine weights add up to 1,
// so the line stays within amp of y: y 900 with amp 22 keeps it between 878 and 922.
void Hills(Raster& r, double y, double amp, const Color& color, double phase) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= 60; ++i) {
        double x = i * W / 60;
        // 1.3 waves cross the width; phase shifts them so that stacked hills do not run parallel.
        double t = x / W * 6.2831853 * 1.3 + phase;
        pts.push_back({x, y - amp * (0.6 * std::sin(t) + 0.4 * std::sin(t * 2.1 + 1.0))});
    }
    // The two bottom corners close the skyline into an area.
    pts.push_back({W, H});
    pts.push_back({0, H});
    r.Fill(Path::Polygon(pts), color);
}

void Sprinkle(Raster& r, uint32_t seed, int count, double minR, double maxR, const Color& color,
              double y0 = 0, double y1 = H) {
    ArtKit::Random rnd(seed);
    for (int i = 0; i < count; ++i) {
        // Braces evaluate their values from left to right, so x is drawn before y on every
        // compiler. Function arguments give no such order and could change the picture.
        Vec2 c{rnd.Range(0, W), rnd.Range(y0, y1)};
        r.Fill(Path::Circle(c, rnd.Range(minR, maxR)), color);
    }
}
} // namespace

// Has takes begin and end from two separate calls, which works because both return this one static
// list. A name added here also needs a branch in Render.
const std::vector<std::string>& BackgroundArt::Names() {
    static const std::vector<std::string> names = {"bg_sky",   "bg_sea",    "bg_meadow",
                                                   "bg_night", "bg_sunset", "bg_candy"};
    return names;
}

bool BackgroundArt::Has(const std::string& name) {
    return std::find(Names().begin(), Names().end(), name) != Names().end();
}

// Expects a name that Has accepts; for another one no branch runs and the raster is returned with
// nothing painted.
Raster BackgroundArt::Render(const std::string& name) {
    Path::SetDetail(1.0);
    Raster r(c_Width, c_Height);
    if (name == "bg_sky") {
        r.FillAll(ArtKit::Vertical(Color::Rgb(0x8fd0ff), Color::Rgb(0xe3f4ff), 0, H));
        Cloud(r, {110, 150}, 150, Color::Rgb(0xffffff, 0.85));
        Cloud(r, {430, 300}, 120, Color::Rgb(0xffffff, 0.7));
        Cloud(r, {150, 620}, 100, Color::Rgb(0xffffff, 0.55));
        Cloud(r, {440, 820}, 140, Color::Rgb(0xffffff, 0.6));
    } else if (name == "bg_sea") {
        r.FillAll(ArtKit::Vertical(Color::Rgb(0x7fd8f5), Color::Rgb(0x2f7fd0), 0, H));
        ArtKit::Random rnd(11);
        for (int i = 0; i < 26; ++i) {
            Vec2 c{rnd.Range(0, W), rnd.Range(0, H)};
            double rad = rnd.Range(6, 22);
            r.Fill(Path::Arc(c, rad * 0.72, rad, 0, 360), Color::Rgb(0xffffff, 0.3));
            r.Fill(Path::Circle(c, rad * 0.72), Color::Rgb(0xffffff, 0.08));
            // The glint stays inside the ring: for rad 20 its centre is 9.9 from c and its radius
            // 4.4, reaching 14.3, while the ring starts at 14.4.
            r.Fill(Path::Circle({c.x - rad * 0.35, c.y - rad * 0.35}, rad * 0.22), Color::Rgb(0xffffff, 0.5));
        }
        Hills(r, H - 60, 22, Color::Rgb(0xf4d58d, 0.9), 0.4);
    } else if (name == "bg_meadow") {
        r.FillAll(ArtKit::Vertical(Color::Rgb(0xbfeaff), Color::Rgb(0xf2fbff), 0, H * 0.7));
        r.Fill(Path::Circle({430, 130}, 70), Color::Rgb(0xfff0a0));
        Cloud(r, {140, 200}, 110, Color::Rgb(0xffffff, 0.9));
        Hills(r, H * 0.72, 40, Color::Rgb(0x9fe07a), 0.0);
        Hills(r, H * 0.82, 30, Color::Rgb(0x74cc5c), 2.1);
        // Dots start at y 816, about where the front hill's skyline can dip lowest (817), so they
        // lie on the grass.
        Sprinkle(r, 5, 30, 4, 7, Color::Rgb(0xffffff, 0.9), H * 0.85, H);
        Sprinkle(r, 6, 20, 4, 7, Color::Rgb(0xffd84d, 0.9), H * 0.85, H);
    } else if (name == "bg_night") {
        // Kept for the moon below: the shader depends only on position, so reusing it there
        // matches the background.
        Raster::Shader sky = ArtKit::Vertical(Color::Rgb(0x231d52), Color::Rgb(0x5a4aa8), 0, H);
        r.FillAll(sky);
        ArtKit::Random rnd(3);
        for (int i = 0; i < 40; ++i) {
            Vec2 c{rnd.Range(0, W), rnd.Range(0, H * 0.9)};
            double s = rnd.Range(3, 9);
            // Each star takes four draws: x, y, size and opacity. Adding or moving a draw changes
            // the stars that follow.
            r.Fill(Path::Star(c, s, s * 0.42, 4, 0, s * 0.1), Color::Rgb(0xfff3b0, rnd.Range(0.5, 1.0)));
        }
        r.Fill(Path::Circle({420, 160}, 58), Color::Rgb(0xfff3b0));
        r.Fill(Path::Circle({446, 140}, 50), sky); // the sky itself bites the crescent out
        Hills(r, H - 70, 25, Color::Rgb(0x3a2f7a), 1.0);
    } else if (name == "bg_sunset") {
        r.FillAll(ArtKit::Vertical(Color::Rgb(0xffb36b), Color::Rgb(0xff7aa2), 0, H));
        r.Fill(Path::Circle({270, 640}, 150), Color::Rgb(0xffe07a, 0.85));
        Cloud(r, {120, 250}, 130, Color::Rgb(0xffd6c2, 0.7));
        Cloud(r, {430, 420}, 110, Color::Rgb(0xffd6c2, 0.6));
        Hills(r, H - 130, 35, Color::Rgb(0xd9607f), 0.8);
        Hills(r, H - 60, 25, Color::Rgb(0xb84a72), 2.5);
    } else if (name == "bg_candy") {
        r.FillAll(ArtKit::Vertical(Color::Rgb(0xffd6ea), Color::Rgb(0xe3d4ff), 0, H));
        ArtKit::Random rnd(9);
        for (int i = 0; i < 18; ++i) {
            Vec2 c{rnd.Range(0, W), rnd.Range(0, H)};
            r.Fill(ArtKit::Heart(c, rnd.Range(30, 60)), Color::Rgb(0xffffff, 0.45));
        }
        Sprinkle(r, 10, 40, 4, 9, Color::Rgb(0xffffff, 0.6));
    }
    return r;
}

} // namespace content
