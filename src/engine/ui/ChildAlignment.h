#pragma once
// Where a layout group puts its block of children inside its padded area when they do not fill it.
namespace engine {

enum class ChildAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// 0 left / top, 0.5 centre, 1 right / bottom.
inline float AlignmentX(ChildAlignment a) {
    return float(int(a) % 3) * 0.5f;
}
inline float AlignmentY(ChildAlignment a) {
    return float(int(a) / 3) * 0.5f;
}

} // namespace engine
