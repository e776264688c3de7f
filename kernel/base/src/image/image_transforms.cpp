// Geometric operations on images: scaling the whole image or a rectangle, cutting out a
// rectangle, rotating, and icons. Everything but cutting resamples with one bilinear sampler
// with integer weights of 1/256, every byte of a pixel an independent channel.
#include "image_codec.h"

#include "../xbuffer_limits.h"

#include <orva/frame.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ORVA
{
namespace
{

// An image's rows as the sampler reads them; row 0 is the bottom row of the picture.
struct sampler_source
{
    const unsigned char *pixels;
    int64_t width;
    int64_t height;
    uint64_t stride;
    int bits;
};

// The image's layout when its headers describe rows that lie in its block; false otherwise
// (the empty image included).
bool layout_of(const image_buffer &image, sampler_source &out)
{
    if (image.empty() || image.buffer().size() < kBitmapHeaderBytes)
        return false;
    const BITMAPFILEHEADER *bf = image.bf();
    const BITMAPINFOHEADER *bi = image.bi();
    if (bi->biWidth < 0 || bi->biHeight < 0 || bi->biBitCount == 0 || bf->bfOffBits < kBitmapHeaderBytes)
        return false;
    out.width = bi->biWidth;
    out.height = bi->biHeight;
    out.bits = bi->biBitCount;
    out.stride = stride_of(out.bits, static_cast<uint64_t>(out.width));
    if (block_length(bf->bfOffBits, out.stride, static_cast<uint64_t>(out.height)) > image.buffer().size())
        return false;
    out.pixels = image.pixels();
    return true;
}

// The layout of an image the sampler can read: 8, 16, 24 or 32 bits and at least one pixel.
bool sampled_layout_of(const image_buffer &image, sampler_source &out)
{
    return layout_of(image, out) && out.bits % 8 == 0 && out.bits <= 32 && out.width > 0 && out.height > 0;
}

// A new image of the size: the source's bytes before its pixels with the width and the height
// replaced, then rows of the new width.
image_buffer make_like(const image_buffer &source, uint64_t width, uint64_t height, uint64_t &stride)
{
    const uint32_t offset = source.bf()->bfOffBits;
    stride = stride_of(source.bi()->biBitCount, width);
    const uint64_t total = width > INT32_MAX || height > INT32_MAX ? UINT64_MAX
                                                                   : block_length(offset, stride, height);
    if (total >= kMaxBufferSize)
        no_memory();
    xbuffer block(static_cast<size_t>(total), 1);
    unsigned char *p = reinterpret_cast<unsigned char *>(block.data());
    std::memcpy(p, source.buffer().cdata(), offset);
    BITMAPINFOHEADER *bi = reinterpret_cast<BITMAPINFOHEADER *>(p + sizeof(BITMAPFILEHEADER));
    bi->biWidth = static_cast<int32_t>(width);
    bi->biHeight = static_cast<int32_t>(height);
    image_buffer result;
    image_codec::adopt(result, block);
    return result;
}

// A corner's pixel: index -1 stands for 0 and the width for width - 1, so the last column and row
// blend with the edge; further out the corner is null and counts as zero bytes.
inline const unsigned char *corner(const sampler_source &s, int64_t column, int64_t row, int bytes)
{
    if (column == -1)
        column = 0;
    else if (column == s.width)
        column = s.width - 1;
    else if (column < 0 || column > s.width)
        return nullptr;
    if (row == -1)
        row = 0;
    else if (row == s.height)
        row = s.height - 1;
    else if (row < 0 || row > s.height)
        return nullptr;
    return s.pixels + static_cast<uint64_t>(row) * s.stride + static_cast<uint64_t>(column) * bytes;
}

// The bilinear sample at (x, y), x to the right and y upwards in row order.
template <int Bytes> void sample_bilinear(const sampler_source &s, double x, double y, unsigned char *out)
{
    // Outside this range every corner is out (and NaN fails every comparison).
    if (!(x >= -2.0 && x < static_cast<double>(s.width) + 1.0 && y >= -2.0 &&
          y < static_cast<double>(s.height) + 1.0))
    {
        std::memset(out, 0, Bytes);
        return;
    }
    const double xf = std::floor(x), yf = std::floor(y);
    const int64_t x0 = static_cast<int64_t>(xf), y0 = static_cast<int64_t>(yf);
    const uint32_t fx = static_cast<uint32_t>((x - xf) * 256), fy = static_cast<uint32_t>((y - yf) * 256);
    const unsigned char *p00 = corner(s, x0, y0, Bytes), *p10 = corner(s, x0 + 1, y0, Bytes);
    const unsigned char *p01 = corner(s, x0, y0 + 1, Bytes), *p11 = corner(s, x0 + 1, y0 + 1, Bytes);
    for (int b = 0; b < Bytes; ++b)
    {
        const uint32_t v00 = p00 ? p00[b] : 0, v10 = p10 ? p10[b] : 0;
        const uint32_t v01 = p01 ? p01[b] : 0, v11 = p11 ? p11[b] : 0;
        out[b] = static_cast<unsigned char>(
            (fy * (fx * v11 + (256 - fx) * v01) + (256 - fy) * (fx * v10 + (256 - fx) * v00)) / 65536);
    }
}

// Fills every pixel of the new image with the sample at position(column, row).
template <int Bytes, class Position>
void fill_rows(const sampler_source &s, unsigned char *rows, uint64_t stride, uint64_t width, uint64_t height,
               Position position)
{
    for (uint64_t i = 0; i < height; ++i)
    {
        unsigned char *dst = rows + i * stride;
        for (uint64_t j = 0; j < width; ++j, dst += Bytes)
        {
            double x, y;
            position(static_cast<double>(j), static_cast<double>(i), x, y);
            sample_bilinear<Bytes>(s, x, y, dst);
        }
    }
}

template <class Position>
void fill(const sampler_source &s, image_buffer &target, uint64_t stride, uint64_t width, uint64_t height,
          Position position)
{
    unsigned char *rows = target.pixels();
    switch (s.bits)
    {
    case 8:
        fill_rows<1>(s, rows, stride, width, height, position);
        break;
    case 16:
        fill_rows<2>(s, rows, stride, width, height, position);
        break;
    case 24:
        fill_rows<3>(s, rows, stride, width, height, position);
        break;
    default:
        fill_rows<4>(s, rows, stride, width, height, position);
        break;
    }
}
} // namespace

image_buffer image_buffer::resize_image(uint32_t width, uint32_t height) const
{
    sampler_source s;
    if (width == 0 || height == 0 || !sampled_layout_of(*this, s))
        return image_buffer();
    uint64_t stride = 0;
    image_buffer result = make_like(*this, width, height, stride);
    const double sx = static_cast<double>(s.width) / width, sy = static_cast<double>(s.height) / height;
    fill(s, result, stride, width, height, [sx, sy](double j, double i, double &x, double &y) {
        x = j * sx;
        y = i * sy;
    });
    return result;
}

image_buffer image_buffer::resize_image(int x, int y, uint32_t width, uint32_t height, uint32_t new_width,
                                        uint32_t new_height) const
{
    sampler_source s;
    if (new_width == 0 || new_height == 0 || !sampled_layout_of(*this, s))
        return image_buffer();
    uint64_t stride = 0;
    image_buffer result = make_like(*this, new_width, new_height, stride);
    const double sx = static_cast<double>(width) / new_width, sy = static_cast<double>(height) / new_height;
    // The row index of the rectangle's bottom row.
    const double left = x, bottom = static_cast<double>(s.height - y - int64_t{height});
    fill(s, result, stride, new_width, new_height, [=](double j, double i, double &px, double &py) {
        px = left + j * sx;
        py = bottom + i * sy;
    });
    return result;
}

image_buffer image_buffer::trim(int x, int y, uint32_t width, uint32_t height) const
{
    sampler_source s;
    if (width == 0 || height == 0 || !layout_of(*this, s))
        return image_buffer();
    const int64_t left = std::clamp<int64_t>(x, 0, s.width);
    const int64_t w = std::min<int64_t>(width, s.width - left);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t h = std::min<int64_t>(height, s.height - std::min<int64_t>(top, s.height));
    uint64_t stride = 0;
    image_buffer result = make_like(*this, static_cast<uint64_t>(w), static_cast<uint64_t>(h), stride);
    const uint64_t start = static_cast<uint64_t>(left) * s.bits / 8;
    const uint64_t bytes = std::min<uint64_t>((static_cast<uint64_t>(w) * s.bits + 7) / 8, s.stride - start);
    unsigned char *rows = result.pixels();
    for (int64_t r = 0; r < h; ++r)
        std::memcpy(rows + static_cast<uint64_t>(r) * stride,
                    s.pixels + static_cast<uint64_t>(s.height - top - h + r) * s.stride + start, bytes);
    return result;
}

image_buffer image_buffer::rotate(angle_2<double> angle, color_4<unsigned char>) const
{
    const double theta = angle.value;
    sampler_source s;
    if (!std::isfinite(theta) || !sampled_layout_of(*this, s))
        return image_buffer();
    const double sn = std::fabs(std::sin(theta)), cs = std::fabs(std::cos(theta));
    const double w = static_cast<double>(s.width), h = static_cast<double>(s.height);
    // The ceiling is taken as it comes: a side that comes out a little above a whole number grows.
    const uint64_t width = static_cast<uint64_t>(static_cast<int64_t>(std::ceil(w * cs + h * sn)));
    const uint64_t height = static_cast<uint64_t>(static_cast<int64_t>(std::ceil(w * sn + h * cs)));
    uint64_t stride = 0;
    image_buffer result = make_like(*this, width, height, stride);
    const double phi = -theta;
    const double c = std::cos(phi), sp = std::sin(phi);
    const double cx2 = static_cast<double>(width) * 0.5, cy2 = static_cast<double>(height) * 0.5;
    const double cx = w * 0.5, cy = h * 0.5;
    fill(s, result, stride, width, height, [=](double j, double i, double &x, double &y) {
        x = (j - cx2) * c - (i - cy2) * sp + cx;
        y = (j - cx2) * sp + (i - cy2) * c + cy;
    });
    return result;
}

platform::HICON image_buffer::create_icon(uint32_t cx, uint32_t cy) const
{
    try
    {
        sampler_source s;
        if (!layout_of(*this, s) || s.width == 0 || s.height == 0)
            return nullptr;
        image_buffer copy = *this;
        if (s.width != cx || s.height != cy)
        {
            copy = resize_image(cx, cy);
            if (copy.empty())
                return nullptr;
        }
        const BITMAPINFOHEADER *bi = copy.bi();
        const uint32_t bits = bi->biBitCount;
        const int64_t width = bi->biWidth, height = bi->biHeight;
        if (2 * height > INT32_MAX)
            return nullptr;

        // An icon resource holds the colour rows and then an AND mask of 1 bit per pixel, which
        // is all 0 (every pixel opaque); 32-bit images carry their transparency in the alpha.
        xbuffer block = copy.buffer();
        uint64_t total = block.size();
        uint64_t mask_at = 0, mask = 0;
        if (bits != 32)
        {
            const uint64_t entries = bits <= 8 ? uint64_t{1} << bits : 0;
            mask_at =
                block_length(kBitmapHeaderBytes + 4 * entries, stride_of(bits, static_cast<uint64_t>(width)),
                             static_cast<uint64_t>(height));
            mask = stride_of(1, static_cast<uint64_t>(width)) * static_cast<uint64_t>(height);
            total = mask_at + mask;
        }
        if (total >= kMaxBufferSize)
            return nullptr;
        block.resize(static_cast<size_t>(total), 1);
        unsigned char *p = reinterpret_cast<unsigned char *>(block.data());
        std::memset(p + mask_at, 0, static_cast<size_t>(mask));
        BITMAPINFOHEADER *info = reinterpret_cast<BITMAPINFOHEADER *>(p + sizeof(BITMAPFILEHEADER));
        info->biHeight = static_cast<int32_t>(2 * height);
        const uint64_t length = total - sizeof(BITMAPFILEHEADER);
        return platform::create_icon_from_resource(p + sizeof(BITMAPFILEHEADER), static_cast<uint32_t>(length),
                                                   cx, cy);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace ORVA
