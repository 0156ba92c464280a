/*
 * Draws the seamless pattern tiles in code and builds the matching brush particle settings. One
 * colour table drives both: Render looks the name up, clears the tile to the ground colour and
 * passes the raster to one drawing function, while Particles takes colours and sprite from the
 * same row. Motifs that cross an edge are either filled wrapped or laid out past the tile, so that
 * opposite edges meet. The hidden cover has no table row and uses fixed colours of its own.
 */
#include "PatternArt.h"

#include "ArtKit.h"

#include <algorithm>
#include <cmath>

namespace content {

using nlohmann::ordered_json;

namespace {
constexpr double c_Pi = 3.14159265358979323846;
constexpr double S = PatternArt::c_Size;

struct Palette {
    const char* name;
    int ground;
    int main;
    int accent;
    const char* particle;
};

// Ground, main and accent colour of each pattern; the brush particles use main and accent.
const Palette c_Palettes[] = {
    {"dots", 0x9fe6d2, 0xffffff, 0x3fbf9f, "particle_dot"},
    {"stripes", 0xffc2d6, 0xff6f9f, 0xffffff, "particle_dot"},
    {"waves", 0x8fd3ff, 0x3d8fe8, 0xe9f7ff, "particle_dot"},
    {"zigzag", 0xffe27a, 0xff9a3d, 0xffffff, "particle_dot"},
    {"checks", 0xd9ccff, 0x9c82f2, 0xffffff, "particle_dot"},
    {"stars", 0x4b3f8f, 0xffd84d, 0xa8c8ff, "particle_star"},
    {"hearts", 0xffd1dc, 0xff5c84, 0xffffff, "particle_heart"},
    {"scales", 0x7fdcb2, 0x34a87c, 0xc6f5de, "particle_dot"},
};

// The result points into the static table, so it stays valid; null means an unknown name, and also
// "hidden", which has no row.
const Palette* Find(const std::string& name) {
    for (const Palette& p : c_Palettes)
        if (name == p.name) return &p;
    return nullptr;
}

void Dots(Raster& r, const Palette& p) {
    // Two staggered grids: big white dots and small accent dots between them.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // Odd rows move right by half a step. The last dot of row 1 is centred at 192 + 32 +
            // 16 = 240 and still fits, but its accent dot lands at 272 and has to come back in on
            // the left.
            double x = i * 64 + (j % 2) * 32 + 16, y = j * 64 + 16;
            ArtKit::FillWrapped(r, Path::Circle({x, y}, 15), Color::Rgb(p.main));
            ArtKit::FillWrapped(r, Path::Circle({x + 32, y + 32}, 6), Color::Rgb(p.accent));
        }
}

void Stripes(Raster& r, const Palette& p) {
    // Diagonal candy stripes; the period divides the tile along both axes.
    for (int k = -4; k < 8; ++k) {
        // The bands shift left by S from top to bottom, so some must start beyond the right edge:
        // k = 7 starts at 448 and meets the bottom edge at 192 to 224.
        double o = k * 64.0;
        Path band = Path::Polygon({{o, 0}, {o + 32, 0}, {o + 32 - S, S}, {o - S, S}});
        r.Fill(band, Color::Rgb(p.main));
        Path thin = Path::Polygon({{o + 44, 0}, {o + 52, 0}, {o + 52 - S, S}, {o + 44 - S, S}});
        r.Fill(thin, Color::Rgb(p.accent));
    }
}

void Waves(Raster& r, const Palette& p) {
    for (int band = 0; band < 4; ++band) {
        double y0 = band * 64.0;
        std::vector<Vec2> top, pts;
        // Steps of 2 pixels from -8 to 264 put the cut ends of the band and the caps of the crest
        // outside the tile. Two full sine periods fit into S, so the left and right edges agree.
        for (int i = -4; i <= 132; ++i) {
            double x = i * S / 128;
            top.push_back({x, y0 + 10 + 9 * std::sin(2 * c_Pi * 2 * x / S)});
        }
        pts = top;
        // The lower edge is added from right to left to close the band into one outline; from left
        // to right the polygon would cross itself.
        for (size_t i = top.size(); i-- > 0;)
            pts.push_back({top[i].x, top[i].y + 22});
        // The waves repeat across the tile by themselves; only the rows need wrapping.
        ArtKit::FillWrapped(r, Path::Polygon(pts), Color::Rgb(p.main), false, true);
        std::vector<Vec2> crest;
        for (Vec2 v : top)
            crest.push_back({v.x, v.y + 34});
        ArtKit::FillWrapped(r, Path::Stroke(crest, 5), Color::Rgb(p.accent), false, true);
    }
}

void Zigzag(Raster& r, const Palette& p) {
    for (int row = 0; row < 4; ++row) {
        double y = row * 64.0 + 20;
        std::vector<Vec2> line;
        // Corners run from x = -32 to 288, which keeps the caps out of sight. Comparing with 0
        // also works for i = -1, where i % 2 is -1, so it counts as odd.
        for (int i = -1; i <= 9; ++i)
            line.push_back({i * 32.0, y + ((i % 2 == 0) ? -14.0 : 14.0)});
        ArtKit::FillWrapped(r, Path::Stroke(line, 16), Color::Rgb(p.main), false, true);
        std::vector<Vec2> thin;
        for (Vec2 v : line)
            thin.push_back({v.x, v.y + 30});
        ArtKit::FillWrapped(r, Path::Stroke(thin, 6), Color::Rgb(p.accent), false, true);
    }
}

void Checks(Raster& r, const Palette& p) {
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            if ((i + j) % 2 != 0) continue;
            double x = i * 64.0, y = j * 64.0;
            // The 5 pixel inset keeps the squares inside their cells, so a plain Fill is enough.
            // Four cells per side continue the alternation into the next tile.
            r.Fill(Path::RoundRect({x + 5, y + 5}, {x + 59, y + 59}, 14), Color::Rgb(p.main));
        }
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            if ((i + j) % 2 != 0)
                r.Fill(Path::Circle({i * 64.0 + 32, j * 64.0 + 32}, 7), Color::Rgb(p.accent));
}

void Stars(Raster& r, const Palette& p) {
    // The seed is fixed so that the tile can be reproduced. Values are drawn in sequence, so
    // adding or moving a Range call changes the stars after it.
    ArtKit::Random rnd(7);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            double x = i * 64 + (j % 2) * 32 + rnd.Range(14, 50) - 16, y = j * 64 + rnd.Range(14, 50);
            double s = rnd.Range(13, 19);
            ArtKit::FillWrapped(r, Path::Star({x, y}, s, s * 0.45, 5, rnd.Range(-15, 15), 2.5),
                                Color::Rgb(p.main));
            ArtKit::FillWrapped(r, Path::Circle({x + 30, y + 30}, rnd.Range(2.5, 4.5)), Color::Rgb(p.accent));
        }
}

void Hearts(Raster& r, const Palette& p) {
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            double x = i * 64 + (j % 2) * 32 + 16, y = j * 64 + 20;
            ArtKit::FillWrapped(r, ArtKit::Heart({x, y}, 34), Color::Rgb(p.main));
            ArtKit::FillWrapped(r, Path::Circle({x + 32, y + 30}, 5), Color::Rgb(p.accent));
        }
}

void Scales(Raster& r, const Palette& p) {
    // Rows of overlapping half circles, each row shifted by half a scale, drawn bottom row first. The
    // rows reach past the tile on every side instead of wrapping, so the overlap order is the same
    // everywhere and the tile repeats without seams.
    for (int row = 10; row >= -2; --row) {
        double y = row * 32.0;
        // The tile is eight rows of 32 high, an even number, so row 8 has the same shift as row 0.
        // Row -1 gives -1 % 2 = -1 and is shifted like the other odd rows.
        double shift = (row % 2 == 0) ? 0 : 32;
        for (int i = -2; i <= 5; ++i) {
            Vec2 c{i * 64.0 + shift, y};
            r.Fill(Path::Circle(c, 34), Color::Rgb(p.main));
            r.Fill(Path::Circle(c, 26), Color::Rgb(p.ground));
            r.Fill(Path::Circle({c.x, c.y - 6}, 12), Color::Rgb(p.accent));
        }
    }
}

void Hidden(Raster& r) {
    r.Clear(Color::Rgb(0xb9b3d6));
    for (int k = -4; k < 8; ++k) {
        double o = k * 64.0;
        r.Fill(Path::Polygon({{o, 0}, {o + 26, 0}, {o + 26 - S, S}, {o - S, S}}), Color::Rgb(0xc4bfdf));
    }
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // The last mark is centred at 128 + 64 + 40 = 232, close enough to the right edge to
            // need wrapping.
            Vec2 c{i * 128.0 + (j % 2) * 64 + 40, j * 128.0 + 56};
            ArtKit::FillWrapped(r, ArtKit::Question(c, 70), Color::Rgb(0xe6e2f5));
        }
}
} // namespace

const std::vector<std::string>& PatternArt::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Palette& p : c_Palettes)
            n.push_back(p.name);
        return n;
    }();
    return names;
}

bool PatternArt::Has(const std::string& name) {
    return Find(name) != nullptr;
}

Raster PatternArt::Render(const std::string& name) {
    // The detail setting is shared by all path building on this thread, and loading a picture
    // changes it, so it is set before the first curve is made.
    Path::SetDetail(1.0);
    Raster r(c_Size, c_Size);
    if (name == "hidden") {
        Hidden(r);
        return r;
    }
    const Palette* p = Find(name);
    if (p == nullptr) return r;
    r.Clear(Color::Rgb(p->ground));
    // Held as a std::string so that the comparisons go by text, not by pointer. A table row
    // without a branch here comes out as plain ground colour.
    std::string n = p->name;
    if (n == "dots")
        Dots(r, *p);
    else if (n == "stripes")
        Stripes(r, *p);
    else if (n == "waves")
        Waves(r, *p);
    else if (n == "zigzag")
        Zigzag(r, *p);
    else if (n == "checks")
        Checks(r, *p);
    else if (n == "stars")
        Stars(r, *p);
    else if (n == "hearts")
        Hearts(r, *p);
    else if (n == "scales")
        Scales(r, *p);
    return r;
}

ordered_json PatternArt::Particles(const std::string& name) {
    const Palette* p = Find(name);
    auto rgba = [](int rgb) {
        Color c = Color::Rgb(rgb);
        auto q = [](double v) { return std::round(v * 1000) / 1000; };
        return ordered_json::array({q(c.r), q(c.g), q(c.b), 1});
    };
    ordered_json colors = ordered_json::array();
    if (p != nullptr) {
        colors.push_back(rgba(p->main));
        // A white accent is replaced by the ground colour; the sparkle child below already emits
        // white. For stripes the list becomes 0xff6f9f and 0xffc2d6.
        colors.push_back(rgba(p->accent == 0xffffff ? p->ground : p->accent));
    }
    ordered_json sparkle = {{"sprite", "particle_dot"},
                            {"loop", true},
                            {"rate", 18},
                            {"maxParticles", 40},
                            {"lifetime", {0.2, 0.45}},
                            {"speed", {60, 180}},
                            {"size", {5, 10}},
                            {"sizeEnd", 0.0},
                            {"gravity", {0, 0}},
                            {"spread", 360},
                            {"colors", {{1, 1, 1, 1}}},
                            {"fadeOut", true}};
    // Stars and hearts get sizes 16 to 30 instead of 10 to 24. An unknown name counts as unshaped
    // and yields the dot sprite with an empty colour list.
    bool shaped = p != nullptr && std::string(p->particle) != "particle_dot";
    return ordered_json{{"sprite", p != nullptr ? p->particle : "particle_dot"},
                        {"loop", true},
                        {"rate", 45},
                        {"maxParticles", 120},
                        {"lifetime", {0.35, 0.7}},
                        {"speed", {40, 150}},
                        {"size", shaped ? ordered_json{16, 30} : ordered_json{10, 24}},
                        {"sizeEnd", 0.2},
                        {"gravity", {0, -260}},
                        {"spread", 360},
                        {"colors", colors},
                        {"fadeOut", true},
                        {"children", ordered_json::array({sparkle})}};
}

} // namespace content
