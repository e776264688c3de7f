// GIF images through the kernel's GIF reader, hosted by a libjpeg compression object and fed
// from the encoded bytes as a read-only C stream.
#include "image_codec.h"
#include "jpeg_host.h"

#include <orva/crt_stdio_stream.h>

#include <climits>

namespace ORVA
{
bool image_codec::decode_gif(image_buffer &image, const view &v, int flags)
{
    // The stream takes its length as an int, so larger input is refused before the cast.
    if (v.size > INT_MAX)
        return false;
    intl::crt_stdio_stream stream;
    std::FILE *file = stream.init(v.bytes, static_cast<int>(v.size));
    if (!file)
        return false;
    try
    {
        jpeg_host host;
        j_compress_ptr cinfo = &host.cinfo;
        gif_source *source = jinit_read_gif(cinfo);
        source->input_file = file;
        (*source->start_input)(cinfo, source);
        const int64_t width = cinfo->image_width, height = cinfo->image_height;
        // The size test comes before create, so a refused picture costs no pixel block.
        if ((flags & load_texture_size) &&
            !image_buffer::is_texture_size(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
            return false;

        const int transparent = source->transparent_index;
        // A fourth byte is made just for pictures that name a transparent index, unless the caller
        // asked for no alpha.
        const int bytes = transparent >= 0 && !(flags & load_no_alpha) ? 4 : 3;
        if (!create(image, width, height, bytes, kBitmapTypeBGR))
            return false;
        const uint32_t stride = image.scanline_bytes();
        unsigned char *pixels = image.pixels();
        // The reader zeroes all 256 map entries first, so an index beyond the file's palette gives
        // black and stays inside the table.
        const JSAMPARRAY map = source->colormap;
        for (int64_t y = 0; y < height; ++y)
        {
            (*source->get_pixel_rows)(cinfo, source);
            const JSAMPLE *indices = source->buffer[0];
            // The reader delivers the top row first while the bitmap stores it last: with height
            // 10, y = 0 goes to stored row 9.
            unsigned char *dst = pixels + static_cast<uint64_t>(height - 1 - y) * stride;
            for (int64_t x = 0; x < width; ++x, dst += bytes)
            {
                const int index = indices[x];
                dst[0] = map[2][index];
                dst[1] = map[1][index];
                dst[2] = map[0][index];
                if (bytes == 4)
                    dst[3] = index == transparent ? 0 : 255;
            }
        }
        (*source->finish_input)(cinfo, source);
        return true;
    }
    catch (const jpeg_error_mgr &)
    {
        // Fatal errors of the reader arrive here as the thrown error manager; host and stream are
        // released by their destructors.
        return false;
    }
}
} // namespace ORVA
