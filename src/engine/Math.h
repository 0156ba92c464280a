#pragma once
// Small value types shared by the engine and the game.
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    bool operator==(const Vec2& o) const = default;
    float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Magnitude(); }
    static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3& o) const = default;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Vec4& o) const = default;
};

// Pair of 32-bit signed integers, equal when both members are equal.
struct Vector2Int {
    int x = 0, y = 0;
    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}
    bool operator==(const Vector2Int& o) const = default;
};

// Colour with four float channels 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color& o) const = default;
    static Color Lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
};

// 8-bit RGBA pixel.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32& o) const = default;
};

// Axis-aligned rectangle: x, y is the bottom-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect& o) const = default;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

// A 2D affine map p -> (a x + c y + tx, b x + d y + ty). UI elements turn by rotations about their pivots;
// composed down the tree they stay a rotation and a shift.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Counter-clockwise (y up) about pivot. Quarter turns come out exact.
    static Affine2 Rotation(float degrees, Vec2 pivot) {
        double turns = double(degrees) / 360.0;
        turns -= std::floor(turns);
        double cs, sn;
        if (turns == 0.0)
            cs = 1, sn = 0;
        else if (turns == 0.25)
            cs = 0, sn = 1;
        else if (turns == 0.5)
            cs = -1, sn = 0;
        else if (turns == 0.75)
            cs = 0, sn = -1;
        else {
            const double r = turns * 6.283185307179586476925;
            cs = std::cos(r);
            sn = std::sin(r);
        }
        const double px = pivot.x, py = pivot.y;
        return {float(cs),
                float(sn),
                float(-sn),
                float(cs),
                float(px - cs * px + sn * py),
                float(py - sn * px - cs * py)};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // This map after o.
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2 Inverse() const {
        const double det = double(a) * d - double(b) * c;
        if (det == 0.0) return {};
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {float(ia),
                float(ib),
                float(ic),
                float(id),
                float(-(ia * tx + ic * ty)),
                float(-(ib * tx + id * ty))};
    }
    bool IsIdentity() const { return !Turns() && tx == 0 && ty == 0; }
    // More than a shift (turns that cancel out leave float noise far below a pixel's worth).
    bool Turns() const {
        constexpr float e = 1e-6f;
        return std::abs(a - 1) > e || std::abs(b) > e || std::abs(c) > e || std::abs(d - 1) > e;
    }
    bool operator==(const Affine2& o) const = default;
};

inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

} // namespace engine
