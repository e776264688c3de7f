// The decoders behind image_buffer::decode and the helpers they share.
#pragma once

#include <orva/image_buffer.h>

#include <cstdint>
#include <cstring>

namespace ORVA
{
struct image_codec
{
    using view = image_buffer::encoded_view;

    static bool decode_bmp(image_buffer &image, const view &v, int flags);
    static bool decode_icon(image_buffer &image, const view &v, const size2i *size, int flags);
    static bool decode_jpeg(image_buffer &image, const view &v, int flags);
    static bool decode_png(image_buffer &image, const view &v, int flags);
    static bool decode_gif(image_buffer &image, const view &v, int flags);
    static bool decode_tiff(image_buffer &image, const view &v, int flags);

    // create with the type field set; false when the image cannot be made.
    static bool create(image_buffer &image, int64_t width, int64_t height, int bytes_per_pixel, uint16_t type);
    // The image takes over the buffer's block.
    static void adopt(image_buffer &image, const xbuffer &buffer) { image.m_data = buffer; }
    // Exchanges the first and third byte of every pixel.
    static void swap_first_third(image_buffer &image, int bytes_per_pixel);
};

// The file header and the information header of a bitmap, where its palette starts.
inline constexpr uint32_t kBitmapHeaderBytes = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);

// A picture is made before its coded rows are read, so a coded picture is refused when it would
// need more than so many picture bytes a byte of its coded data: beyond any real picture but a
// blank page, and a file of a few kilobytes cannot ask for gigabytes.
inline constexpr uint64_t kMaxCodedExpansion = uint64_t{1} << 17;

// Little-endian fields at any alignment.
inline uint16_t read_u16(const unsigned char *p) noexcept
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t read_u32(const unsigned char *p) noexcept
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void write_u32(unsigned char *p, uint32_t v) noexcept
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The row stride of a bitmap in 64-bit arithmetic, for sizes read from files.
inline uint64_t stride_of(uint64_t bits, uint64_t width) noexcept
{
    return ((bits * width + 7) / 8 + 3) & ~uint64_t{3};
}

// header + stride x rows, saturating at UINT64_MAX instead of wrapping.
inline uint64_t block_length(uint64_t header, uint64_t stride, uint64_t rows) noexcept
{
    if (stride != 0 && rows > (UINT64_MAX - header) / stride)
        return UINT64_MAX;
    return header + stride * rows;
}
} // namespace ORVA
