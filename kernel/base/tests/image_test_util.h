// What the image tests of the kernel library read back from a decoded image.
#pragma once

#include <orva/image_buffer.h>

#include <cstdint>
#include <vector>

namespace image_fixtures
{
// The type field of a decoded image: "BM" for blue-green-red pixels, "MB" for red-green-blue.
constexpr uint16_t BM = 0x4D42, MB = 0x424D;

// The bit count and type a load gives.
struct result
{
    int bits;
    uint16_t type;
};

// Pixel x, y (y from the top) of an image.
inline std::vector<int> pixel(const ORVA::image_buffer &im, int x, int y)
{
    const int bytes = im.bi()->biBitCount / 8;
    const unsigned char *p = im.pixels() + (im.bi()->biHeight - 1 - y) * im.scanline_bytes() + bytes * x;
    return std::vector<int>(p, p + bytes);
}
} // namespace image_fixtures
