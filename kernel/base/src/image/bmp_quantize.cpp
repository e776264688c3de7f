// Reduction of a 24-bit bitmap to 256 colours with libjpeg's own one-pass and two-pass colour
// quantizers. They are modules of libjpeg's decompressor, so a decompression object hosts them
// with the fields its master control would have set; the bitmap's rows come from the kernel's
// bitmap source module, hosted by a compression object. Both objects share one error manager
// with the throwing exit.
#include "image_codec.h"
#include "jpeg_host.h"

#include <orva/bmp_io.h>

#include <cstring>

// libjpeg's internal declarations come without C linkage of their own.
extern "C" {
#include <jpegint.h>
}

namespace ORVA
{
namespace
{
struct quantizer_setting
{
    J_DITHER_MODE dither;
    bool two_pass;
};

constexpr quantizer_setting kSettings[] = {
    {JDITHER_NONE, false},    // one_pass
    {JDITHER_ORDERED, false}, // one_pass_ordered
    {JDITHER_FS, false},      // one_pass_diffused
    {JDITHER_NONE, true},     // two_pass
    {JDITHER_FS, true},       // two_pass_diffused
};

// The decompression object hosting the quantizer, on the error manager of the source's host.
struct quantizer_host
{
    jpeg_decompress_struct cinfo;

    explicit quantizer_host(jpeg_error_mgr &err)
    {
        cinfo.err = &err;
        jpeg_create_decompress(&cinfo);
    }
    ~quantizer_host() { jpeg_destroy_decompress(&cinfo); }
    quantizer_host(const quantizer_host &) = delete;
    quantizer_host &operator=(const quantizer_host &) = delete;
};

// The range-limit table as libjpeg's decompression master lays it out: MAXJSAMPLE + 1 zeros
// before the pointer, the identity, then saturated values. The dithering quantizers index it
// with sample + error, which lies from -(MAXJSAMPLE + 1) to about 2 x MAXJSAMPLE.
void prepare_range_limit_table(j_decompress_ptr cinfo)
{
    constexpr size_t kSpan = MAXJSAMPLE + 1;
    JSAMPLE *table = static_cast<JSAMPLE *>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, (5 * kSpan + CENTERJSAMPLE) * sizeof(JSAMPLE)));
    std::memset(table, 0, kSpan);
    table += kSpan;
    cinfo->sample_range_limit = table;
    for (size_t i = 0; i < kSpan; ++i)
        table[i] = static_cast<JSAMPLE>(i);
    std::memset(table + kSpan, MAXJSAMPLE, 3 * kSpan + CENTERJSAMPLE);
}
} // namespace

bool bmp_io::quantize(bmp_io &out, quantize_mode mode) const
{
    out.create_index(m_width, m_height, nullptr, 0);
    if (!m_bits || mode < one_pass || mode > two_pass_diffused)
        return false;
    const quantizer_setting setting = kSettings[mode];
    try
    {
        jpeg_host source_host;
        quantizer_host quantizer(source_host.err);
        j_compress_ptr src_info = &source_host.cinfo;
        j_decompress_ptr q = &quantizer.cinfo;

        q->quantize_colors = TRUE;
        q->desired_number_of_colors = 256;
        q->out_color_space = JCS_RGB;
        q->out_color_components = 3;
        q->output_components = 1;
        q->output_width = static_cast<JDIMENSION>(m_width);
        q->output_height = static_cast<JDIMENSION>(m_height);
        q->dither_mode = setting.dither;
        q->two_pass_quantize = setting.two_pass;
        // The two-pass quantizer keeps its colour map only when a later two-pass run is enabled.
        q->enable_2pass_quant = setting.two_pass;
        q->enable_1pass_quant = !setting.two_pass;

        dib_source *source =
            jinit_read_dib(src_info, m_bi, m_bits, static_cast<uint64_t>(m_size),
                           static_cast<uint32_t>(scanline_bytes()));
        (*source->start_input)(src_info, source);
        if (src_info->input_components != 3 || src_info->in_color_space != JCS_RGB ||
            src_info->data_precision != 8)
            return false;

        prepare_range_limit_table(q);
        if (setting.two_pass)
            jinit_2pass_quantizer(q);
        else
            jinit_1pass_quantizer(q);

        const size_t row_bytes = static_cast<size_t>(m_width) * 3;
        JSAMPARRAY input = (*q->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(q), JPOOL_IMAGE,
                                                   static_cast<JDIMENSION>(row_bytes), 1);
        auto next_row = [&] {
            (*source->get_pixel_rows)(src_info, source);
            std::memcpy(input[0], source->buffer[0], row_bytes);
        };

        if (setting.two_pass)
        {
            // The histogram pass reads every row once; the source then starts again from the top.
            (*q->cquantize->start_pass)(q, TRUE);
            for (int r = 0; r < m_height; ++r)
            {
                next_row();
                (*q->cquantize->color_quantize)(q, input, nullptr, 1);
            }
            (*q->cquantize->finish_pass)(q);
            source->source_row = static_cast<JDIMENSION>(m_height);
        }

        (*q->cquantize->start_pass)(q, FALSE);
        const uint64_t out_stride = static_cast<uint64_t>(out.scanline_bytes());
        for (int r = 0; r < m_height; ++r)
        {
            next_row();
            JSAMPROW target = out.m_bits + static_cast<uint64_t>(m_height - 1 - r) * out_stride;
            (*q->cquantize->color_quantize)(q, input, &target, 1);
        }
        (*q->cquantize->finish_pass)(q);

        const int colors = q->actual_number_of_colors < 256 ? q->actual_number_of_colors : 256;
        for (int i = 0; i < colors; ++i)
        {
            out.m_palette[i].rgbBlue = q->colormap[2][i];
            out.m_palette[i].rgbGreen = q->colormap[1][i];
            out.m_palette[i].rgbRed = q->colormap[0][i];
            out.m_palette[i].rgbReserved = 0;
        }
        return true;
    }
    catch (const jpeg_error_mgr &)
    {
        return false;
    }
}
} // namespace ORVA
