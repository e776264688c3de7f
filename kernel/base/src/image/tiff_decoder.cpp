// TIFF images through libtiff, read from memory: grey, RGB(A) with 8-bit samples and palette
// images, one plane. libtiff's messages go to its standard handlers.
#include "image_codec.h"

#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ORVA
{
namespace
{
struct tiff_cursor
{
    const unsigned char *bytes;
    uint64_t size;
    uint64_t position;
};

tmsize_t read_proc(thandle_t handle, void *out, tmsize_t count)
{
    tiff_cursor *c = static_cast<tiff_cursor *>(handle);
    if (count <= 0 || c->position >= c->size)
        return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), c->size - c->position);
    std::memcpy(out, c->bytes + c->position, n);
    c->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t write_proc(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t seek_proc(thandle_t handle, toff_t offset, int whence)
{
    tiff_cursor *c = static_cast<tiff_cursor *>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = c->position;
    else if (whence == SEEK_END)
        base = c->size;
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    c->position = base + offset;
    return c->position;
}

int close_proc(thandle_t)
{
    return 0;
}

toff_t size_proc(thandle_t handle)
{
    return static_cast<tiff_cursor *>(handle)->size;
}

int map_proc(thandle_t, void **, toff_t *)
{
    return 0;
}

void unmap_proc(thandle_t, void *, toff_t) {}

struct tiff_closer
{
    void operator()(TIFF *tif) const { TIFFClose(tif); }
};

// Sample x of a scanline of 1, 4 or 8 bits, most significant bits first.
unsigned sample_at(const unsigned char *line, uint32_t bits, uint64_t x)
{
    switch (bits)
    {
    case 1:
        return (line[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return x % 2 == 0 ? line[x / 2] >> 4 : line[x / 2] & 15;
    default:
        return line[x];
    }
}

} // namespace

bool image_codec::decode_tiff(image_buffer &image, const view &v, int flags)
{
    if (v.size > 0x7FFFFFFF)
        return false;
    tiff_cursor cursor{v.bytes, v.size, 0};
    std::unique_ptr<TIFF, tiff_closer> handle(TIFFClientOpen("image", "rm", &cursor, read_proc, write_proc,
                                                             seek_proc, close_proc, size_proc, map_proc, unmap_proc));
    TIFF *tif = handle.get();
    if (!tif)
        return false;

    uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    uint32_t width = 0, height = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || !TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        return false;
    if ((samples != 1 && samples != 3 && samples != 4) || (bits != 1 && bits != 4 && bits != 8))
        return false;
    // Separate planes would need every plane of a row; only interleaved samples are read.
    if (planar == PLANARCONFIG_SEPARATE)
        return false;
    if ((flags & load_texture_size) && !image_buffer::is_texture_size(width, height))
        return false;

    const bool gray8 = flags & load_gray8, no_alpha = flags & load_no_alpha, rgb_order = flags & load_rgb_order;
    const tmsize_t line_size = TIFFScanlineSize(tif);
    if (line_size <= 0)
        return false;
    const uint64_t needed = (uint64_t{bits} * samples * width + 7) / 8;
    if (static_cast<uint64_t>(line_size) < needed)
        return false;
    // Rows are read from strips only; libtiff refuses scanlines of a tiled file, so such a file is
    // refused before its picture is made.
    if (TIFFIsTiled(tif))
        return false;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    // Nor is a picture made for rows that no codec of libtiff's can read.
    if (!TIFFIsCODECConfigured(compression))
        return false;
    // The picture is made before a row is read, so its size is bounded by the bytes the strips can
    // give (170 bytes once asked for 1.4 GB). A strip gives no more than its byte count, nor more
    // than the file holds (libtiff takes the rows' size for strips whose byte counts are missing).
    uint64_t held = 0;
    const uint32_t strips = TIFFNumberOfStrips(tif);
    for (uint32_t s = 0; s < strips && held < v.size; ++s)
        held += std::min<uint64_t>(TIFFGetStrileByteCount(tif, s), v.size);
    held = std::min<uint64_t>(held, v.size);
    if (compression == COMPRESSION_NONE)
    {
        if (static_cast<uint64_t>(line_size) * height > held)
            return false;
    }
    else
    {
        // Deflate gives at most 1032 picture bytes a byte, LZW about 3,600 and PackBits 64, and a
        // 1-bit sample becomes 24 bits of picture; fax codes have no such figure (a blank row is one
        // bit however wide), nor has JPEG's arithmetic coding, and a blank A4 fax page at 600 dpi
        // is about 119,000.
        const uint64_t bytes_per_pixel = photometric == PHOTOMETRIC_RGB ? samples : 3;
        if (bytes_per_pixel * width * height / kMaxCodedExpansion > held)
            return false;
    }

    auto row_of = [&](unsigned char *pixels, uint32_t stride, uint32_t y) {
        return pixels + static_cast<uint64_t>(height - 1 - y) * stride;
    };

    if (photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4) && bits == 8)
    {
        if (samples == 4 && no_alpha)
        {
            if (!create(image, width, height, 3, kBitmapTypeBGR))
                return false;
            const uint32_t stride = image.scanline_bytes();
            unsigned char *pixels = image.pixels();
            std::vector<unsigned char> line(static_cast<size_t>(line_size));
            for (uint32_t y = 0; y < height; ++y)
            {
                if (TIFFReadScanline(tif, line.data(), y, 0) < 0)
                    return false;
                unsigned char *dst = row_of(pixels, stride, y);
                for (uint64_t x = 0; x < width; ++x, dst += 3)
                {
                    dst[0] = line[4 * x + 2];
                    dst[1] = line[4 * x + 1];
                    dst[2] = line[4 * x];
                }
            }
            return true;
        }
        if (!create(image, width, height, samples, rgb_order ? kBitmapTypeRGB : kBitmapTypeBGR))
            return false;
        const uint32_t stride = image.scanline_bytes();
        unsigned char *pixels = image.pixels();
        // Rows go straight into the image when libtiff's scanline fits the stride.
        std::vector<unsigned char> line;
        if (static_cast<uint64_t>(line_size) > stride)
            line.resize(static_cast<size_t>(line_size));
        for (uint32_t y = 0; y < height; ++y)
        {
            unsigned char *dst = row_of(pixels, stride, y);
            if (TIFFReadScanline(tif, line.empty() ? dst : line.data(), y, 0) < 0)
                return false;
            if (!line.empty())
                std::memcpy(dst, line.data(), static_cast<size_t>(needed));
        }
        if (!rgb_order)
            swap_first_third(image, samples);
        return true;
    }

    unsigned char tables[3][256] = {};
    const uint32_t levels = 1u << bits;
    if ((photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK) && samples == 1)
    {
        for (uint32_t i = 0; i < levels; ++i)
        {
            const uint32_t level = i * 255 / (levels - 1);
            tables[0][i] = tables[1][i] = tables[2][i] =
                static_cast<unsigned char>(photometric == PHOTOMETRIC_MINISWHITE ? 255 - level : level);
        }
    }
    else if (photometric == PHOTOMETRIC_PALETTE && samples == 1)
    {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue))
            return false;
        for (uint32_t i = 0; i < levels; ++i)
        {
            tables[0][i] = static_cast<unsigned char>(red[i] >> 8);
            tables[1][i] = static_cast<unsigned char>(green[i] >> 8);
            tables[2][i] = static_cast<unsigned char>(blue[i] >> 8);
        }
    }
    else
        return false;

    const bool grey_out = gray8 && photometric != PHOTOMETRIC_PALETTE;
    if (!create(image, width, height, grey_out ? 1 : 3, kBitmapTypeBGR))
        return false;
    const uint32_t stride = image.scanline_bytes();
    unsigned char *pixels = image.pixels();
    std::vector<unsigned char> line(static_cast<size_t>(line_size));
    for (uint32_t y = 0; y < height; ++y)
    {
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0)
            return false;
        unsigned char *dst = row_of(pixels, stride, y);
        for (uint64_t x = 0; x < width; ++x)
        {
            const unsigned s = sample_at(line.data(), bits, x);
            if (grey_out)
                dst[x] = tables[0][s];
            else
            {
                dst[3 * x] = tables[2][s];
                dst[3 * x + 1] = tables[1][s];
                dst[3 * x + 2] = tables[0][s];
            }
        }
    }
    return true;
}
} // namespace ORVA
