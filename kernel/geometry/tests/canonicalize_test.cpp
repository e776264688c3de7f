/*
 * Checks that canonicalize_number turns a double into the value that survives being written with
 * 15 significant digits and read back. The first test compares the rounding with a real
 * print-and-parse round trip through the C library, and the second covers infinities and NaN. The
 * last one goes through the canonicalize members of the position and range types, feeding the same
 * inexact 0.1 + 0.2 to each angle or altitude.
 */
#include "orva/geometry/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>

using ORVA::canonicalize_number;

namespace
{

// What a document writer does with a value: 15 significant digits, read back by the C library.
double written_and_read(double v)
{
    wchar_t text[64];
    // The longest text %.15g gives here, sign, point and exponent included, is under 30
    // characters, so 64 is ample.
    std::swprintf(text, 64, L"%.15g", v);
    return std::wcstod(text, nullptr);
}

TEST(Canonicalize, RoundsToFifteenSignificantDigits)
{
    double v = 0.1 + 0.2;
    // The sum is 0.30000000000000004. Without this check the test could pass with no rounding
    // done.
    ASSERT_NE(v, 0.3);
    canonicalize_number(v);
    EXPECT_EQ(v, 0.3);

    const double values[] = {1.0 / 3.0, 3.141592653589793, -2.0 / 7.0, 1e-300, 123456789.123456789,
                             -2.5e17,   6.02214076e23,     0.0,        -0.0,   1.0,
                             0.1 * 3};
    for (double original : values)
    {
        double v2 = original;
        canonicalize_number(v2);
        // Exact equality is intended: a rounded value must be a fixed point of writing and
        // reading.
        EXPECT_EQ(written_and_read(v2), v2) << original;
        // The tolerance is relative, so for 0.0 it shrinks to zero and the result must be exactly
        // zero.
        EXPECT_NEAR(v2, original, std::fabs(original) * 1e-14) << original;
    }
}

TEST(Canonicalize, NonFiniteValuesStay)
{
    double pos = std::numeric_limits<double>::infinity();
    double neg = -pos;
    double nan = std::numeric_limits<double>::quiet_NaN();
    canonicalize_number(pos);
    canonicalize_number(neg);
    canonicalize_number(nan);
    EXPECT_EQ(pos, std::numeric_limits<double>::infinity());
    EXPECT_EQ(neg, -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(nan));
}

TEST(Canonicalize, MembersRoundEveryField)
{
    const double messy = 0.1 + 0.2;
    ORVA::latlon p(messy, messy);
    p.canonicalize();
    EXPECT_EQ(p, ORVA::latlon(0.3, 0.3));

    ORVA::latlonalt a(messy, messy, messy);
    a.canonicalize();
    EXPECT_EQ(a, ORVA::latlonalt(0.3, 0.3, 0.3));

    ORVA::latlon_range r(messy, messy, messy, messy);
    r.canonicalize();
    EXPECT_EQ(r, ORVA::latlon_range(0.3, 0.3, 0.3, 0.3));

    ORVA::latlon_position pos(4, messy);
    pos.canonicalize();
    EXPECT_EQ(pos, ORVA::latlon_position(4, 0.3));
}

} // namespace
