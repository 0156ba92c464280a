/*
 * Turns numbers into text and puts them into patterns with numbered placeholders. FormatArgs walks
 * the pattern once and passes each valid placeholder's argument to ArgText, which picks shortest,
 * fixed-digit or zero-padded output from the argument's type and the text after the colon.
 * Placeholders that cannot be resolved stay in the output as written, so a bad pattern shows up in
 * the text and raises no error.
 */
#include "engine/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace engine {

namespace {
#if defined(__cpp_lib_to_chars)
// Without a precision, to_chars gives the shortest text that reads back to the same value. It
// writes no terminator, so the end comes from r.ptr.
template <class T> std::string Shortest(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
#else
// A libc++ without floating-point to_chars (the web build's): the fewest significant digits that read back
// to the same value, written fixed or scientific, whichever is shorter (fixed on a tie), as to_chars does.
template <class T> std::string Shortest(T v) {
    // Handled before the search below, since nan never equals itself and neither nan nor inf
    // prints with an exponent to parse.
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[64];
    int digits = 1;
    // Tries one digit, then two, until the text reads back equal: 0.3f stops at "3e-01". If none
    // matches, digits ends at max_digits10, which is enough for any value of the type.
    for (; digits < std::numeric_limits<T>::max_digits10; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, double(v));
        const T back = std::is_same_v<T, float> ? T(std::strtof(buf, nullptr)) : T(std::strtod(buf, nullptr));
        if (back == v) break;
    }
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, double(v));
    // buf is [-]d[.ddd]e(+|-)XX
    const std::string text = buf;
    const bool negative = text[0] == '-';
    const size_t e = text.find('e');
    std::string mantissa;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.') mantissa += text[i];
    // The size check keeps the single digit of zero.
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    const int exponent = std::atoi(text.c_str() + e + 1);
    const int n = int(mantissa.size());

    std::string scientific = mantissa.substr(0, 1);
    if (n > 1) scientific += "." + mantissa.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    scientific += exp;

    std::string fixed;
    // For 0.05 the mantissa is "5" and the exponent -2, so one zero goes between the point and the
    // digit.
    if (exponent < 0) {
        fixed = "0." + std::string(size_t(-exponent - 1), '0') + mantissa;
    } else if (n <= exponent + 1) {
        // A whole number in fixed form shows its exact digits, not the shortest ones padded with zeros.
        char whole[512];
        // The largest double has 309 digits before the point, which fits the buffer.
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(double(v)));
        fixed = whole;
    } else {
        // 87.5 has mantissa "875" and exponent 1, so the point goes after two digits.
        fixed = mantissa.substr(0, size_t(exponent + 1)) + "." + mantissa.substr(size_t(exponent + 1));
    }
    // 10000 ties with "1e+04" at five characters and stays fixed; 100000 is longer than "1e+05"
    // and turns scientific.
    return (negative ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
}
#endif
} // namespace

// Stays in float: widened to double first, 0.3f would need many more digits to read back.
std::string ShortestFloat(float v) {
    return Shortest(v);
}

std::string ShortestDouble(double v) {
    return Shortest(v);
}

namespace {
// "0.0" style custom formats: digits after the point = number of '0' after '.'.
std::string FixedDigits(double v, const std::string& numberFormat) {
    auto dot = numberFormat.find('.');
    // Without a point there are no decimals; "0.0" gives 3 - 1 - 1 = 1.
    int digits = dot == std::string::npos ? 0 : int(numberFormat.size() - dot - 1);
    // Halves round away from zero (87.25 -> "87.3"), as people read them; printf alone rounds them to even.
    const double scale = std::pow(10.0, digits);
    // Larger values are left to printf, as scaling them nears the limit where a double still holds
    // whole numbers exactly.
    if (std::isfinite(v) && std::fabs(v * scale) < 1e15) v = std::round(v * scale) / scale;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// "000": an integer padded with zeros to that many digits.
bool IsZeroPad(const std::string& numberFormat) {
    // A point disqualifies the format, so "0.0" goes to FixedDigits instead.
    return !numberFormat.empty() && numberFormat.find_first_not_of('0') == std::string::npos;
}

std::string ArgText(const FormatArg& a, const std::string& numberFormat) {
    if (auto* i = std::get_if<long long>(&a)) {
        if (numberFormat.empty()) return std::to_string(*i);
        if (IsZeroPad(numberFormat)) {
            // The sign is left out of the width: with "000", 7 gives "007" and -7 gives "-007".
            // Longer numbers are never cut.
            std::string digits = std::to_string(*i < 0 ? -*i : *i);
            if (digits.size() < numberFormat.size())
                digits.insert(0, numberFormat.size() - digits.size(), '0');
            return *i < 0 ? "-" + digits : digits;
        }
        return FixedDigits(double(*i), numberFormat);
    }
    if (auto* f = std::get_if<float>(&a))
        return numberFormat.empty() ? ShortestFloat(*f) : FixedDigits(*f, numberFormat);
    if (auto* d = std::get_if<double>(&a))
        return numberFormat.empty() ? ShortestDouble(*d) : FixedDigits(*d, numberFormat);
    // Strings ignore the number format.
    return std::get<std::string>(a);
}
} // namespace

// Inserted text is not scanned again, so braces inside an argument stay literal. "{0}_{1:000}"
// with 5 and 7 gives "5_007".
std::string FormatArgs(const std::string& pattern, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '{') {
            auto close = pattern.find('}', i);
            if (close != std::string::npos) {
                std::string inner = pattern.substr(i + 1, close - i - 1);
                std::string numberFormat;
                auto colon = inner.find(':');
                if (colon != std::string::npos) {
                    numberFormat = inner.substr(colon + 1);
                    inner = inner.substr(0, colon);
                }
                int index = -1;
                auto r = std::from_chars(inner.data(), inner.data() + inner.size(), index);
                // The whole index must parse, so "{}", "{x}" and "{1x}" are refused, as is an
                // index past the last argument.
                if (r.ec == std::errc() && r.ptr == inner.data() + inner.size() && index >= 0 &&
                    size_t(index) < args.size()) {
                    out += ArgText(args[size_t(index)], numberFormat);
                    // The loop's own increment then steps past the closing brace.
                    i = close;
                    continue;
                }
            }
        }
        // After a refused placeholder only its opening brace is copied and scanning resumes right
        // behind it, so "{x{0}}" with 5 gives "{x5}".
        out += c;
    }
    return out;
}

} // namespace engine
