#pragma once
// Composite formatting as the game's texts and keys use it: "{0}_{1}_{2}" replaces {n} with argument n.
// Integers are written in plain decimal, floats in the shortest form that reads back to the same value
// (87.5, 100, 0.3); "{0:0.0}" writes a float with exactly one digit after the point.
#include <string>
#include <variant>
#include <vector>

namespace engine {

using FormatArg = std::variant<long long, double, float, std::string>;

std::string FormatArgs(const std::string& pattern, const std::vector<FormatArg>& args);

inline FormatArg ToFormatArg(int v) {
    return (long long)v;
}
inline FormatArg ToFormatArg(long v) {
    return (long long)v;
}
inline FormatArg ToFormatArg(long long v) {
    return v;
}
inline FormatArg ToFormatArg(unsigned v) {
    return (long long)v;
}
inline FormatArg ToFormatArg(float v) {
    return v;
}
inline FormatArg ToFormatArg(double v) {
    return v;
}
inline FormatArg ToFormatArg(const std::string& v) {
    return v;
}
inline FormatArg ToFormatArg(const char* v) {
    return std::string(v);
}

template <class... A> std::string Format(const std::string& pattern, const A&... args) {
    return FormatArgs(pattern, {ToFormatArg(args)...});
}

// Shortest decimal text that parses back to exactly the same float.
std::string ShortestFloat(float v);
std::string ShortestDouble(double v);

} // namespace engine
