// PNG images through libpng, read from memory; interlaced images are refused.
#include "image_codec.h"
#include "png_ptr.h"

#include <cstring>
#include <vector>

namespace ORVA
{
namespace
{
// libpng requires that its error handler not return; the exception unwinds through its frames to
// whoever catches it, without the message.
[[noreturn]] void throw_png_error(png_structp, png_const_charp)
{
    throw png_error{};
}

void ignore_warning(png_structp, png_const_charp) {}

// The unread part of the encoded bytes: bytes moves forward by as much as left shrinks, so their
// sum stays at the end of the view.
struct read_cursor
{
    const unsigned char *bytes;
    uint64_t left;
};

void read_from_view(png_structp png, png_bytep out, size_t count)
{
    read_cursor *cursor = static_cast<read_cursor *>(png_get_io_ptr(png));
    // Checked before the copy, so a stream that ends early fails instead of reading past the view.
    // The :: picks libpng's function, since the plain name here is the exception type.
    if (count > cursor->left)
        ::png_error(png, "Read Error");
    std::memcpy(out, cursor->bytes, count);
    cursor->bytes += count;
    cursor->left -= count;
}
} // namespace

png_base_ptr::~png_base_ptr()
{
    if (!png)
        return;
    // Each kind of structure has its own destroy function, and info may still be null if only its
    // creation failed.
    if (m_read)
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    else
        png_destroy_write_struct(&png, info ? &info : nullptr);
}

png_read_ptr::png_read_ptr() : png_base_ptr(true)
{
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, throw_png_error, ignore_warning);
    if (png)
        info = png_create_info_struct(png);
}

png_write_ptr::png_write_ptr() : png_base_ptr(false)
{
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, throw_png_error, ignore_warning);
    if (png)
        info = png_create_info_struct(png);
}

bool image_codec::decode_png(image_buffer &image, const view &v, int flags)
{
    try
    {
        png_read_ptr ptr;
        if (!ptr.png || !ptr.info)
            return false;
        png_structp png = ptr.png;
        png_infop info = ptr.info;
        read_cursor cursor{v.bytes, v.size};
        // libpng keeps the address of cursor, so it has to live until the last row is read.
        png_set_read_fn(png, &cursor, read_from_view);
        png_read_info(png, info);

        png_uint_32 width = 0, height = 0;
        int depth = 0, color_type = 0, interlace = 0;
        png_get_IHDR(png, info, &width, &height, &depth, &color_type, &interlace, nullptr, nullptr);
        // Depths 1, 2 and 4 are unpacked to one byte a pixel, so the loops below can index samples
        // directly.
        if (depth < 8)
            png_set_packing(png);
        if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
            return false;
        if (interlace != PNG_INTERLACE_NONE)
            return false;
        if ((flags & load_texture_size) && !image_buffer::is_texture_size(width, height))
            return false;
        // Cuts 16-bit samples to 8, so that every channel counts as one byte in the sizes below.
        png_set_strip_16(png);

        const bool gray8 = flags & load_gray8, no_alpha = flags & load_no_alpha, rgb_order = flags & load_rgb_order;
        int bytes = 0;
        // Set when grey is copied into three bytes; libpng then delivers two bytes a pixel fewer
        // than the image holds.
        bool expand = false;
        switch (color_type)
        {
        case PNG_COLOR_TYPE_GRAY:
            bytes = gray8 ? 1 : 3;
            expand = !gray8;
            break;
        case PNG_COLOR_TYPE_RGB:
            bytes = 3;
            break;
        case PNG_COLOR_TYPE_PALETTE:
            bytes = flags & load_palette_indices ? 1 : 3;
            break;
        // Four outcomes: grey and alpha become 4 bytes, or 3 with load_no_alpha; load_gray8 keeps
        // them at 2, and both flags together leave 1.
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            bytes = 2;
            if (no_alpha)
            {
                png_set_strip_alpha(png);
                bytes = 1;
            }
            if (!gray8)
            {
                expand = true;
                bytes += 2;
            }
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            bytes = 4;
            if (no_alpha)
            {
                png_set_strip_alpha(png);
                bytes = 3;
            }
            break;
        default:
            return false;
        }
        // Has to follow the png_set calls: only then does png_get_rowbytes count the transformed
        // rows.
        png_read_update_info(png, info);

        // Palette and grey images stay BGR whatever the flag: palette colours are written blue
        // first below, and expanded grey has three equal bytes.
        const bool colour = color_type == PNG_COLOR_TYPE_RGB || color_type == PNG_COLOR_TYPE_RGB_ALPHA;
        const uint16_t type = colour && rgb_order ? kBitmapTypeRGB : kBitmapTypeBGR;
        // The rows libpng delivers must be the ones planned for.
        const size_t delivered = expand ? size_t{width} * static_cast<size_t>(bytes - 2)
                                 : color_type == PNG_COLOR_TYPE_PALETTE ? size_t{width}
                                                                        : size_t{width} * static_cast<size_t>(bytes);
        // A width of 10 with grey and alpha expanded to 4 bytes expects 10 * 2 = 20; longer rows
        // would make png_read_row overrun line or the image's rows.
        if (png_get_rowbytes(png, info) != delivered)
            return false;
        if (!create(image, width, height, bytes, type))
            return false;
        const uint32_t stride = image.scanline_bytes();
        unsigned char *pixels = image.pixels();
        auto row_of = [&](png_uint_32 y) { return pixels + static_cast<uint64_t>(height - 1 - y) * stride; };

        if (expand)
        {
            std::vector<png_byte> line(delivered);
            for (png_uint_32 y = 0; y < height; ++y)
            {
                png_read_row(png, line.data(), nullptr);
                unsigned char *dst = row_of(y);
                const png_byte *src = line.data();
                for (png_uint_32 x = 0; x < width; ++x, dst += bytes)
                {
                    // With alpha the source advances two bytes a pixel: grey 90, alpha 200 becomes
                    // 90, 90, 90, 200.
                    dst[0] = dst[1] = dst[2] = *src++;
                    if (bytes == 4)
                        dst[3] = *src++;
                }
            }
        }
        else if (color_type == PNG_COLOR_TYPE_PALETTE && bytes == 1)
        {
            png_colorp palette = nullptr;
            int entries = 0;
            if (!png_get_PLTE(png, info, &palette, &entries))
                return false;
            // The colour table follows the two headers; its 256 entries were the grey ramp.
            unsigned char *table = reinterpret_cast<unsigned char *>(image.bf()) + sizeof(BITMAPFILEHEADER) +
                                   sizeof(BITMAPINFOHEADER);
            // Fills all 256 entries, so an index past the PNG's palette shows black rather than
            // the old grey.
            for (int i = 0; i < 256; ++i, table += 4)
            {
                table[0] = i < entries ? palette[i].blue : 0;
                table[1] = i < entries ? palette[i].green : 0;
                table[2] = i < entries ? palette[i].red : 0;
                table[3] = 0;
            }
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, row_of(y), nullptr);
        }
        else if (color_type == PNG_COLOR_TYPE_PALETTE)
        {
            png_colorp palette = nullptr;
            int entries = 0;
            if (!png_get_PLTE(png, info, &palette, &entries))
                return false;
            std::vector<png_byte> line(delivered);
            for (png_uint_32 y = 0; y < height; ++y)
            {
                png_read_row(png, line.data(), nullptr);
                unsigned char *dst = row_of(y);
                for (png_uint_32 x = 0; x < width; ++x, dst += 3)
                {
                    const int index = line[x];
                    // A pixel may name an entry the palette lacks: with 16 entries, index 200
                    // gives black and palette is not read past its end.
                    if (index < entries)
                    {
                        dst[0] = palette[index].blue;
                        dst[1] = palette[index].green;
                        dst[2] = palette[index].red;
                    }
                    else
                        dst[0] = dst[1] = dst[2] = 0;
                }
            }
        }
        else
        {
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, row_of(y), nullptr);
            // Grey with alpha at 2 bytes, or grey at 1, has no colour order to change.
            if ((bytes == 3 || bytes == 4) && !rgb_order)
                swap_first_third(image, bytes);
        }
        return true;
    }
    catch (const png_error &)
    {
        return false;
    }
}
} // namespace ORVA
