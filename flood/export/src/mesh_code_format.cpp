// Regional mesh-code texts: the 8-digit third-level grid square of JIS X 0410 (30" x 45" cells,
// about 1 km) with a suffix for the finer division of the output grid.
//
// The square's digits come from the position in milli-arc-seconds: the first-level square is
// 40' x 1 deg (two digits of latitude x 1.5, two of longitude - 100), the second level divides it
// 8 x 8 and the third 10 x 10. Kind 1 divides the square by halves, one quadrant digit per halving
// (1 south-west, 2 south-east, 3 north-west, 4 north-east); kinds 2 and 3 append the division's
// character and the row and column of the division.
#include <pvx/input_base.h>

#include <cmath>
#include <cstdint>

namespace
{
constexpr double kMilliArcSecondsPerDegree = 3600000;
constexpr double kSquareLatitude = 30000;  // 30" in milli-arc-seconds
constexpr double kSquareLongitude = 45000; // 45"
constexpr double kWestEdge = 360000000;    // 100 deg E
// Positions beyond this are no place of the mesh and would not fit the integer code.
constexpr double kLargest = 2147483647;

uint32_t Clamp(double value, int32_t size)
{
    if (!(value >= 0))
        return 0;
    return value >= size - 1 ? static_cast<uint32_t>(size - 1) : static_cast<uint32_t>(value);
}


// value in decimal with at least width digits, zeros in front; the end of the text.
char *PutDigits(char *at, uint32_t value, int width)
{
    char digits[10];
    int n = 0;
    do
    {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int k = n; k < width; ++k)
        *at++ = '0';
    while (n > 0)
        *at++ = digits[--n];
    return at;
}
} // namespace

size_t MeshCode::Format(const ORVA::latlon &position, char (&text)[kTextRoom]) const
{
    char *at = text;
    *at = 0;
    const double a = position.latitude * 57.29577951308232 * kMilliArcSecondsPerDegree + 5e-7;
    const double b = position.longitude * 57.29577951308232 * kMilliArcSecondsPerDegree + 5e-7;
    if (!(a >= 0) || !(b >= kWestEdge) || a > kLargest || b > kLargest || kind < 1 || kind > 3)
        return 0;
    double rLat = std::fmod(a, kSquareLatitude);
    double rLon = std::fmod(b, kSquareLongitude);
    if (rLat < 0)
        rLat += kSquareLatitude;
    if (rLon < 0)
        rLon += kSquareLongitude;
    const uint32_t A = static_cast<uint32_t>(a - rLat);
    const uint32_t L = static_cast<uint32_t>(b - rLon) - static_cast<uint32_t>(kWestEdge);
    const uint32_t code = (L % 450000) / 45000 + (A % 300000) / 30000 * 10 + (L % 3600000) / 450000 * 100 +
                          (A % 2400000) / 300000 * 1000 + L / 3600000 * 10000 + A / 2400000 * 1000000;
    at = PutDigits(at, code, 8);

    if (kind == 1)
    {
        double latitudeStep = kSquareLatitude;
        double longitudeStep = kSquareLongitude;
        // One digit a halving; the room holds the halvings of every known size.
        for (int64_t k = 1; k < size && at < text + kTextRoom - 1; k *= 2)
        {
            latitudeStep /= 2;
            longitudeStep /= 2;
            const bool north = rLat >= latitudeStep;
            const bool east = rLon >= longitudeStep;
            *at++ = static_cast<char>('1' + 2 * north + east);
            if (north)
                rLat -= latitudeStep;
            if (east)
                rLon -= longitudeStep;
        }
    }
    else if (size > 0)
    {
        const uint32_t row = Clamp(std::floor(rLat / kSquareLatitude * size), size);
        const uint32_t column = Clamp(std::floor(rLon / kSquareLongitude * size), size);
        *at++ = static_cast<char>(character);
        at = PutDigits(at, row, kind == 2 ? 2 : 3);
        at = PutDigits(at, column, kind == 2 ? 2 : 3);
    }
    *at = 0;
    return size_t(at - text);
}

ORVA::CStringW &MeshCode::Format(const ORVA::latlon &position, ORVA::CStringW &text) const
{
    char narrow[kTextRoom];
    const size_t length = Format(position, narrow);
    text.Empty();
    for (size_t i = 0; i < length; ++i)
        text.AppendChar(static_cast<wchar_t>(static_cast<unsigned char>(narrow[i])));
    return text;
}
