#pragma once

#include "Affine.h"
#include "Vec2.h"

#include <string>
#include <vector>

namespace content {

// A filled area made of closed polygonal contours, filled with the non-zero winding rule. Contours that
// run the same way add up (union); a contour running the other way inside another cuts a hole.
class Path {
  public:
    using Contour = std::vector<Vec2>;

    const std::vector<Contour>& Contours() const { return m_Contours; }
    bool Empty() const { return m_Contours.empty(); }

    void AddContour(Contour contour);
    void Append(const Path& other);
    Path Transformed(const Affine& t) const;
    // Every contour turned to run the positive way, so that all of them unite (mirroring reverses them).
    Path Positive() const;

    static Path Circle(Vec2 c, double r);
    static Path Ellipse(Vec2 c, Vec2 r, double rotationDegrees = 0.0);
    static Path RoundRect(Vec2 min, Vec2 max, double radius);
    // Polygon whose corners are rounded with the given radius (0 keeps sharp corners).
    static Path Polygon(const std::vector<Vec2>& points, double cornerRadius = 0.0);
    static Path Star(Vec2 c, double outer, double inner, int points, double rotationDegrees,
                     double cornerRadius = 0.0);
    // A thick line along the points with round caps and joins.
    static Path Stroke(const std::vector<Vec2>& points, double width);
    // Annular sector between two radii, angles in degrees clockwise from +x (image space).
    static Path Arc(Vec2 c, double r0, double r1, double fromDegrees, double toDegrees);

    // Polylines of an SVG-like path text ("M x y L x y Q .. C .. Z", upper case absolute, lower case
    // relative, also H V). Each sub-path becomes one polyline; "closed" tells whether it ended with Z.
    struct Polyline {
        std::vector<Vec2> points;
        bool closed = false;
    };
    static bool ParseSvg(const std::string& d, std::vector<Polyline>& out, std::string& error);

    // Number of segments used for a full circle of radius r (in path units).
    static int CircleSegments(double r);
    // Output pixels per path unit: curves are flattened finely enough for that resolution.
    static void SetDetail(double pixelsPerUnit) { s_Detail = pixelsPerUnit; }
    static double Detail() { return s_Detail; }

  private:
    static inline thread_local double s_Detail = 1.0;
    std::vector<Contour> m_Contours;
};

} // namespace content
