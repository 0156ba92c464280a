#pragma once
// Inner margins of a layout group, in UI units.
namespace engine {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
    bool operator==(const RectOffset& o) const = default;
};

} // namespace engine
