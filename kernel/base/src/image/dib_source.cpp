// The kernel's bitmap source in libjpeg's input-module form: the rows of a device-independent
// bitmap in memory as samples for libjpeg's colour quantizers, top row of the picture first.
#include "image_codec.h"
#include "jpeg_host.h"

#include <bit>
#include <cstring>
#include <new>

#include <jerror.h>

namespace ORVA
{
namespace
{
// The stored masks after the info header with compression 3, else the defaults; normalised to a
// shift, a shifted mask and a channel maximum.
void read_masks(j_compress_ptr cinfo, dib_source *s, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    // The masks in the caller's arguments are defaults; with compression 3 the three stored words
    // replace them, so they must lie directly behind a header of sizeof(BITMAPINFOHEADER) bytes.
    if (s->info->biCompression == 3)
    {
        const unsigned char *p = reinterpret_cast<const unsigned char *>(s->info) + sizeof(BITMAPINFOHEADER);
        red = read_u32(p);
        green = read_u32(p + 4);
        blue = read_u32(p + 8);
        // Alpha gets whatever bits the colours leave. Red 0xF800, green 0x07E0 and blue 0x001F
        // give 0xFFFF0000; a 16-bit pixel has no such bits, and get_16bit_row does not read
        // channel 3.
        alpha = ~(red | green | blue);
    }
    const uint32_t masks[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; ++i)
    {
        // countr_zero of 0 is 32, and shifting a 32-bit value that far is undefined, so an empty
        // mask gets shift 0. The mask 0x03E0 becomes shift 5, mask 0x1F and maximum 31.
        const uint32_t shift = masks[i] ? static_cast<uint32_t>(std::countr_zero(masks[i])) : 0;
        s->shifts[i] = shift;
        s->masks[i] = masks[i] >> shift;
        s->maxima[i] = s->masks[i];
    }
    // An empty colour mask would make field divide by zero, so it ends here; source_fatal has to
    // leave by exception for that to hold.
    if (!s->masks[0] || !s->masks[1] || !s->masks[2])
        source_fatal(cinfo, msg_dib_masks);
    // A missing alpha mask is allowed. With maximum 1 the division in field works and yields 0 for
    // that channel.
    if (s->maxima[3] == 0)
        s->maxima[3] = 1;
}

// Scales a channel of any width to 0..255, rounding down: a five-bit 16 gives 16 * 255 / 31 = 131,
// and 31 gives 255. The product is 64-bit because a wide mask times 255 would overflow 32 bits.
JSAMPLE field(const dib_source *s, uint32_t pixel, int channel)
{
    return static_cast<JSAMPLE>(uint64_t{(pixel >> s->shifts[channel]) & s->masks[channel]} * 255 /
                                s->maxima[channel]);
}

// source_row counts the rows still to be delivered. Bitmap rows are stored bottom first, so taking
// them from the end gives the picture's top first: height 3 yields stored rows 2, 1, 0, and a
// fourth call is fatal. Setting source_row back to the height restarts the picture, which
// bmp_io::quantize does between its two passes.
const unsigned char *next_row(j_compress_ptr cinfo, dib_source *s)
{
    if (s->source_row == 0)
        source_fatal(cinfo, msg_input_eof);
    --s->source_row;
    return s->bits + static_cast<uint64_t>(s->source_row) * s->row_stride;
}

JDIMENSION get_16bit_row(j_compress_ptr cinfo, jpeg_source_module *module)
{
    dib_source *s = static_cast<dib_source *>(module);
    const unsigned char *src = next_row(cinfo, s);
    JSAMPROW out = s->buffer[0];
    for (JDIMENSION x = 0; x < cinfo->image_width; ++x, out += 3)
    {
        const uint32_t pixel = read_u16(src + 2 * x);
        out[0] = field(s, pixel, 0);
        out[1] = field(s, pixel, 1);
        out[2] = field(s, pixel, 2);
    }
    return 1;
}

JDIMENSION get_24bit_row(j_compress_ptr cinfo, jpeg_source_module *module)
{
    dib_source *s = static_cast<dib_source *>(module);
    const unsigned char *src = next_row(cinfo, s);
    JSAMPROW out = s->buffer[0];
    for (JDIMENSION x = 0; x < cinfo->image_width; ++x, out += 3, src += 3)
    {
        // Pixels are stored blue, green, red; the samples leave in the red, green, blue order that
        // JCS_RGB announces.
        out[0] = src[2];
        out[1] = src[1];
        out[2] = src[0];
    }
    return 1;
}

// Writes four samples per pixel with alpha last, which is why dib_start_input reports 4 components
// and allocates width * 4 samples for this layout.
JDIMENSION get_32bit_row(j_compress_ptr cinfo, jpeg_source_module *module)
{
    dib_source *s = static_cast<dib_source *>(module);
    const unsigned char *src = next_row(cinfo, s);
    JSAMPROW out = s->buffer[0];
    for (JDIMENSION x = 0; x < cinfo->image_width; ++x, out += 4)
    {
        const uint32_t pixel = read_u32(src + 4 * x);
        for (int c = 0; c < 4; ++c)
            out[c] = field(s, pixel, c);
    }
    return 1;
}

JDIMENSION get_palette_row(j_compress_ptr cinfo, jpeg_source_module *module)
{
    dib_source *s = static_cast<dib_source *>(module);
    // Indices are passed on as stored: below 8 bits several pixels remain packed in a byte. The
    // copy includes the row padding, so the buffer must hold row_stride samples and not just the
    // width.
    std::memcpy(s->buffer[0], next_row(cinfo, s), s->row_stride);
    return 1;
}

// Checks the header against the bytes given, then picks the row reader and fills in the fields of
// cinfo that callers test. It must run before the first get_pixel_rows call, since that pointer,
// the buffer and source_row are set here.
void dib_start_input(j_compress_ptr cinfo, jpeg_source_module *module)
{
    dib_source *s = static_cast<dib_source *>(module);
    const j_common_ptr common = reinterpret_cast<j_common_ptr>(cinfo);
    const BITMAPINFOHEADER *info = s->info;
    const uint32_t bits = info->biBitCount;
    // The signed header fields are widened with their sign, so a negative height, which marks a
    // top-down bitmap, is refused below. For 24 bits and width 5 a row needs (120 + 7) / 8 = 15
    // bytes, and a stride of 16 passes.
    const int64_t width = info->biWidth, height = info->biHeight;
    // The rows must lie in the bytes given.
    if (width <= 0 || height <= 0 || s->row_stride < (bits * static_cast<uint64_t>(width) + 7) / 8 ||
        uint64_t{s->row_stride} * static_cast<uint64_t>(height) > s->bits_size)
        source_fatal(cinfo, msg_input_eof);

    JDIMENSION samples;
    switch (bits)
    {
    case 16:
        read_masks(cinfo, s, 0x7C00, 0x03E0, 0x001F, 0);
        s->get_pixel_rows = get_16bit_row;
        cinfo->input_components = 3;
        // This is the depth of the default masks; field still expands the samples to 0..255.
        // bmp_io::quantize accepts precision 8 alone and so turns this layout down.
        cinfo->data_precision = 5;
        samples = static_cast<JDIMENSION>(width) * 3;
        break;
    case 24:
        s->get_pixel_rows = get_24bit_row;
        cinfo->input_components = 3;
        cinfo->data_precision = 8;
        // The stride check above guarantees at least width * 3 samples here, which covers both
        // get_24bit_row and the caller's copy of a row.
        samples = s->row_stride;
        break;
    case 32:
        read_masks(cinfo, s, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        s->get_pixel_rows = get_32bit_row;
        cinfo->input_components = 4;
        cinfo->data_precision = 8;
        samples = static_cast<JDIMENSION>(width) * 4;
        break;
    case 1:
    case 2:
    case 4:
    case 8: {
        const uint32_t full = 1u << bits;
        // Bounding the count by the depth limits the palette read below: 4 bits allow at most 16
        // entries. A count of 0 means the full palette.
        if (info->biClrUsed > full)
            source_fatal(cinfo, msg_dib_colors);
        const int entries = static_cast<int>(info->biClrUsed ? info->biClrUsed : full);
        s->colormap = (*cinfo->mem->alloc_sarray)(common, JPOOL_IMAGE, static_cast<JDIMENSION>(entries), 3);
        s->colormap_entries = entries;
        const unsigned char *palette = reinterpret_cast<const unsigned char *>(info) + sizeof(BITMAPINFOHEADER);
        for (int i = 0; i < entries; ++i)
        {
            // Palette entries take four bytes, blue first; the colour map keeps red, green and
            // blue in rows 0, 1 and 2.
            s->colormap[0][i] = palette[4 * i + 2];
            s->colormap[1][i] = palette[4 * i + 1];
            s->colormap[2][i] = palette[4 * i];
        }
        s->get_pixel_rows = get_palette_row;
        cinfo->input_components = 1;
        cinfo->data_precision = static_cast<int>(bits);
        samples = s->row_stride;
        break;
    }
    default:
        source_fatal(cinfo, JERR_BAD_PRECISION);
    }
    cinfo->in_color_space = JCS_RGB;
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    s->buffer = (*cinfo->mem->alloc_sarray)(common, JPOOL_IMAGE, samples, 1);
    s->buffer_height = 1;
    s->source_row = static_cast<JDIMENSION>(height);
}
} // namespace

// Stores the pointers without looking behind them, so header and bits must outlive the source;
// checking is left to start_input. The object lives in the image pool of cinfo and goes with it,
// so callers must not delete it.
dib_source *jinit_read_dib(j_compress_ptr cinfo, const BITMAPINFOHEADER *info, const void *bits, uint64_t bits_size,
                           uint32_t row_stride)
{
    void *memory = (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, sizeof(dib_source));
    dib_source *s = new (memory) dib_source{};
    s->start_input = dib_start_input;
    s->finish_input = finish_nothing;
    s->info = info;
    s->bits = static_cast<const unsigned char *>(bits);
    s->bits_size = bits_size;
    s->row_stride = row_stride;
    return s;
}
} // namespace ORVA
