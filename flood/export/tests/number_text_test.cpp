// The number texts of the long writers against printf, which they replace: the same bytes for
// halves and carries, signed zeros, the edges of the fixed form, beyond 2^53, and a few hundred
// thousand values of every magnitude.
#include <pvx/number_text.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
std::string Printed(const char *format, int precision, double value)
{
    char text[400];
    std::snprintf(text, sizeof text, format, precision, value);
    return text;
}

std::string Fixed(double value, int decimals)
{
    std::string out = "x"; // appended to, never replaced
    pvx_number::AppendFixed(out, value, decimals);
    return out.substr(1);
}

std::string General(double value, int digits)
{
    std::string out = "x";
    pvx_number::AppendGeneral(out, value, digits);
    return out.substr(1);
}

// Every value with the precisions the writers use and the ends of the range.
void ExpectAsPrintf(double value)
{
    for (const int decimals : {0, 1, 2, 3, 8, 12, 17})
        ASSERT_EQ(Fixed(value, decimals), Printed("%.*f", decimals, value)) << decimals << " " << value;
    for (const int digits : {1, 2, 6, 15, 17})
        ASSERT_EQ(General(value, digits), Printed("%.*g", digits, value)) << digits << " " << value;
}

TEST(NumberText, TheDigitsOfPrintf)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> edges = {
        0, -0.0, 0.125, 0.375, 2.5, 3.5, -2.5, 0.005, 0.015, 2.675, 1.005, -0.001, -0.004, 0.0005, 1e-7, 5e-324,
        2.2250738585072014e-308, 0.00001234, 0.0001, 0.000099999999999999, 1e-5, 99999.995, 123456.785,
        9.9999999999999999, 9.999999999999999, 999.99999999999994, 99999999999999.99, 999999999999999.9,
        1e15, 1e16, 1e17, 9007199254740991.0, 9007199254740992.0, 9007199254740993.0, 1e22, 1e300,
        -1.7976931348623157e308, 140.0424375, 36.0056666666667, 139.76, 35.68, -99999, 100000, -3.4028234663852886e38,
        double(0.1f), double(15.11f), double(-0.005f), inf, -inf, std::nan(""), -std::nan("")};
    for (const double value : edges)
        ExpectAsPrintf(value);

    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 10000; ++i)
    {
        // Coordinates, depths and levels as the files hold them, magnitudes from 1e-9 to 1e18,
        // floats widened, and any bit pattern.
        ExpectAsPrintf(100 + 80 * unit(random));
        ExpectAsPrintf(double(float(-50 + 100 * unit(random))));
        ExpectAsPrintf((unit(random) < 0.5 ? -1 : 1) * std::pow(10.0, -9 + 27 * unit(random)));
        uint64_t bits = random();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        ExpectAsPrintf(any);
        // Exact halves of the last decimal: k / 2^n.
        ExpectAsPrintf(std::ldexp(double(random() % 100000), -int(random() % 12)));
    }
}

TEST(NumberText, IntegersAndAppending)
{
    std::string out = "a,";
    pvx_number::AppendInteger(out, -2147483648LL);
    out += ',';
    pvx_number::AppendInteger(out, 0);
    out += ',';
    pvx_number::AppendFixed(out, 15.11f, 2);
    EXPECT_EQ(out, "a,-2147483648,0,15.11");
}
} // namespace
