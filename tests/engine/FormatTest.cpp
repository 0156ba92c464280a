// Composite formatting of texts, keys and log lines, and the shortest float text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "engine/Format.h"

using namespace engine;

// Checks text formatting in two parts: patterns with numbered placeholders, and the shortest text
// for a float. The first is a table of pattern, arguments and expected text, run through
// FormatArgs, plus one call of Format with plain C++ values. The second compares known texts, then
// turns many floats into text and parses them back, expecting an equal value.
TEST(Format, ReplacesNumberedPlaceholders) {
    struct Case {
        const char* pattern;
        std::vector<FormatArg> args;
        const char* expected;
    };
    const Case cases[] = {
        {"{0}_{1}_{2}", {3LL, std::string("b"), 2.5f}, "3_b_2.5"},
        {"{0:0.0}% precision", {87.5f}, "87.5% precision"},
        {"{0:0.0}% precision", {87.5}, "87.5% precision"},
        {"{0:0.0}", {3LL}, "3.0"},
        // Halves round away from zero.
        {"{0:0.00}", {0.125f}, "0.13"},
        {"{0:0.0}", {87.25}, "87.3"},
        {"{0:0.00}", {-0.125}, "-0.13"},
        {"{0:0.0}", {0.04f}, "0.0"},
        {"{0:000}", {7LL}, "007"},
        {"{0:000}", {-7LL}, "-007"},
        {"{0:00}", {1234LL}, "1234"},
        {"{0}", {87.5f}, "87.5"},
        {"{0}", {100.0f}, "100"},
        {"{0}", {0.3f}, "0.3"},
        {"{0}", {0.3}, "0.3"},
        {"{0}", {-2.0f}, "-2"},
        {"{0}", {-12LL}, "-12"},
        {"{1}{0}{1}", {std::string("a"), std::string("b")}, "bab"},
        // Placeholders without an argument, and text that only looks like one, stay as written.
        {"{2} and {x} and {0", {1LL}, "{2} and {x} and {0"},
        {"no placeholders", {}, "no placeholders"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatArgs(c.pattern, c.args), c.expected) << c.pattern;

    EXPECT_EQ(Format("{0}_{1}_{2}_{3}", 1, 2u, "x", 0.5), "1_2_x_0.5");
}

TEST(Format, ShortestFloatTextReadsBackToTheSameValue) {
    EXPECT_EQ(ShortestFloat(87.5f), "87.5");
    EXPECT_EQ(ShortestFloat(100.0f), "100");
    EXPECT_EQ(ShortestFloat(0.3f), "0.3");
    EXPECT_EQ(ShortestDouble(0.3), "0.3");
    // Eight digits are needed here: 0.3333333 would read back as the neighbouring float.
    EXPECT_EQ(ShortestFloat(1.0f / 3.0f), "0.33333334");

    // A fixed seed keeps the tested values the same in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<float> values = {std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::denorm_min(),
                                 1e-7f,
                                 16777217.0f,
                                 -0.0f};
    for (int i = 0; i < 2000; ++i) {
        // Random bit patterns spread over the whole range of exponents, tiny and huge values
        // alike.
        uint32_t bits = rng();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // Infinities and NaN are left out; a NaN would fail the comparison below even against
        // itself.
        if (std::isfinite(f)) values.push_back(f);
    }
    for (float v : values) {
        std::string text = ShortestFloat(v);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
    }
}
