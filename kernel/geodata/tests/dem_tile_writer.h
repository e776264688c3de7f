// Writers of small elevation and land-use tile files for the tests, field by field at the
// formats' offsets (little-endian, as the host).
#pragma once

#include <orva/xbuffer.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace dem_test
{
// A height or land-use value that no sample has.
inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();

template <class T> void put(ORVA::xbuffer &b, size_t offset, T v) { std::memcpy(b.data() + offset, &v, sizeof v); }

struct dem_layout
{
    uint16_t width = 5;
    uint16_t height = 5;
    uint16_t steps = 100;
    uint16_t bits = 32;
    int32_t base = 100000;
    uint32_t reserved = 0;
    double south = 0.6, north = 0.61, west = 2.4, east = 2.41;
    bool flags = false;
    // Raw sample of column i, row j; a plain base + i + 10 j by default.
    std::function<uint32_t(int i, int j)> raw;
    // Land-side byte of column i, row j.
    std::function<unsigned char(int i, int j)> flag;
};

inline ORVA::xbuffer write_dem(const dem_layout &s)
{
    const size_t count = size_t{s.width} * s.height;
    const size_t stride = s.bits == 16 ? 2 : 4; // other widths are refused, whatever the size
    ORVA::xbuffer b(64 + count * stride + (s.flags ? count : 0), 1);
    std::memset(b.data(), 0, b.size());
    put<uint32_t>(b, 0, 0x4D454421);
    put<uint16_t>(b, 4, s.height);
    put<uint16_t>(b, 6, s.width);
    put<uint16_t>(b, 8, s.steps);
    put<uint16_t>(b, 10, s.bits);
    put<uint32_t>(b, 12, s.reserved);
    put<int32_t>(b, 28, s.base);
    put<double>(b, 32, s.south);
    put<double>(b, 40, s.north);
    put<double>(b, 48, s.west);
    put<double>(b, 56, s.east);
    for (int j = 0; j < s.height; ++j)
        for (int i = 0; i < s.width; ++i) {
            const uint32_t r = s.raw ? s.raw(i, j) : static_cast<uint32_t>(s.base + i + 10 * j);
            const size_t index = i + size_t{s.width} * j;
            if (s.bits == 16)
                put<uint16_t>(b, 64 + 2 * index, static_cast<uint16_t>(r));
            else
                put<uint32_t>(b, 64 + 4 * index, r);
            if (s.flags)
                put<unsigned char>(b, 64 + count * stride + index, s.flag ? s.flag(i, j) : 0);
        }
    return b;
}

struct lus_layout
{
    uint16_t width = 4;
    uint16_t height = 4;
    int32_t classification = 100;
    double south = 0.6, north = 0.61, west = 2.4, east = 2.41;
    // Code of column i, row j; i + 4 j by default.
    std::function<unsigned char(int i, int j)> code;
};

inline ORVA::xbuffer write_lus(const lus_layout &s)
{
    ORVA::xbuffer b(48 + size_t{s.width} * s.height, 1);
    std::memset(b.data(), 0, b.size());
    put<uint32_t>(b, 0, 0x53554C21);
    put<uint16_t>(b, 4, s.height);
    put<uint16_t>(b, 6, s.width);
    put<int32_t>(b, 8, s.classification);
    put<double>(b, 16, s.south);
    put<double>(b, 24, s.north);
    put<double>(b, 32, s.west);
    put<double>(b, 40, s.east);
    for (int j = 0; j < s.height; ++j)
        for (int i = 0; i < s.width; ++i)
            put<unsigned char>(b, 48 + i + size_t{s.width} * j,
                               s.code ? s.code(i, j) : static_cast<unsigned char>(i + 4 * j));
    return b;
}
} // namespace dem_test
