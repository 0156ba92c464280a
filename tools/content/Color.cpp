/*
 * Turns hex colour text into a Color, refusing text with a wrong length, prefix or digit.
 */
#include "Color.h"

namespace content {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<Color> Color::Parse(const std::string& text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque colour; "#ff800080" gives about 1, 0.5, 0
    // and alpha 0.5.
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i] = hi * 16 + lo;
    }
    return Color{v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
}

} // namespace content
