#pragma once

#include <cmath>

namespace content {

// A point or a direction in picture space (y grows downwards, like in image files).
struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(double s) const { return {x * s, y * s}; }
    double Dot(Vec2 o) const { return x * o.x + y * o.y; }
    double Cross(Vec2 o) const { return x * o.y - y * o.x; }
    double Length() const { return std::sqrt(x * x + y * y); }
    Vec2 Normalized() const {
        double l = Length();
        return l > 0.0 ? Vec2{x / l, y / l} : Vec2{0.0, 0.0};
    }
    Vec2 Perp() const { return {-y, x}; }
};

} // namespace content
