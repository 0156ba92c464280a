/*
 * Turns geometric shapes into closed contours of straight edges. Circles, polygons, strokes and
 * arcs each approximate their curves with a number of points that follows the size in output
 * pixels, then orient the result so its signed area is positive. Circle goes through Ellipse, and
 * RoundRect and Star through Polygon, so a change to either of those reaches them too. ParseSvg
 * stands apart: it returns polylines with their curves already flattened, not a Path.
 */
#include "Path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace content {

namespace {
constexpr double c_Pi = 3.14159265358979323846;

// The shoelace formula; the modulo joins the last point to the first. Reversing the points flips
// the sign, which Oriented relies on.
double SignedArea(const Path::Contour& c) {
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const Vec2& p = c[i];
        const Vec2& q = c[(i + 1) % c.size()];
        a += p.Cross(q);
    }
    return a * 0.5;
}

// Every building block is made with a positive signed area so that overlapping blocks unite.
Path::Contour Oriented(Path::Contour c) {
    if (SignedArea(c) < 0) std::reverse(c.begin(), c.end());
    return c;
}

// Appends the points after p0 but not p0 itself, which the caller's line already ends with. The
// control polygon is at least as long as the curve, so at one step per 3 pixels a length of 300 at
// detail 1 gives 100 steps.
void FlattenQuad(std::vector<Vec2>& out, Vec2 p0, Vec2 p1, Vec2 p2) {
    double len = ((p1 - p0).Length() + (p2 - p1).Length()) * Path::Detail();
    int n = std::clamp(static_cast<int>(len / 3.0), 4, 256);
    for (int i = 1; i <= n; ++i) {
        double t = static_cast<double>(i) / n, u = 1 - t;
        out.push_back(p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t));
    }
}

// Works like FlattenQuad, with higher limits for the extra control point.
void FlattenCubic(std::vector<Vec2>& out, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3) {
    double len = ((p1 - p0).Length() + (p2 - p1).Length() + (p3 - p2).Length()) * Path::Detail();
    int n = std::clamp(static_cast<int>(len / 3.0), 6, 384);
    for (int i = 1; i <= n; ++i) {
        double t = static_cast<double>(i) / n, u = 1 - t;
        out.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
    }
}
} // namespace

int Path::CircleSegments(double r) {
    // Keeps the chord error near 0.05 output pixels.
    double px = std::max(r * s_Detail, 0.0);
    // A chord's error is about r * pi² / (2 * n²), which is 0.05 for n = pi * sqrt(r / 0.1). A
    // radius of 40 pixels gives pi * 20 = 62.8, so 63 segments; very small circles still get 16.
    return std::clamp(static_cast<int>(std::ceil(c_Pi * std::sqrt(px / 0.1))), 16, 720);
}

// Fewer than three points enclose no area and are dropped without an error.
void Path::AddContour(Contour contour) {
    if (contour.size() >= 3) m_Contours.push_back(std::move(contour));
}

void Path::Append(const Path& other) {
    for (const Contour& c : other.m_Contours)
        m_Contours.push_back(c);
}

// Point order is kept, so a mirroring transform flips the sign of each contour's area. Positive
// restores it where the result has to unite with other shapes.
Path Path::Transformed(const Affine& t) const {
    Path p;
    for (const Contour& c : m_Contours) {
        Contour d;
        d.reserve(c.size());
        for (Vec2 v : c)
            d.push_back(t.Apply(v));
        p.m_Contours.push_back(std::move(d));
    }
    return p;
}

// Turns over every negative contour, including one that was left negative on purpose.
Path Path::Positive() const {
    Path p;
    for (const Contour& c : m_Contours)
        p.m_Contours.push_back(Oriented(c));
    return p;
}

Path Path::Circle(Vec2 c, double r) {
    return Ellipse(c, {r, r});
}

// The larger radius sets the point count, so the flatter side is fine enough too. The start point
// is not repeated at the end, because contours close themselves.
Path Path::Ellipse(Vec2 c, Vec2 r, double rotationDegrees) {
    Path p;
    int n = CircleSegments(std::max(r.x, r.y));
    double rot = rotationDegrees * c_Pi / 180.0;
    double cs = std::cos(rot), sn = std::sin(rot);
    Contour pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i) {
        double t = 2 * c_Pi * i / n;
        double x = std::cos(t) * r.x, y = std::sin(t) * r.y;
        pts.push_back({c.x + x * cs - y * sn, c.y + x * sn + y * cs});
    }
    p.AddContour(Oriented(std::move(pts)));
    return p;
}

// Polygon caps the rounding at half the shorter side: a 100 x 40 box with radius 30 is rounded
// with 20.
Path Path::RoundRect(Vec2 min, Vec2 max, double radius) {
    return Polygon({{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}}, radius);
}

// Replaces each corner by an arc that touches both edges. Fewer than three points give an empty
// path, and a radius of 0 or less keeps the corners sharp.
Path Path::Polygon(const std::vector<Vec2>& points, double cornerRadius) {
    Path p;
    size_t n = points.size();
    if (n < 3) return p;
    if (cornerRadius <= 0) {
        p.AddContour(Oriented(points));
        return p;
    }
    Contour pts;
    for (size_t i = 0; i < n; ++i) {
        Vec2 prev = points[(i + n - 1) % n], cur = points[i], next = points[(i + 1) % n];
        Vec2 d0 = (prev - cur), d1 = (next - cur);
        double l0 = d0.Length(), l1 = d1.Length();
        // A neighbour at the same place gives no direction to work with, so the point is kept as
        // it is.
        if (l0 < 1e-9 || l1 < 1e-9) {
            pts.push_back(cur);
            continue;
        }
        d0 = d0 * (1 / l0);
        d1 = d1 * (1 / l1);
        double cosA = std::clamp(d0.Dot(d1), -1.0, 1.0);
        double half = std::acos(cosA) / 2; // half of the inner angle
        // Near 0 the edges fold back on themselves and the tangent vanishes; near 90 degrees the
        // point lies on a straight line. Neither has a corner to round.
        if (half < 1e-6 || half > c_Pi / 2 - 1e-6) {
            pts.push_back(cur);
            continue;
        }
        // Distance from the corner to the tangent points, limited so neighbouring roundings do not cross.
        double t = cornerRadius / std::tan(half);
        t = std::min({t, l0 * 0.5, l1 * 0.5});
        // The radius is worked out again from the limited distance so that the arc still meets
        // both edges. At a right angle half is 45 degrees, so edges of 40 cut a radius of 30 to t
        // = 20 and r = 20.
        double r = t * std::tan(half);
        Vec2 a = cur + d0 * t, b = cur + d1 * t;
        Vec2 bis = (d0 + d1).Normalized();
        Vec2 centre = cur + bis * (r / std::sin(half));
        double a0 = std::atan2(a.y - centre.y, a.x - centre.x);
        double a1 = std::atan2(b.y - centre.y, b.x - centre.x);
        // Brought into -180 to 180 degrees so the arc takes the short way round: from 170 to -100
        // the difference is -270, which becomes 90.
        double sweep = a1 - a0;
        while (sweep > c_Pi)
            sweep -= 2 * c_Pi;
        while (sweep < -c_Pi)
            sweep += 2 * c_Pi;
        // The corner gets its share of a full circle's segments: a quarter turn at 40 pixels gets
        // 63 / 4, cut to 15.
        int steps = std::max(2, static_cast<int>(std::fabs(sweep) / (2 * c_Pi) * CircleSegments(r)));
        for (int s = 0; s <= steps; ++s) {
            double ang = a0 + sweep * s / steps;
            pts.push_back({centre.x + std::cos(ang) * r, centre.y + std::sin(ang) * r});
        }
    }
    p.AddContour(Oriented(std::move(pts)));
    return p;
}

// Alternates outer and inner vertices, so 5 points make 10 vertices 36 degrees apart. The -90 puts
// the first tip towards negative y when the rotation is 0.
Path Path::Star(Vec2 c, double outer, double inner, int points, double rotationDegrees, double cornerRadius) {
    std::vector<Vec2> pts;
    for (int i = 0; i < points * 2; ++i) {
        double ang = (rotationDegrees - 90.0) * c_Pi / 180.0 + c_Pi * i / points;
        double r = (i % 2 == 0) ? outer : inner;
        pts.push_back({c.x + std::cos(ang) * r, c.y + std::sin(ang) * r});
    }
    return Polygon(pts, cornerRadius);
}

// The result is a set of overlapping contours, all of positive area, rather than one outline. A
// single point yields just a disc.
Path Path::Stroke(const std::vector<Vec2>& points, double width) {
    Path p;
    double r = width * 0.5;
    if (points.empty() || r <= 0) return p;
    // Round caps and sharp joins get a disc; gentle joins (flattened curves) only need the thin wedges
    // between the two segment rectangles, which keeps the contour count low.
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0 || i + 1 == points.size()) {
            p.Append(Circle(points[i], r));
            continue;
        }
        Vec2 d0 = (points[i] - points[i - 1]).Normalized(), d1 = (points[i + 1] - points[i]).Normalized();
        double dot = d0.Dot(d1);
        // 0.985 is the cosine of about 10 degrees, so sharper turns than that get a full disc.
        if (dot < 0.985) {
            p.Append(Circle(points[i], r));
        } else if (dot < 1.0) {
            Vec2 n0 = d0.Perp() * r, n1 = d1.Perp() * r, c = points[i];
            // Only the outer side of a bend has a gap, but filling both sides saves working out
            // which way it turns.
            p.AddContour(Oriented({c, c + n0, c + (n0 + n1).Normalized() * r, c + n1}));
            p.AddContour(Oriented({c, c - n0, c - (n0 + n1).Normalized() * r, c - n1}));
        }
    }
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Vec2 a = points[i], b = points[i + 1];
        Vec2 dir = b - a;
        // Repeated points have no direction, so no rectangle can be built between them.
        if (dir.Length() < 1e-9) continue;
        Vec2 n = dir.Normalized().Perp() * r;
        p.AddContour(Oriented({a + n, b + n, b - n, a - n}));
    }
    return p;
}

// Follows the outer edge forwards and the inner edge back, making one closed ring sector. The
// angles are used as given, so 0 to 270 covers three quarters of the ring and not the short way.
// With r0 = 0 it becomes a pie slice.
Path Path::Arc(Vec2 c, double r0, double r1, double fromDegrees, double toDegrees) {
    Path p;
    double a0 = fromDegrees * c_Pi / 180, a1 = toDegrees * c_Pi / 180;
    int n = std::max(4, static_cast<int>(std::fabs(a1 - a0) / (2 * c_Pi) * CircleSegments(r1)));
    Contour pts;
    for (int i = 0; i <= n; ++i) {
        double a = a0 + (a1 - a0) * i / n;
        pts.push_back({c.x + std::cos(a) * r1, c.y + std::sin(a) * r1});
    }
    for (int i = n; i >= 0; --i) {
        double a = a0 + (a1 - a0) * i / n;
        pts.push_back({c.x + std::cos(a) * r0, c.y + std::sin(a) * r0});
    }
    p.AddContour(Oriented(std::move(pts)));
    return p;
}

// Appends to out and does not clear it, so after an error out may already hold the subpaths read
// before it.
bool Path::ParseSvg(const std::string& d, std::vector<Polyline>& out, std::string& error) {
    size_t i = 0;
    auto skip = [&] {
        while (i < d.size() && (std::isspace(static_cast<unsigned char>(d[i])) || d[i] == ','))
            ++i;
    };
    // Reads up to the first character that cannot belong to the number, so "10-5" yields 10 and
    // then -5 without a separator.
    auto number = [&](double& v) {
        skip();
        const char* start = d.c_str() + i;
        char* end = nullptr;
        v = std::strtod(start, &end);
        if (end == start) return false;
        i += static_cast<size_t>(end - start);
        return true;
    };
    Vec2 cur{0, 0}, startPt{0, 0};
    Polyline line;
    // Lines with fewer than two points are dropped, such as a move followed by another move. The
    // line is reset either way.
    auto flush = [&](bool closed) {
        if (line.points.size() >= 2) {
            line.closed = closed;
            out.push_back(line);
        }
        line = Polyline{};
    };
    char cmd = 0;
    while (true) {
        skip();
        if (i >= d.size()) break;
        // Without a new letter the last command stays in force, so "L 1 1 2 2" draws two lines.
        if (std::isalpha(static_cast<unsigned char>(d[i])))
            cmd = d[i++];
        else if (cmd == 0) {
            error = "path must start with a command";
            return false;
        }
        bool rel = std::islower(static_cast<unsigned char>(cmd));
        // Fixed before cur moves, so all points of a relative curve are measured from the curve's
        // start.
        Vec2 base = rel ? cur : Vec2{0, 0};
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
        double v[6];
        auto read = [&](int n) {
            for (int k = 0; k < n; ++k)
                if (!number(v[k])) return false;
            return true;
        };
        switch (up) {
        case 'M':
            if (!read(2)) return error = "bad M", false;
            flush(false);
            cur = base + Vec2{v[0], v[1]};
            startPt = cur;
            line.points.push_back(cur);
            cmd = rel ? 'l' : 'L'; // further pairs are line-tos
            break;
        case 'L':
            if (!read(2)) return error = "bad L", false;
            cur = base + Vec2{v[0], v[1]};
            line.points.push_back(cur);
            break;
        case 'H':
            if (!read(1)) return error = "bad H", false;
            cur = {rel ? cur.x + v[0] : v[0], cur.y};
            line.points.push_back(cur);
            break;
        case 'V':
            if (!read(1)) return error = "bad V", false;
            cur = {cur.x, rel ? cur.y + v[0] : v[0]};
            line.points.push_back(cur);
            break;
        case 'Q': {
            if (!read(4)) return error = "bad Q", false;
            Vec2 p1 = base + Vec2{v[0], v[1]}, p2 = base + Vec2{v[2], v[3]};
            // cur is already the last point of the line, which is why flattening leaves it out.
            FlattenQuad(line.points, cur, p1, p2);
            cur = p2;
            break;
        }
        case 'C': {
            if (!read(6)) return error = "bad C", false;
            Vec2 p1 = base + Vec2{v[0], v[1]}, p2 = base + Vec2{v[2], v[3]}, p3 = base + Vec2{v[4], v[5]};
            FlattenCubic(line.points, cur, p1, p2, p3);
            cur = p3;
            break;
        }
        case 'Z':
            flush(true);
            // Relative commands after a close are measured from the start of the subpath.
            cur = startPt;
            // A close takes no numbers. If the command stayed in force, a number after it would
            // never be consumed and the loop would not end; cleared, it is reported as an error.
            cmd = 0;
            break;
        default:
            error = std::string("unknown path command ") + cmd;
            return false;
        }
    }
    // A last subpath without a Z is kept as an open line.
    flush(false);
    return true;
}

} // namespace content
