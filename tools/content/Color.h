#pragma once

#include <optional>
#include <string>

namespace content {

// A straight (not premultiplied) colour with channels from 0 to 1.
struct Color {
    double r = 0, g = 0, b = 0, a = 1;

    static Color Rgb(int rgb, double alpha = 1.0) {
        return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha};
    }
    // "#rrggbb" or "#rrggbbaa"; empty on anything else.
    static std::optional<Color> Parse(const std::string& text);
    // Blend towards o by t (0 keeps this colour).
    Color Mix(const Color& o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
};

} // namespace content
