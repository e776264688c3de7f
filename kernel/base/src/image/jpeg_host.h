// libjpeg as the host of the kernel's own input modules and as the JPEG decoder: the throwing
// fatal-error exit, the input-module form, and the GIF reader and bitmap source modules.
#pragma once

#include <orva/image_buffer.h>

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace ORVA
{
// The standard error manager whose fatal-error exit throws a copy of it (message code and
// parameters); the exception passes through libjpeg's frames to the caller.
jpeg_error_mgr *kernel_jpeg_error(jpeg_error_mgr &err);

// The message codes the input modules give their host. 44 is libjpeg's code of the stream
// ending early; the others are the modules' own and have no registered texts.
enum jpeg_source_message : int
{
    msg_input_eof = 44,
    msg_dib_colors = 1001,
    msg_dib_masks = 1013,
    msg_gif_codesize = 1015,
    msg_gif_empty = 1016,
    msg_gif_no_image = 1017,
    msg_gif_not = 1018,
    msg_gif_image = 1019,
    msg_gif_version = 1020,
    msg_gif_extension = 1021,
    msg_gif_aspect = 1022,
    msg_gif_bad_code = 1023,
    msg_gif_garbage = 1024,
    msg_gif_early_end = 1025,
    msg_gif_no_blocks = 1026,
};

// Reports a fatal condition of an input module through the host's error exit; never returns.
[[noreturn]] void source_fatal(j_compress_ptr cinfo, int code);

// A compression object with the throwing error manager: the host of the kernel's input modules
// and the JPEG writer.
struct jpeg_host
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;

    jpeg_host();
    ~jpeg_host();
    jpeg_host(const jpeg_host &) = delete;
    jpeg_host &operator=(const jpeg_host &) = delete;
};

// libjpeg's input-module form.
struct jpeg_source_module
{
    void (*start_input)(j_compress_ptr cinfo, jpeg_source_module *module);
    JDIMENSION (*get_pixel_rows)(j_compress_ptr cinfo, jpeg_source_module *module);
    void (*finish_input)(j_compress_ptr cinfo, jpeg_source_module *module);
    std::FILE *input_file;
    JSAMPARRAY buffer;
    JDIMENSION buffer_height;
};

// The finish_input of a source that holds nothing past its last row.
inline void finish_nothing(j_compress_ptr, jpeg_source_module *) {}

// Reads the first image of a GIF stream as rows of colour indices, top row first.
struct gif_source : jpeg_source_module
{
    JSAMPARRAY colormap; // red, green and blue rows of 256 entries
    int transparent_index; // -1 when none
    j_compress_ptr cinfo;
    unsigned char code_buf[260];
    int last_byte;
    int last_bit;
    int cur_bit;
    bool out_of_blocks;
    int input_code_size;
    int clear_code;
    int end_code;
    int code_size;
    int limit_code;
    int max_code;
    bool first_time;
    int oldcode;
    int firstcode;
    uint16_t *symbol_head;
    uint8_t *symbol_tail;
    uint8_t *symbol_stack;
    uint8_t *sp;
    bool is_interlaced;
    JSAMPARRAY interlaced_image;
    JDIMENSION cur_row_number;
    JDIMENSION pass2_offset;
    JDIMENSION pass3_offset;
    JDIMENSION pass4_offset;
    // The codes ran out with the data: every further index is 0.
    bool data_ended;
};

// A GIF reader in the host's image pool; the caller sets input_file.
gif_source *jinit_read_gif(j_compress_ptr cinfo);

// Reads the rows of a bitmap in memory as samples, top row of the picture first.
struct dib_source : jpeg_source_module
{
    JSAMPARRAY colormap; // red, green and blue rows of n entries
    int colormap_entries;
    JDIMENSION source_row;
    uint32_t row_stride;
    uint32_t masks[4];
    uint32_t shifts[4];
    uint32_t maxima[4];
    const BITMAPINFOHEADER *info;
    const unsigned char *bits;
    uint64_t bits_size;
};

// A bitmap source in the host's image pool over the info header (followed by its masks or
// palette), the pixel rows, their byte count and their stride.
dib_source *jinit_read_dib(j_compress_ptr cinfo, const BITMAPINFOHEADER *info, const void *bits, uint64_t bits_size,
                           uint32_t row_stride);
} // namespace ORVA
