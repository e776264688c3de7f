// The kernel's own decoders of BMP files and Windows icons, and the conversions they share.
// Every size read from the data is checked in 64-bit arithmetic against the bytes present.
#include "image_codec.h"

#include "../xbuffer_limits.h"

#include <bit>
#include <cstdlib>

namespace ORVA
{
namespace
{
// Turns BMP and icon bytes into images by reducing the headers to one checked bmp_source, then
// choosing a converter by bit depth and compression. read_source must succeed before a row is read
// or a converter runs, because they index the data on the strength of its checks. decode_icon
// joins the same path: it picks one image, writes BMP headers for it ahead of a copy of the icon,
// and passes that block through read_source. Rows keep their stored order from source to output,
// so no converter flips the picture. For icons below 32 bits, alpha is filled in last, from the
// separate mask.
constexpr uint64_t kIconScratch = kBitmapHeaderBytes + 256 * sizeof(RGBQUAD);
constexpr int32_t kStandardIconWidth = 32;

// A BMP file image: headers at 0 and 14, palette at 54, pixel rows at the pixel offset.
struct bmp_source
{
    const unsigned char *bytes;
    uint64_t size;
    int64_t width;
    int64_t height;
    uint32_t bits;
    uint32_t compression;
    uint64_t offset;
    uint64_t stride;
    uint64_t palette_entries; // the first e entries, all inside the data

    // y counts rows as stored; with the positive heights that read_source demands, row 0 is the
    // bottom of the picture. Nothing is range-checked here, so callers keep y between 0 and height
    // - 1.
    const unsigned char *row(int64_t y) const { return bytes + offset + static_cast<uint64_t>(y) * stride; }
    const unsigned char *entry(uint32_t index) const
    {
        // An index past a short palette gives black instead of reading the bytes that follow it:
        // with 16 entries, pixel value 200 ends up here.
        static const unsigned char black[4] = {0, 0, 0, 0};
        return index < palette_entries ? bytes + kBitmapHeaderBytes + 4 * static_cast<uint64_t>(index)
                                       : black;
    }
    bool grey_palette() const
    {
        // The fourth byte of an entry is ignored. One coloured entry is enough for a refusal, even
        // if no pixel uses it.
        for (uint64_t i = 0; i < palette_entries; ++i)
        {
            const unsigned char *e = bytes + kBitmapHeaderBytes + 4 * i;
            if (e[0] != e[1] || e[1] != e[2])
                return false;
        }
        return true;
    }
};

// Reads and checks the headers; rows must lie in the data unless the rows are run-length coded.
bool read_source(const unsigned char *p, uint64_t n, bmp_source &s)
{
    if (n <= kBitmapHeaderBytes)
        return false;
    s.bytes = p;
    s.size = n;
    s.offset = read_u32(p + 10);
    s.width = static_cast<int32_t>(read_u32(p + 18));
    // Read as signed, so a top-down file, which stores a negative height, is refused below.
    s.height = static_cast<int32_t>(read_u32(p + 22));
    s.bits = read_u16(p + 28);
    s.compression = read_u32(p + 30);
    if (s.offset == 0 || read_u32(p + 14) != sizeof(BITMAPINFOHEADER) || read_u16(p + 26) != 1 || s.width <= 0 ||
        s.height <= 0)
        return false;
    s.stride = stride_of(s.bits, static_cast<uint64_t>(s.width));
    // Run-length rows have no fixed size in the data, so for them only the start is checked, by
    // the next test. At 32 bits a pixel even the largest width and height keep this sum below
    // 2^64.
    if ((s.compression == 0 || s.compression == 3) && s.stride * static_cast<uint64_t>(s.height) + s.offset > n)
        return false;
    if (s.offset > n)
        return false;
    s.palette_entries = 0;
    if (s.bits >= 1 && s.bits <= 8)
    {
        const uint64_t full = uint64_t{1} << s.bits;
        const uint32_t used = read_u32(p + 46);
        // A count of 0, or one not below the full table, means the full table: at 8 bits, 16 gives
        // 16 entries, while 0 and 300 both give 256.
        s.palette_entries = used > 0 && used < full ? used : full;
        if (kBitmapHeaderBytes + 4 * s.palette_entries > n)
            return false;
    }
    return true;
}

unsigned char *row_of(unsigned char *pixels, uint32_t stride, int64_t y)
{
    return pixels + static_cast<uint64_t>(y) * stride;
}

// Palette images to 1 (the red byte, for grey palettes), 3 or 4 bytes; a fourth byte is left
// for the alpha step.
bool expand_palette(image_buffer &out, const bmp_source &s, int bytes_per_pixel)
{
    if (!image_codec::create(out, s.width, s.height, bytes_per_pixel, kBitmapTypeBGR))
        return false;
    const uint32_t stride = out.scanline_bytes();
    unsigned char *pixels = out.pixels();
    const uint32_t per_byte = 8 / s.bits;
    const uint32_t mask = (1u << s.bits) - 1;
    for (int64_t y = s.height - 1; y >= 0; --y)
    {
        const unsigned char *src = s.row(y);
        unsigned char *dst = row_of(pixels, stride, y);
        for (int64_t x = 0; x < s.width; ++x, dst += bytes_per_pixel)
        {
            // The leftmost pixel sits in the highest bits. At 4 bits per_byte is 2, so x = 0
            // shifts by 4 and x = 1 by 0; at 1 bit x = 0 shifts by 7.
            const uint32_t shift = s.bits * (per_byte - 1 - static_cast<uint32_t>(x % per_byte));
            const unsigned char *e = s.entry((src[x / per_byte] >> shift) & mask);
            if (bytes_per_pixel == 1)
                dst[0] = e[2];
            else
            {
                dst[0] = e[0];
                dst[1] = e[1];
                dst[2] = e[2];
            }
        }
    }
    return true;
}

// One colour field of a pixel, scaled to 0..255. The mask 0x7C00 gives shift 10, mask 31 and
// maximum 31, so a field value of 16 becomes 16 * 255 / 31 = 131.
struct channel
{
    uint32_t shift;
    uint32_t mask;
    uint32_t maximum;

    // Members are initialised in declaration order; mask needs shift and maximum needs mask, so
    // the three must stay declared in this order. A zero mask takes shift 0 because countr_zero
    // would give 32, and shifting a 32-bit value by 32 is undefined.
    explicit channel(uint32_t m) noexcept
        : shift(m ? static_cast<uint32_t>(std::countr_zero(m)) : 0), mask(m >> shift), maximum(mask)
    {
    }
    unsigned char value(uint32_t pixel) const noexcept
    {
        // The 64-bit product keeps wide masks from overflowing. maximum must not be 0:
        // convert_fields ensures that for the colours through usable, the bit_fields constructor
        // for alpha.
        return static_cast<unsigned char>(uint64_t{(pixel >> shift) & mask} * 255 / maximum);
    }
};

struct bit_fields
{
    channel red, green, blue, alpha;

    bit_fields(uint32_t r, uint32_t g, uint32_t b, uint32_t a) noexcept : red(r), green(g), blue(b), alpha(a)
    {
        // Without alpha bits the mask stays 0, so value gives 0 / 1 = 0 instead of dividing by
        // zero.
        if (alpha.maximum == 0)
            alpha.maximum = 1;
    }
    bool usable() const noexcept { return red.mask && green.mask && blue.mask; }
};

// The red, green and blue masks stored after the info header, alpha the remaining bits.
bit_fields stored_fields(const bmp_source &s)
{
    // Reads as far as byte 65; decode_bmp makes sure that 66 bytes are present before calling.
    const uint32_t r = read_u32(s.bytes + 54), g = read_u32(s.bytes + 58), b = read_u32(s.bytes + 62);
    return bit_fields(r, g, b, ~(r | g | b));
}

// 16- and 32-bit pixels to blue, green, red (and alpha with 4 bytes).
bool convert_fields(image_buffer &out, const bmp_source &s, const bit_fields &f, int bytes_per_pixel)
{
    if (!f.usable() || !image_codec::create(out, s.width, s.height, bytes_per_pixel, kBitmapTypeBGR))
        return false;
    const uint32_t stride = out.scanline_bytes();
    unsigned char *pixels = out.pixels();
    for (int64_t y = s.height - 1; y >= 0; --y)
    {
        const unsigned char *src = s.row(y);
        unsigned char *dst = row_of(pixels, stride, y);
        for (int64_t x = 0; x < s.width; ++x, dst += bytes_per_pixel)
        {
            const uint32_t pixel = s.bits == 16 ? read_u16(src + 2 * x) : read_u32(src + 4 * x);
            dst[0] = f.blue.value(pixel);
            dst[1] = f.green.value(pixel);
            dst[2] = f.red.value(pixel);
            if (bytes_per_pixel == 4)
                dst[3] = f.alpha.value(pixel);
        }
    }
    return true;
}

// Takes over the block when the bytes are the first bytes of the view's own buffer, else copies
// the rows into a new image of the file's type.
bool adopt_or_copy(image_buffer &out, const image_buffer::encoded_view &v, const bmp_source &s)
{
    if (v.buffer && v.bytes == reinterpret_cast<const unsigned char *>(v.buffer.cdata()))
    {
        image_codec::adopt(out, v.buffer);
        return true;
    }
    // Reached when the bytes lie inside a larger buffer or belong to none, so there is no block to
    // take over.
    if (!image_codec::create(out, s.width, s.height, static_cast<int>(s.bits / 8), read_u16(s.bytes)))
        return false;
    // A single copy covers all rows, which relies on the new image having the same padded row
    // length as the file.
    std::memcpy(out.pixels(), s.bytes + s.offset, s.stride * static_cast<uint64_t>(s.height));
    return true;
}

// The published BMP run-length encodings of 8 and 4 bits into a 24-bit image.
bool decode_rle(image_buffer &out, const bmp_source &s)
{
    if (!image_codec::create(out, s.width, s.height, 3, kBitmapTypeBGR))
        return false;
    const uint32_t stride = out.scanline_bytes();
    unsigned char *pixels = out.pixels();
    // Pixels passed over by a delta, an early line end or an early end of the bitmap keep this
    // colour, palette entry 0.
    const unsigned char *fill = s.entry(0);
    for (int64_t y = 0; y < s.height; ++y)
    {
        unsigned char *dst = row_of(pixels, stride, y);
        for (int64_t x = 0; x < s.width; ++x, dst += 3)
            std::memcpy(dst, fill, 3);
    }

    const bool nibbles = s.bits == 4;
    // Counted in pixels, padding included: a 4-bit row of 5 pixels has a stride of 4 bytes and
    // therefore 8 positions.
    const uint64_t row_length = nibbles ? 2 * s.stride : s.stride;
    uint64_t x = 0, y = 0;
    // Places one pixel and steps on. Positions from the width up to row_length advance x without
    // being drawn; a pixel after the last row makes the whole decode fail.
    auto put = [&](uint32_t index) {
        if (y >= static_cast<uint64_t>(s.height))
            return false;
        if (x < static_cast<uint64_t>(s.width))
            std::memcpy(row_of(pixels, stride, static_cast<int64_t>(y)) + 3 * x, s.entry(index), 3);
        if (++x >= row_length)
        {
            x = 0;
            ++y;
        }
        return true;
    };

    const unsigned char *p = s.bytes + s.offset;
    const unsigned char *end = s.bytes + s.size;
    while (end - p >= 2)
    {
        const uint32_t count = p[0], value = p[1];
        p += 2;
        if (count > 0)
        {
            // A 4-bit run alternates the two halves of value, high half first: count 5 with value
            // 0x1F gives 1, 15, 1, 15, 1.
            for (uint32_t i = 0; i < count; ++i)
                if (!put(nibbles ? (i % 2 == 0 ? value >> 4 : value & 15) : value))
                    return false;
            continue;
        }
        switch (value)
        {
        case 0:
            x = 0;
            ++y;
            break;
        // Only this end marker brings success; data that runs out before it falls through to the
        // failure after the loop.
        case 1:
            return true;
        case 2:
            if (end - p < 2)
                return false;
            x += p[0];
            y += p[1];
            p += 2;
            // Whole rows contained in x move into y: with row_length 8, x = 10 becomes x = 2 one
            // row further on. y is not tested here, since put refuses the next pixel if it is too
            // large.
            y += x / row_length;
            x %= row_length;
            break;
        default: {
            // Literal pixels fill an even number of bytes: five 4-bit pixels need 3 bytes and
            // occupy 4. The length test includes the padding because p steps over it too.
            const uint64_t bytes = nibbles ? (value + 1) / 2 : value;
            const uint64_t padded = (bytes + 1) & ~uint64_t{1};
            if (static_cast<uint64_t>(end - p) < padded)
                return false;
            for (uint32_t i = 0; i < value; ++i)
            {
                const uint32_t index = nibbles ? (i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2] & 15) : p[i];
                if (!put(index))
                    return false;
            }
            p += padded;
        }
        }
    }
    return false;
}
} // namespace

bool image_codec::decode_bmp(image_buffer &image, const view &v, int flags)
{
    bmp_source s;
    if (!read_source(v.bytes, v.size, s))
        return false;
    // Tested before an image is created, so an unsuitable size costs no pixel memory.
    if ((flags & load_texture_size) &&
        !image_buffer::is_texture_size(static_cast<uint32_t>(s.width), static_cast<uint32_t>(s.height)))
        return false;
    const bool no_alpha = flags & load_no_alpha;
    if (s.compression == 3 && v.size < kBitmapHeaderBytes + 12)
        return false;
    if (s.compression == 0 && (s.bits == 1 || s.bits == 4 || s.bits == 8))
        return expand_palette(image, s, (flags & load_gray8) && s.grey_palette() ? 1 : 3);
    if ((s.bits == 4 && s.compression == 2) || (s.bits == 8 && s.compression == 1))
    {
        // Runs give at most 383 picture bytes a byte, but a delta or an early end leaves the rest
        // blank, so the runs bound the picture only as a blank fax page is bounded.
        const uint64_t picture = 3 * static_cast<uint64_t>(s.width) * static_cast<uint64_t>(s.height);
        // read_source has refused offsets beyond the size, so this subtraction cannot wrap.
        if (picture / kMaxCodedExpansion > s.size - s.offset)
            return false;
        return decode_rle(image, s);
    }
    if (s.bits == 16 && (s.compression == 0 || s.compression == 3))
    {
        // Without stored masks a 16-bit pixel holds three 5-bit fields, and its top bit is
        // ignored.
        const bit_fields f = s.compression == 0 ? bit_fields(0x7C00, 0x03E0, 0x001F, 0) : stored_fields(s);
        return convert_fields(image, s, f, 3);
    }
    if (s.bits == 24 && s.compression == 0)
        return adopt_or_copy(image, v, s);
    if (s.bits == 32 && (s.compression == 0 || s.compression == 3))
    {
        const bit_fields f =
            s.compression == 0 ? bit_fields(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000) : stored_fields(s);
        // convert_fields tests this as well, but the adopting path does not go through it, and a
        // zero blue mask has shift 0 and would pass the blue comparison below.
        if (!f.usable())
            return false;
        // Fields starting at bits 16, 8 and 0 already lie in memory as blue, green, red, so the
        // rows can be used as they are. Without alpha the fourth byte has to go, which needs the
        // conversion.
        if (!no_alpha && f.red.shift == 16 && f.green.shift == 8 && f.blue.shift == 0)
            return adopt_or_copy(image, v, s);
        return convert_fields(image, s, f, no_alpha ? 3 : 4);
    }
    return false;
}

// Checks all directory entries, picks the image nearest to the wanted size and decodes it through
// a BMP built in memory. The result keeps the chosen image's own size; nothing is scaled.
bool image_codec::decode_icon(image_buffer &image, const view &v, const size2i *size, int flags)
{
    const unsigned char *p = v.bytes;
    const uint64_t n = v.size;
    // 22 bytes are the 6-byte directory header and one 16-byte entry.
    if (n < 22)
        return false;
    const uint32_t count = read_u16(p + 4);
    if (count == 0 || n < 16 * uint64_t{count} + 6)
        return false;
    // One bad entry refuses the whole icon, even if another would be chosen; the selection and the
    // BMP built below then read headers without further tests. An entry stored as PNG fails too,
    // as it does not begin with the header size 40.
    for (uint32_t i = 0; i < count; ++i)
    {
        const unsigned char *entry = p + 6 + 16 * i;
        const uint64_t bytes = read_u32(entry + 8), offset = read_u32(entry + 12);
        if (offset >= n || bytes >= n || offset + bytes > n || bytes <= 40)
            return false;
        const unsigned char *h = p + offset;
        const int64_t width = static_cast<int32_t>(read_u32(h + 4));
        const int64_t height = static_cast<int32_t>(read_u32(h + 8));
        const uint32_t bits = read_u16(h + 14);
        if (read_u32(h) != 40 || width < 1 || height <= 0 || read_u16(h + 12) != 1)
            return false;
        const uint64_t palette = bits <= 8 ? uint64_t{1} << bits : 0;
        // The header's height counts the colour rows and the mask rows together, hence the
        // halving. For 32 x 32 at 4 bits the height is 64: 40 header, 64 palette, 512 colour and
        // 128 mask bytes make 744. A 32-bit image may come without a mask.
        const uint64_t mask_bytes = bits == 32 ? 0 : stride_of(1, width) * height / 2;
        const uint64_t xor_bytes = stride_of(bits, width) * height / 2;
        if (bytes < 4 * palette + xor_bytes + mask_bytes + 40)
            return false;
    }

    int32_t target_width = size ? size->width : 0, target_height = size ? size->height : 0;
    if (target_width <= 0)
        target_width = kStandardIconWidth;
    if (target_height <= 0)
        target_height = kStandardIconWidth;

    if (kIconScratch + n >= kMaxBufferSize)
        return false;
    xbuffer scratch(static_cast<size_t>(kIconScratch + n), 1);
    unsigned char *block = reinterpret_cast<unsigned char *>(scratch.data());
    // The icon is copied behind room for the BMP headers and 256 palette entries, so writing those
    // later cannot overwrite the icon data.
    std::memcpy(block + kIconScratch, p, n);
    const unsigned char *file = block + kIconScratch;

    auto header_of = [&](uint32_t i) { return file + read_u32(file + 6 + 16 * i + 12); };
    uint32_t chosen = 0;
    if (count > 1)
    {
        // The first pass finds the smallest distance, with heights compared in doubled form. For a
        // wanted 32 x 32, a 16 x 16 and a 48 x 48 image both score 16 + 32 = 48, and the earlier
        // one sets the distances.
        int64_t best_dw = 0, best_dh = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            const unsigned char *h = header_of(i);
            const int64_t dw = std::llabs(target_width - int64_t{static_cast<int32_t>(read_u32(h + 4))});
            const int64_t dh = std::llabs(2 * int64_t{target_height} - static_cast<int32_t>(read_u32(h + 8)));
            if (i == 0 || dw + dh < best_dw + best_dh)
            {
                best_dw = dw;
                best_dh = dh;
            }
        }
        uint32_t best_bits = 0;
        bool found = false;
        for (uint32_t i = 0; i < count; ++i)
        {
            const unsigned char *h = header_of(i);
            const int64_t dw = std::llabs(target_width - int64_t{static_cast<int32_t>(read_u32(h + 4))});
            const int64_t dh = std::llabs(2 * int64_t{target_height} - static_cast<int32_t>(read_u32(h + 8)));
            const uint32_t bits = read_u16(h + 14);
            // Among images with exactly those distances the greatest bit depth wins, and the
            // earlier entry on a tie. found lets the first match in whatever its depth.
            if (dw == best_dw && dh == best_dh && (!found || bits > best_bits))
            {
                chosen = i;
                best_bits = bits;
                found = true;
            }
        }
    }

    // A BMP in the scratch block's first bytes whose rows are the chosen image's XOR bitmap.
    const unsigned char *h = header_of(chosen);
    const uint32_t bits = read_u16(h + 14);
    const uint64_t palette = bits <= 8 ? uint64_t{1} << bits : 0;
    // Measured from the start of the block: for a 4-bit image at icon offset 22 this is 1078 + 22
    // + 40 + 64 = 1204.
    const uint64_t xor_offset = static_cast<uint64_t>(h - block) + 40 + 4 * palette;
    block[0] = 'B';
    block[1] = 'M';
    write_u32(block + 2, static_cast<uint32_t>(scratch.size()));
    std::memset(block + 6, 0, 4);
    write_u32(block + 10, static_cast<uint32_t>(xor_offset));
    std::memcpy(block + 14, h, 40);
    // Halved because a BMP's height covers the colour rows alone; otherwise read_source would
    // count the mask as picture rows.
    write_u32(block + 22, static_cast<uint32_t>(static_cast<int32_t>(read_u32(h + 8)) / 2));
    // A colour count of 0 makes read_source take the full palette, matching the size used for
    // xor_offset and the copy below.
    write_u32(block + 46, 0);
    std::memcpy(block + kBitmapHeaderBytes, h + 40, 4 * palette);

    view bmp;
    bmp.buffer = scratch;
    // Taken from the view's own buffer so that adopt_or_copy finds the two pointers equal and
    // takes the block over without copying rows.
    bmp.bytes = reinterpret_cast<const unsigned char *>(bmp.buffer.cdata());
    bmp.size = bmp.buffer.size();
    bmp_source s;
    if (!read_source(bmp.bytes, bmp.size, s) || (s.compression != 0 && s.compression != 3))
        return false;
    if ((flags & load_texture_size) &&
        !image_buffer::is_texture_size(static_cast<uint32_t>(s.width), static_cast<uint32_t>(s.height)))
        return false;

    const bool no_alpha = flags & load_no_alpha;
    const int out_bytes = no_alpha ? 3 : 4;
    switch (bits)
    {
    case 1:
    case 4:
    case 8:
        // Grey output also requires no_alpha, since one byte per pixel leaves no place for the
        // mask step's alpha.
        if (!expand_palette(image, s, no_alpha && (flags & load_gray8) && s.grey_palette() ? 1 : out_bytes))
            return false;
        break;
    case 16:
        if (!convert_fields(image, s, bit_fields(0x7C00, 0x03E0, 0x001F, 0), out_bytes))
            return false;
        break;
    case 24:
        if (no_alpha)
            return adopt_or_copy(image, bmp, s);
        if (!create(image, s.width, s.height, 4, kBitmapTypeBGR))
            return false;
        {
            const uint32_t stride = image.scanline_bytes();
            unsigned char *pixels = image.pixels();
            for (int64_t y = s.height - 1; y >= 0; --y)
            {
                const unsigned char *src = s.row(y);
                unsigned char *dst = row_of(pixels, stride, y);
                for (int64_t x = 0; x < s.width; ++x)
                    std::memcpy(dst + 4 * x, src + 3 * x, 3);
            }
        }
        break;
    case 32:
        // Alpha comes from the pixels' top byte, so the mask step is skipped; the entry check did
        // not require a mask at this depth.
        return convert_fields(image, s, bit_fields(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000), out_bytes);
    default:
        return false;
    }
    if (no_alpha)
        return true;

    // The AND mask follows the XOR bitmap: a set bit is a transparent pixel.
    const uint64_t mask_stride = stride_of(1, static_cast<uint64_t>(s.width));
    const unsigned char *mask = s.bytes + s.offset + s.stride * static_cast<uint64_t>(s.height);
    const uint32_t stride = image.scanline_bytes();
    unsigned char *pixels = image.pixels();
    for (int64_t y = s.height - 1; y >= 0; --y)
    {
        const unsigned char *bits_row = mask + static_cast<uint64_t>(y) * mask_stride;
        unsigned char *dst = row_of(pixels, stride, y);
        // The highest bit belongs to the leftmost pixel: a mask byte of 0x80 gives the first pixel
        // alpha 0 and the next seven 255.
        for (int64_t x = 0; x < s.width; ++x)
            dst[4 * x + 3] = (bits_row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    }
    return true;
}
} // namespace ORVA
