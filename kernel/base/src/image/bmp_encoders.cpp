// Bitmaps written as JPEG (colour or CMYK) through libjpeg and as PNG through libpng, top row of
// the picture first. Both libraries report errors by the throwing exits the decoders use.
#include "image_codec.h"
#include "jpeg_host.h"
#include "png_ptr.h"

#include <orva/bmp_io.h>

#include <memory>
#include <vector>

namespace ORVA
{

// Both writers accept a bitmap of one fixed depth, set up a library compressor on a stdio stream
// and feed it single rows, starting from the last stored one because the bitmap is kept bottom-up.
// Library errors arrive as exceptions and become a false result, as does a failed close of the
// file.
bool bmp_io::save_jpeg(const wchar_t *path, int quality, bool cmyk) const
{
    if (!m_bi || m_bi->biBitCount != (cmyk ? 32 : 24))
        return false;
    // The file outlives the compression object, which writes into its stream until destroyed.
    stdio_file file;
    try
    {
        auto c = std::make_unique<jpeg_host>();
        jpeg_compress_struct &cinfo = c->cinfo;
        if (!file.open(path, L"wb"))
            return false;
        jpeg_stdio_dest(&cinfo, file);
        cinfo.image_width = static_cast<JDIMENSION>(m_width);
        cinfo.image_height = static_cast<JDIMENSION>(m_height);
        cinfo.input_components = cmyk ? 4 : 3;
        cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
        // libjpeg derives its defaults from in_color_space, so the colour space must be set before
        // this call, and the quality after it.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);

        const size_t width = static_cast<size_t>(m_width);
        // RGB lines are rounded up to 4 bytes: a width of 5 gives 16 instead of 15.
        std::vector<JSAMPLE> line(cmyk ? width * 4 : (width * 3 + 3) & ~size_t{3});
        const uint64_t stride = cmyk ? uint64_t{width} * 4 : static_cast<uint64_t>(scanline_bytes());
        for (int s = 0; s < m_height; ++s)
        {
            const unsigned char *src = m_bits + static_cast<uint64_t>(m_height - 1 - s) * stride;
            JSAMPLE *dst = line.data();
            if (cmyk)
            {
                for (size_t x = 0; x < width; ++x, src += 4, dst += 4)
                {
                    // The bitmap stores the first and third channels in the opposite order to the
                    // one libjpeg expects; the fourth stays in place.
                    dst[0] = src[2];
                    dst[1] = src[1];
                    dst[2] = src[0];
                    dst[3] = src[3];
                }
            }
            else
            {
                for (size_t x = 0; x < width; ++x, src += 3, dst += 3)
                {
                    dst[0] = src[2];
                    dst[1] = src[1];
                    dst[2] = src[0];
                }
            }
            JSAMPROW row = line.data();
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        // Must follow the last scanline: libjpeg reports an error if fewer than image_height lines
        // were written.
        jpeg_finish_compress(&cinfo);
    }
    catch (const jpeg_error_mgr &)
    {
        return false;
    }
    // A failed close can be the first report of a failed write.
    return file.close();
}

bool bmp_io::save_png(const wchar_t *path) const
{
    if (!m_bi || m_bi->biBitCount != 24)
        return false;
    stdio_file file;
    try
    {
        // Created before the file is opened, so a failure here leaves an existing file untouched.
        // Being declared inside the try block, it is destroyed while the stream still exists.
        png_write_ptr ptr;
        if (!ptr.png || !ptr.info)
            return false;
        if (!file.open(path, L"wb"))
            return false;
        png_init_io(ptr.png, file);
        png_set_IHDR(ptr.png, ptr.info, static_cast<png_uint_32>(m_width), static_cast<png_uint_32>(m_height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(ptr.png, ptr.info);
        // Lets libpng swap blue and red itself, so rows go in straight from the bitmap without a
        // line buffer.
        png_set_bgr(ptr.png);
        const uint64_t stride = static_cast<uint64_t>(scanline_bytes());
        for (int y = 0; y < m_height; ++y)
            png_write_row(ptr.png, m_bits + static_cast<uint64_t>(m_height - 1 - y) * stride);
        png_write_end(ptr.png, ptr.info);
    }
    catch (const png_error &)
    {
        return false;
    }
    return file.close();
}
} // namespace ORVA
