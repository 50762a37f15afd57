// Numbers from outside: the one rule for typed and stored numbers, and the
// checked conversions to whole numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "store/numbers.h"

namespace {

// Runs tables of inputs through the text reader and the two conversions to long. Text is accepted
// only when all of it reads as one finite number, with a comma allowed as the decimal mark, so
// "1,000" is 1. Where a number does not fit, Rounded_long reports false while Clamped_long still
// gives a value.
TEST(Numbers, TypedAndStoredTextFollowOneRule) {
    const struct {
        const char* text;
        bool numeric;
        double value;
    } cases[] = {
        {"12", true, 12},        {" 2.5 ", true, 2.5},   {"2,5", true, 2.5},     {"-3", true, -3},
        {"1e3", true, 1000},     {"1,000", true, 1},     {"1,000.5", false, 0},  {"1.000,5", false, 0},
        {"1,2,3", false, 0},     {"", false, 0},         {"  ", false, 0},       {"abc", false, 0},
        {"12abc", false, 0},     {"1e400", false, 0},    {"nan", false, 0},      {"inf", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -99;
        EXPECT_EQ(Number_from_text(QString::fromLatin1(c.text), v), c.numeric);
        // The value is compared only for accepted text; what a refused text leaves in v is not
        // fixed here.
        if (c.numeric) { EXPECT_DOUBLE_EQ(v, c.value); }
    }
}

TEST(Numbers, WholeNumbersStayInTheLongRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double v;
        bool fits;
        long rounded;
        long clamped;
    } cases[] = {
        {2.5, true, 2, 2},
        {3.5, true, 4, 3},
        {-2.5, true, -2, -2},
        {2147483647.0, true, kLongMax, kLongMax},
        {2147483647.5, false, 0, kLongMax},
        {-2147483648.0, true, kLongMin, kLongMin},
        {-2147483649.0, false, 0, kLongMin},
        {1e19, false, 0, kLongMax},
        {-1e19, false, 0, kLongMin},
        {inf, false, 0, 0},
        {std::nan(""), false, 0, 0},
    };
    // Halves round to the even neighbour while clamping drops the fraction, so 3.5 gives 4 and 3.
    // Infinity and NaN clamp to 0, not to an end of the range as 1e19 does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        long out = 0;
        EXPECT_EQ(Rounded_long(c.v, out), c.fits);
        EXPECT_EQ(out, c.rounded);
        EXPECT_EQ(Clamped_long(c.v), c.clamped);
    }
}

}  // namespace
