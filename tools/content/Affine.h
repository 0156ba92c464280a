#pragma once

#include "Vec2.h"

namespace content {

// A 2D affine transform: p' = (a*x + c*y + e, b*x + d*y + f).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // this after o: (this * o)(p) = this(o(p)).
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
    }
    // Uniform scale part, used to scale stroke widths and radii.
    double ScaleFactor() const { return std::sqrt(std::fabs(a * d - b * c)); }

    static Affine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine Rotate(double degrees, Vec2 pivot) {
        double r = degrees * 3.14159265358979323846 / 180.0;
        double cs = std::cos(r), sn = std::sin(r);
        Affine rot{cs, sn, -sn, cs, 0, 0};
        return Translate(pivot.x, pivot.y) * rot * Translate(-pivot.x, -pivot.y);
    }
    static Affine MirrorX(double axis) { return {-1, 0, 0, 1, 2 * axis, 0}; }
};

} // namespace content
