// JPEG images through libjpeg: the floating-point inverse DCT, 8-bit samples, grey, RGB or CMYK.
#include "image_codec.h"
#include "jpeg_host.h"

#include <memory>
#include <vector>

namespace ORVA
{
namespace
{
// Ties creation to destruction, so early returns and thrown errors in decode_jpeg both free
// libjpeg's memory. cinfo.err points at the member err, so the object has to stay where it was
// built.
struct decompressor
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;

    decompressor()
    {
        cinfo.err = kernel_jpeg_error(err);
        jpeg_create_decompress(&cinfo);
    }
    ~decompressor() { jpeg_destroy_decompress(&cinfo); }
};

} // namespace

bool image_codec::decode_jpeg(image_buffer &image, const view &v, int flags)
{
    // jpeg_mem_src takes an unsigned long, which has 32 bits on Windows; a longer size would be
    // cut short.
    if (v.size > 0xFFFFFFFFu)
        return false;
    try
    {
        auto d = std::make_unique<decompressor>();
        jpeg_decompress_struct &cinfo = d->cinfo;
        cinfo.dct_method = JDCT_FLOAT;
        jpeg_mem_src(&cinfo, v.bytes, static_cast<unsigned long>(v.size));
        if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
            return false;
        // jpeg_read_header resets the decompression parameters to their defaults, so the choice
        // has to be made again before jpeg_start_decompress.
        cinfo.dct_method = JDCT_FLOAT;
        jpeg_start_decompress(&cinfo);

        const J_COLOR_SPACE space = cinfo.out_color_space;
        const int components = cinfo.output_components;
        if (cinfo.data_precision != 8 || !((space == JCS_GRAYSCALE && components == 1) ||
                                           (space == JCS_RGB && components == 3) ||
                                           (space == JCS_CMYK && components == 4)))
            return false;
        const int64_t width = cinfo.output_width, height = cinfo.output_height;
        if ((flags & load_texture_size) &&
            !image_buffer::is_texture_size(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
            return false;

        const bool rgb_order = flags & load_rgb_order;
        const bool grey = space == JCS_GRAYSCALE;
        // Grey fills three equal bytes unless load_gray8 asks for one; RGB keeps 3 and CMYK keeps
        // 4.
        const int bytes = grey ? ((flags & load_gray8) ? 1 : 3) : components;
        if (!create(image, width, height, bytes, rgb_order && !grey ? kBitmapTypeRGB : kBitmapTypeBGR))
            return false;
        const uint32_t stride = image.scanline_bytes();
        unsigned char *pixels = image.pixels();
        auto row_of = [&](JDIMENSION line) { return pixels + static_cast<uint64_t>(height - 1 - line) * stride; };

        if (grey && bytes == 3)
        {
            std::vector<JSAMPLE> line((static_cast<size_t>(width) + 3) & ~size_t{3});
            while (cinfo.output_scanline < cinfo.output_height)
            {
                unsigned char *dst = row_of(cinfo.output_scanline);
                JSAMPROW row = line.data();
                jpeg_read_scanlines(&cinfo, &row, 1);
                for (int64_t x = 0; x < width; ++x, dst += 3)
                    dst[0] = dst[1] = dst[2] = line[static_cast<size_t>(x)];
            }
        }
        else
        {
            // Samples already have the image's pixel size, so libjpeg writes straight into the
            // rows.
            while (cinfo.output_scanline < cinfo.output_height)
            {
                JSAMPROW row = row_of(cinfo.output_scanline);
                jpeg_read_scanlines(&cinfo, &row, 1);
            }
            // libjpeg delivers red first. CMYK pixels pass through here too, trading their first
            // and third bytes.
            if (!grey && !rgb_order)
                swap_first_third(image, bytes);
        }
        // Raises an error unless every scanline has been read, so it must follow the loops.
        jpeg_finish_decompress(&cinfo);
        return true;
    }
    catch (const jpeg_error_mgr &)
    {
        return false;
    }
}
} // namespace ORVA
