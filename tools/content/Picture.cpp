/*
 * Reads a JSON picture description and rasterises it. Load checks the header fields, then Builder
 * walks the tree of shapes, multiplies the transforms down through the groups and leaves a flat
 * list of coloured paths in drawing order, which Render scales and fills. Coordinates use 100
 * units per grid cell. Curves become line segments during Load, so its pixelsPerUnit should suit
 * the cellSize given to Render later; cellSize / 100 is an exact match.
 */
#include "Picture.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace content {

using nlohmann::json;

namespace {

struct Builder {
    std::string error;

    // Keeps the first message and returns false, so that a check can end with "return Fail(...)".
    // The place reads like "cat.json shape 2/0" for the first child of the third shape.
    bool Fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = where + ": " + what;
        return false;
    }

    static bool ReadVec(const json& j, Vec2& out) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
        out = {j[0].get<double>(), j[1].get<double>()};
        return true;
    }

    // Appends to out, which may hold some points after a failure. An empty array passes, so a
    // caller that needs a minimum has to check the size, as polygon does.
    static bool ReadPoints(const json& j, std::vector<Vec2>& out) {
        if (!j.is_array()) return false;
        for (const json& p : j) {
            Vec2 v;
            if (!ReadVec(p, v)) return false;
            out.push_back(v);
        }
        return true;
    }

    // A missing optional key succeeds and leaves out as it was, so the value the caller put there
    // is the default. The contains test must come first, because reading an absent key of a const
    // json is undefined.
    bool Number(const json& s, const char* key, double& out, const std::string& where, bool required = true) {
        if (!s.contains(key)) return required ? Fail(where, std::string("missing \"") + key + "\"") : true;
        if (!s[key].is_number()) return Fail(where, std::string("\"") + key + "\" must be a number");
        out = s[key].get<double>();
        return true;
    }

    bool Point(const json& s, const char* key, Vec2& out, const std::string& where) {
        if (!s.contains(key) || !ReadVec(s[key], out))
            return Fail(where, std::string("\"") + key + "\" must be [x, y]");
        return true;
    }

    // One number stands for both axes: "scale": 2 reads as {2, 2}. Other values go through Point,
    // which also writes the message.
    bool Pair(const json& s, const char* key, Vec2& out, const std::string& where) {
        if (s.contains(key) && s[key].is_number()) {
            out = {s[key].get<double>(), s[key].get<double>()};
            return true;
        }
        return Point(s, key, out, where);
    }

    // The shape's own geometry, before its transforms and copies.
    bool Geometry(const json& s, const std::string& type, const std::string& where, Path& path) {
        if (type == "circle") {
            Vec2 c;
            double r = 0;
            if (!Point(s, "c", c, where) || !Number(s, "r", r, where)) return false;
            path = Path::Circle(c, r);
        } else if (type == "ellipse") {
            Vec2 c, r;
            double angle = 0;
            if (!Point(s, "c", c, where) || !Pair(s, "r", r, where) ||
                !Number(s, "angle", angle, where, false))
                return false;
            path = Path::Ellipse(c, r, angle);
        } else if (type == "rect") {
            std::vector<Vec2> box;
            double radius = 0;
            if (!s.contains("box") || !s["box"].is_array() || s["box"].size() != 4)
                return Fail(where, "\"box\" must be [x0, y0, x1, y1]");
            for (const json& v : s["box"])
                if (!v.is_number()) return Fail(where, "\"box\" must be [x0, y0, x1, y1]");
            if (!Number(s, "radius", radius, where, false)) return false;
            path = Path::RoundRect({s["box"][0].get<double>(), s["box"][1].get<double>()},
                                   {s["box"][2].get<double>(), s["box"][3].get<double>()}, radius);
        } else if (type == "polygon") {
            std::vector<Vec2> pts;
            double radius = 0;
            if (!s.contains("points") || !ReadPoints(s["points"], pts) || pts.size() < 3)
                return Fail(where, "\"points\" must hold at least 3 points");
            if (!Number(s, "radius", radius, where, false)) return false;
            path = Path::Polygon(pts, radius);
        } else if (type == "star") {
            Vec2 c, r;
            double angle = 0, radius = 0, points = 5;
            if (!Point(s, "c", c, where) || !Point(s, "r", r, where) ||
                !Number(s, "points", points, where, false) || !Number(s, "angle", angle, where, false) ||
                !Number(s, "radius", radius, where, false))
                return false;
            // The pair "r" holds the outer, then the inner radius. A fractional point count is cut
            // off, so 5.9 gives 5.
            path = Path::Star(c, r.x, r.y, static_cast<int>(points), angle, radius);
        } else if (type == "arc") {
            Vec2 c, r;
            double from = 0, to = 360;
            if (!Point(s, "c", c, where) || !Point(s, "r", r, where) || !Number(s, "from", from, where) ||
                !Number(s, "to", to, where))
                return false;
            path = Path::Arc(c, r.x, r.y, from, to);
        } else if (type == "path" || type == "stroke") {
            std::vector<Path::Polyline> lines;
            if (s.contains("d")) {
                if (!s["d"].is_string()) return Fail(where, "\"d\" must be a path text");
                std::string perr;
                if (!Path::ParseSvg(s["d"].get<std::string>(), lines, perr)) return Fail(where, perr);
            } else if (s.contains("points")) {
                Path::Polyline line;
                if (!ReadPoints(s["points"], line.points)) return Fail(where, "bad \"points\"");
                lines.push_back(line);
            } else {
                return Fail(where, "needs \"d\" or \"points\"");
            }
            if (type == "path") {
                // Filling closes each sub-path whether or not it ended with Z; the closed flag
                // matters for strokes.
                for (const Path::Polyline& l : lines)
                    path.Append(Path::Polygon(l.points));
            } else {
                double width = 0;
                if (!Number(s, "width", width, where)) return false;
                for (const Path::Polyline& l : lines) {
                    std::vector<Vec2> pts = l.points;
                    // Repeating the first point brings the line back to its start. The test for
                    // empty protects front(), which needs an element.
                    if (l.closed && !pts.empty()) pts.push_back(pts.front());
                    path.Append(Path::Stroke(pts, width));
                }
            }
        } else {
            return Fail(where, "unknown shape type \"" + type + "\"");
        }
        return true;
    }

    // The shape's own transform: scale and rotation about the pivot, then the translation.
    bool Transform(const json& s, const std::string& where, Affine& t, Vec2& pivot) {
        pivot = {0, 0};
        if (s.contains("pivot") && !Point(s, "pivot", pivot, where)) return false;
        t = Affine{};
        if (s.contains("scale")) {
            Vec2 sc;
            if (!Pair(s, "scale", sc, where)) return false;
            // The rightmost factor acts first: pivot to the origin, scale, then back. With pivot
            // (10, 0) and scale 2, x = 15 goes to 5, 10 and then 20; a translate of (5, 0) further
            // down makes it 25.
            t = Affine::Translate(pivot.x, pivot.y) * Affine::Scale(sc.x, sc.y) *
                Affine::Translate(-pivot.x, -pivot.y);
        }
        double rot = 0;
        if (!Number(s, "rotate", rot, where, false)) return false;
        if (rot != 0) t = Affine::Rotate(rot, pivot) * t;
        if (s.contains("translate")) {
            Vec2 d;
            if (!Point(s, "translate", d, where)) return false;
            t = Affine::Translate(d.x, d.y) * t;
        }
        return true;
    }

    // Calls itself for the children of a group and hands down the combined transform, but no
    // colour or mode: those are read from the leaf shapes. Shapes added before a failure stay in
    // out; Load then drops the whole picture.
    bool Build(const json& s, const std::string& where, const Affine& parent,
               std::vector<Picture::Shape>& out) {
        if (!s.is_object()) return Fail(where, "a shape must be an object");
        std::string type = s.value("type", std::string("group"));
        Affine own;
        Vec2 pivot;
        if (!Transform(s, where, own, pivot)) return false;
        // Copies: turned "repeat" times about the pivot, and mirrored about the vertical line x = mirror.
        std::vector<Affine> copies;
        double repeat = 1;
        if (!Number(s, "repeat", repeat, where, false)) return false;
        // At least one copy is made, which also keeps the division below away from zero.
        int n = std::max(1, static_cast<int>(repeat));
        double step = 360.0 / n;
        // With repeat 3 the default angles are 0, 120 and 240 degrees; a step of 15 makes a fan at
        // 0, 15 and 30 instead.
        if (s.contains("step") && !Number(s, "step", step, where)) return false;
        // The turn comes after own, translation included, while the pivot stays put. A shape
        // centred on its pivot with translate (30, 0) and repeat 4 therefore gives four copies on
        // a ring of radius 30.
        for (int k = 0; k < n; ++k)
            copies.push_back(Affine::Rotate(step * k, pivot) * own);
        if (s.contains("mirror")) {
            double axis = 0;
            if (!Number(s, "mirror", axis, where)) return false;
            // The count is taken before the loop because copies grows inside it; three turned
            // copies end up as six.
            size_t m = copies.size();
            for (size_t k = 0; k < m; ++k)
                copies.push_back(Affine::MirrorX(axis) * copies[k]);
        }
        if (type == "group") {
            if (!s.contains("shapes") || !s["shapes"].is_array())
                return Fail(where, "a group needs \"shapes\"");
            // Children are added copy by copy as separate shapes: two leaf children with repeat 3
            // give six entries, and translucent ones build up where they overlap.
            for (const Affine& c : copies)
                for (size_t i = 0; i < s["shapes"].size(); ++i)
                    if (!Build(s["shapes"][i], where + "/" + std::to_string(i), parent * c, out))
                        return false;
            return true;
        }
        Path geometry;
        if (!Geometry(s, type, where, geometry)) return false;
        Picture::Shape shape;
        std::string fill = s.value("fill", std::string("#000000"));
        std::optional<Color> color = Color::Parse(fill);
        if (!color) return Fail(where, "bad colour \"" + fill + "\"");
        shape.color = *color;
        std::string mode = s.value("mode", std::string("over"));
        if (mode == "over")
            shape.mode = BlendMode::Over;
        else if (mode == "erase")
            shape.mode = BlendMode::Erase;
        else if (mode == "atop")
            shape.mode = BlendMode::Atop;
        else
            return Fail(where, "unknown mode \"" + mode + "\"");
        // All copies of a leaf go into one path and are filled together, so overlaps do not blend
        // twice. Positive turns mirrored contours back so that they add to the area. It also means
        // that a sub-path running the other way cuts no hole; mode "erase" on a later shape does
        // that.
        for (const Affine& c : copies)
            shape.path.Append(geometry.Transformed(parent * c).Positive());
        out.push_back(std::move(shape));
        return true;
    }
};

// Returns nothing both for an absent key and for a bad colour, but sets error just for the bad
// one, which is how Load tells them apart.
std::optional<Color> ColorField(const json& j, const char* key, std::string& error,
                                const std::string& where) {
    if (!j.contains(key)) return std::nullopt;
    std::optional<Color> c = j[key].is_string() ? Color::Parse(j[key].get<std::string>()) : std::nullopt;
    if (!c) error = where + ": bad colour in \"" + key + "\"";
    return c;
}

} // namespace

std::optional<Picture> Picture::Load(const std::filesystem::path& file, double pixelsPerUnit,
                                     std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    // The arguments mean no callback, no exceptions and comments allowed, so bad syntax comes back
    // as a discarded value.
    json j = json::parse(in, nullptr, false, true);
    std::string where = file.filename().string();
    if (j.is_discarded() || !j.is_object()) {
        error = where + ": not a JSON object";
        return std::nullopt;
    }
    Picture pic;
    pic.m_Name = j.value("name", file.stem().string());
    if (j.contains("grid")) {
        const json& g = j["grid"];
        if (!g.is_array() || g.size() != 2 || !g[0].is_number_integer() || !g[1].is_number_integer() ||
            g[0].get<int>() < 1 || g[1].get<int>() < 1) {
            error = where + ": \"grid\" must be [columns, rows]";
            return std::nullopt;
        }
        pic.m_Columns = g[0].get<int>();
        pic.m_Rows = g[1].get<int>();
    }
    if (auto c = ColorField(j, "paper", error, where)) pic.m_Paper = *c;
    if (auto c = ColorField(j, "backdrop", error, where)) pic.m_Backdrop = *c;
    if (j.contains("outline")) {
        const json& o = j["outline"];
        if (auto c = ColorField(o, "color", error, where)) pic.m_Outline = *c;
        if (o.contains("width") && o["width"].is_number()) pic.m_OutlineWidth = o["width"].get<double>();
    }
    // Text in error counts as a failed colour here, so the caller has to pass in an empty string.
    if (!error.empty()) return std::nullopt;
    if (!j.contains("shapes") || !j["shapes"].is_array()) {
        error = where + ": needs \"shapes\"";
        return std::nullopt;
    }
    // Must come before Build, which creates the curves with this thread's detail setting.
    Path::SetDetail(pixelsPerUnit);
    Builder b;
    for (size_t i = 0; i < j["shapes"].size(); ++i) {
        if (!b.Build(j["shapes"][i], where + " shape " + std::to_string(i), Affine{}, pic.m_Shapes)) {
            error = b.error;
            return std::nullopt;
        }
    }
    return pic;
}

Raster Picture::Render(int cellSize) const {
    // A 3 by 2 grid at cellSize 128 gives 384 x 256 pixels and a scale of 1.28, so the point (150,
    // 50) lands on (192, 64).
    double scale = cellSize / 100.0;
    Raster r(m_Columns * cellSize, m_Rows * cellSize);
    Affine toPixels = Affine::Scale(scale, scale);
    for (const Shape& s : m_Shapes)
        r.Fill(s.path.Transformed(toPixels), s.color, s.mode);
    // Added after all the fills, so it works on the finished picture, with erased parts already
    // gone. The width is in picture units: 4 becomes 5.12 pixels at scale 1.28. The paper and
    // backdrop colours are not painted here.
    if (m_OutlineWidth > 0) r.AddOutline(m_OutlineWidth * scale, m_Outline);
    return r;
}

} // namespace content
