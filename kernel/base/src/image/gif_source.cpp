// The kernel's GIF reader in libjpeg's input-module form: the first image of a GIF stream as rows
// of colour indices, with its colour map and transparent index. Block lengths are at most 255 and
// are read into fixed buffers; the code table stops at 4096 entries, each referring to an
// earlier one, so the symbol stack of 4096 bytes never overflows.
#include "image_codec.h"
#include "jpeg_host.h"

#include <cstring>
#include <new>

#include <jerror.h>

namespace ORVA
{
namespace
{
constexpr int kMaxLzwBits = 12;
constexpr int kLzwTableSize = 1 << kMaxLzwBits;

// Level -1 is libjpeg's level for warnings about corrupt data; the callers carry on afterwards
// with a substitute value.
void warn(j_compress_ptr cinfo, int code)
{
    cinfo->err->msg_code = code;
    (*cinfo->err->emit_message)(reinterpret_cast<j_common_ptr>(cinfo), -1);
}

void trace(j_compress_ptr cinfo, int code, int a = 0, int b = 0, int c = 0)
{
    cinfo->err->msg_code = code;
    cinfo->err->msg_parm.i[0] = a;
    cinfo->err->msg_parm.i[1] = b;
    cinfo->err->msg_parm.i[2] = c;
    (*cinfo->err->emit_message)(reinterpret_cast<j_common_ptr>(cinfo), 1);
}

// The end of the stream is fatal here, so callers get a value from 0 to 255 and need no test for
// EOF.
int read_byte(gif_source *s)
{
    const int c = std::getc(s->input_file);
    if (c == EOF)
        source_fatal(s->cinfo, msg_input_eof);
    return c;
}

void read_exact(gif_source *s, unsigned char *buf, size_t count)
{
    if (std::fread(buf, 1, count, s->input_file) != count)
        source_fatal(s->cinfo, msg_input_eof);
}

// One data sub-block into buf; its length (0 for the terminator).
int read_data_block(gif_source *s, unsigned char *buf)
{
    const int count = read_byte(s);
    if (count > 0)
        read_exact(s, buf, static_cast<size_t>(count));
    return count;
}

// Reads up to and including the zero-length terminator, leaving the stream at the byte after it.
void skip_data_blocks(gif_source *s)
{
    unsigned char buf[256];
    while (read_data_block(s, buf) > 0)
    {
    }
}

void read_colormap(gif_source *s, int entries)
{
    for (int i = 0; i < entries; ++i)
    {
        unsigned char rgb[3];
        read_exact(s, rgb, 3);
        s->colormap[0][i] = rgb[0];
        s->colormap[1][i] = rgb[1];
        s->colormap[2][i] = rgb[2];
    }
}

void reset_decoder(gif_source *s)
{
    // These values make the buffer look empty with two carried bytes. The first get_code call then
    // refills at once and starts at bit 0 - 0 + 16 = 16, just behind them.
    s->last_byte = 2;
    s->last_bit = 0;
    s->cur_bit = 0;
    s->out_of_blocks = false;
    // With input_code_size 2 the plain symbols are 0..3, clear is 4, end is 5, the first free code
    // is 6, and codes start 3 bits wide with limit 8.
    s->clear_code = 1 << s->input_code_size;
    s->end_code = s->clear_code + 1;
    s->code_size = s->input_code_size + 1;
    s->limit_code = 2 * s->clear_code;
    s->max_code = s->clear_code + 2;
    s->first_time = true;
    s->sp = s->symbol_stack;
}

// The next variable-length code, least significant bit first across sub-blocks.
int get_code(gif_source *s)
{
    // This is a loop because a sub-block can be as short as one byte, too little to complete a
    // 12-bit code.
    while (s->cur_bit + s->code_size > s->last_bit)
    {
        if (s->out_of_blocks)
        {
            s->data_ended = true;
            warn(s->cinfo, msg_gif_no_blocks);
            return s->end_code;
        }
        // Fewer than 12 bits are unread at this point, so keeping the last two bytes is enough to
        // join a code that straddles two sub-blocks.
        s->code_buf[0] = s->code_buf[s->last_byte - 2];
        s->code_buf[1] = s->code_buf[s->last_byte - 1];
        const int count = read_data_block(s, s->code_buf + 2);
        if (count == 0)
        {
            s->out_of_blocks = true;
            s->data_ended = true;
            warn(s->cinfo, msg_gif_no_blocks);
            return s->end_code;
        }
        // Moves the old end of data to bit 16, where the new block starts. With last_bit 2056 and
        // cur_bit 2050, six bits are unread and cur_bit becomes 10.
        s->cur_bit = s->cur_bit - s->last_bit + 16;
        s->last_byte = 2 + count;
        s->last_bit = 8 * s->last_byte;
    }
    const unsigned char *p = s->code_buf + s->cur_bit / 8;
    // A 12-bit code starting at bit 7 of a byte ends within 19 bits, so three bytes suffice. The
    // last ones may lie behind the loaded data, where the mask drops their bits; after a 255-byte
    // block this reaches index 258, which code_buf must cover.
    const uint32_t accum = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    const int code = static_cast<int>((accum >> (s->cur_bit & 7)) & ((1u << s->code_size) - 1));
    s->cur_bit += s->code_size;
    return code;
}

// The next pixel's colour index.
int lzw_read_byte(gif_source *s)
{
    int code;
    // The first call acts as if a clear code had been read, so the tables are set up whether or
    // not the data begins with one.
    if (s->first_time)
    {
        s->first_time = false;
        code = s->clear_code;
    }
    else
    {
        // An expanded string waits on the stack with its last symbol at the bottom, so popping
        // yields its pixels in order. No new code is read until it is empty.
        if (s->sp > s->symbol_stack)
            return *--s->sp;
        code = get_code(s);
    }

    if (code == s->clear_code)
    {
        s->code_size = s->input_code_size + 1;
        s->limit_code = 2 * s->clear_code;
        s->max_code = s->clear_code + 2;
        s->sp = s->symbol_stack;
        do
            code = get_code(s);
        while (code == s->clear_code);
        // No string precedes the first code after a clear, so it has to be a plain symbol. Larger
        // values, the end code included, are replaced by 0.
        if (code > s->clear_code)
        {
            warn(s->cinfo, msg_gif_bad_code);
            code = 0;
        }
        s->firstcode = s->oldcode = code;
        return code;
    }

    if (code == s->end_code)
    {
        // Skipping to the terminator leaves the stream behind the image data. Setting
        // out_of_blocks then stops get_code from taking the bytes that follow for another
        // sub-block.
        if (!s->out_of_blocks)
        {
            skip_data_blocks(s);
            s->out_of_blocks = true;
        }
        warn(s->cinfo, msg_gif_early_end);
        return 0;
    }

    int incode = code;
    uint8_t *const stack_end = s->symbol_stack + kLzwTableSize;
    // A code equal to max_code names the entry about to be made: the previous string plus that
    // string's own first symbol. With input_code_size 2, code 1 followed by code 6 pushes
    // firstcode 1, expands oldcode 1 and returns 1; the next call pops the other 1, giving three
    // pixels of 1 in all.
    if (code >= s->max_code)
    {
        if (code > s->max_code)
        {
            warn(s->cinfo, msg_gif_bad_code);
            // A code above max_code refers to nothing. It is expanded like the case above, but 0
            // is remembered as the previous code so that the next table entry does not link to an
            // undefined one.
            incode = 0;
        }
        *s->sp++ = static_cast<uint8_t>(s->firstcode);
        code = s->oldcode;
    }
    // Follows the links back to a plain symbol, pushing tails from last to first. Links point to
    // lower codes, so the walk ends; the stack bound is a second stop.
    while (code >= s->clear_code && s->sp < stack_end)
    {
        *s->sp++ = s->symbol_tail[code];
        code = s->symbol_head[code];
    }
    s->firstcode = code & 0xFF;

    // The new entry is the previous string extended by the first symbol of the current one, so it
    // can be made only after the walk has found firstcode. A full table stays as it is until the
    // next clear code.
    if (s->max_code < kLzwTableSize)
    {
        s->symbol_head[s->max_code] = static_cast<uint16_t>(s->oldcode);
        s->symbol_tail[s->max_code] = static_cast<uint8_t>(s->firstcode);
        ++s->max_code;
        // Codes widen as soon as the next free code no longer fits. With input_code_size 2, adding
        // entries 6 and 7 brings max_code to 8, so codes go from 3 to 4 bits and the limit to 16.
        // At 12 bits the width stays.
        if (s->max_code >= s->limit_code && s->code_size < kMaxLzwBits)
        {
            ++s->code_size;
            s->limit_code <<= 1;
        }
    }
    s->oldcode = incode;
    return s->firstcode;
}

// Decoder state runs on from one row to the next, so rows have to be read in the order the file
// stores them, without skipping.
void read_row(gif_source *s, JSAMPROW row)
{
    const JDIMENSION width = s->cinfo->image_width;
    for (JDIMENSION x = 0; x < width; ++x)
    {
        // Once the codes have run out with the data and the stack is empty, every further index
        // is 0: the rest of the picture is filled instead of decoded pixel by pixel.
        if (s->data_ended && s->sp == s->symbol_stack)
        {
            std::memset(row + x, 0, width - x);
            return;
        }
        row[x] = static_cast<JSAMPLE>(lzw_read_byte(s));
    }
}

// The bytes left in the stream from its position, or -1 when it cannot tell.
int64_t bytes_left(gif_source *s)
{
    std::FILE *file = s->input_file;
    const long at = std::ftell(file);
    if (at < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(file);
    // If the old position cannot be restored, later reads would start in the wrong place, so this
    // is fatal, whereas an unknown length is merely reported as -1.
    if (std::fseek(file, at, SEEK_SET) != 0)
        source_fatal(s->cinfo, msg_input_eof);
    return end >= at ? end - at : -1;
}

JDIMENSION get_pixel_row(j_compress_ptr, jpeg_source_module *module)
{
    gif_source *s = static_cast<gif_source *>(module);
    read_row(s, s->buffer[0]);
    return 1;
}

// The first call decodes the whole picture in file order; that call and later ones then look up
// the stored row belonging to the next picture row.
JDIMENSION get_interlaced_row(j_compress_ptr cinfo, jpeg_source_module *module)
{
    gif_source *s = static_cast<gif_source *>(module);
    const JDIMENSION height = cinfo->image_height;
    if (!s->interlaced_image)
    {
        // The whole picture is held only once the caller has taken its own result, so a size
        // claimed by the file costs memory only after the result fits.
        s->interlaced_image = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                          cinfo->image_width, height);
        jpeg_progress_mgr *progress = cinfo->progress;
        for (JDIMENSION row = 0; row < height; ++row)
        {
            if (progress)
            {
                progress->pass_counter = row;
                progress->pass_limit = height;
                (*progress->progress_monitor)(reinterpret_cast<j_common_ptr>(cinfo));
            }
            read_row(s, s->interlaced_image[row]);
        }
        if (progress)
            ++progress->completed_passes;
        // The file stores rows 0, 8, ..., then 4, 12, ..., then 2, 6, ..., then the odd rows; the
        // offsets say where each group begins. Height 10 gives 2, 3 and 5: rows 0 and 8 are stored
        // at 0 and 1, row 4 at 2, rows 2 and 6 at 3 and 4, and the odd rows at 5 to 9.
        s->pass2_offset = (height + 7) / 8;
        s->pass3_offset = s->pass2_offset + (height + 3) / 8;
        s->pass4_offset = s->pass3_offset + (height + 1) / 4;
        s->cur_row_number = 0;
    }
    const JDIMENSION r = s->cur_row_number++;
    JDIMENSION stored;
    switch (r & 7)
    {
    case 0:
        stored = r / 8;
        break;
    case 4:
        stored = r / 8 + s->pass2_offset;
        break;
    case 2:
    case 6:
        stored = r / 4 + s->pass3_offset;
        break;
    default:
        stored = r / 2 + s->pass4_offset;
    }
    // Rows below the height map inside the array without this; it keeps a call after the last row
    // from reading beyond it.
    if (stored >= height)
        stored = height - 1;
    std::memcpy(s->buffer[0], s->interlaced_image[stored], cinfo->image_width);
    return 1;
}

// Reads everything up to the first image's compressed data, in file order, and leaves the stream
// at its first sub-block. The caller must have set input_file. Errors found here are fatal, while
// an unknown version or odd aspect is just traced.
void gif_start_input(j_compress_ptr cinfo, jpeg_source_module *module)
{
    gif_source *s = static_cast<gif_source *>(module);
    const j_common_ptr common = reinterpret_cast<j_common_ptr>(cinfo);
    // The map has 256 zeroed entries whatever the file declares, so every 8-bit index has a
    // colour, black where none was read.
    s->colormap = (*cinfo->mem->alloc_sarray)(common, JPOOL_IMAGE, 256, 3);
    for (int c = 0; c < 3; ++c)
        std::memset(s->colormap[c], 0, 256);

    unsigned char header[10];
    if (std::fread(header, 1, 6, s->input_file) != 6 || std::memcmp(header, "GIF", 3) != 0)
        source_fatal(cinfo, msg_gif_not);
    if (std::memcmp(header + 3, "87a", 3) != 0 && std::memcmp(header + 3, "89a", 3) != 0)
        trace(cinfo, msg_gif_version, header[3], header[4], header[5]);

    read_exact(s, header, 7);
    const int global_flags = header[4];
    if (header[6] != 0 && header[6] != 49)
        trace(cinfo, msg_gif_aspect);
    int colormap_entries = 0;
    if (global_flags & 0x80)
    {
        // The low three bits hold the size exponent less one: 0 means 2 entries, 7 means 256,
        // which is also the map's capacity.
        colormap_entries = 2 << (global_flags & 7);
        read_colormap(s, colormap_entries);
    }

    s->transparent_index = -1;
    for (;;)
    {
        const int c = std::getc(s->input_file);
        if (c == EOF)
            source_fatal(cinfo, msg_input_eof);
        if (c == ';')
            source_fatal(cinfo, msg_gif_no_image);
        if (c == '!')
        {
            const int label = read_byte(s);
            trace(cinfo, msg_gif_extension, label);
            if (label == 0xF9)
            {
                const int size = read_byte(s);
                // A size of 0 is already the terminator; calling skip_data_blocks after it would
                // swallow the next block.
                if (size == 0)
                    continue;
                unsigned char block[256];
                read_exact(s, block, static_cast<size_t>(size));
                // Bit 0 of the first byte says that the fourth holds a transparent index. If
                // several such blocks precede the image, the last one with the bit set counts.
                if (size == 4 && (block[0] & 1))
                    s->transparent_index = block[3];
            }
            skip_data_blocks(s);
            continue;
        }
        if (c == ',')
            break;
        warn(cinfo, msg_gif_garbage);
    }

    read_exact(s, header, 9);
    const JDIMENSION width = read_u16(header + 4);
    const JDIMENSION height = read_u16(header + 6);
    const int image_flags = header[8];
    s->is_interlaced = (image_flags & 0x40) != 0;
    if (image_flags & 0x80)
    {
        // The image's own map overwrites the shared one from entry 0. When it is shorter, say 16
        // entries after 256, entries 16 to 255 keep the shared colours.
        colormap_entries = 2 << (image_flags & 7);
        read_colormap(s, colormap_entries);
    }

    const int code_size = std::getc(s->input_file);
    // Codes begin one bit wider than this value, so 11 is the most that 12-bit codes allow. EOF is
    // negative and is refused here as well.
    if (code_size < 2 || code_size > 11)
        source_fatal(cinfo, msg_gif_codesize);
    s->input_code_size = code_size;
    if (width == 0 || height == 0)
        source_fatal(cinfo, msg_gif_empty);
    // No code is shorter than code_size + 1 bits and none stands for more than 4096 pixels, so
    // a picture larger than the remaining bytes can code is refused before it is made.
    const int64_t left = bytes_left(s);
    if (left >= 0)
    {
        // With 100 bytes left and code size 8 there are 800 / 9 + 1 = 89 codes at most, enough for
        // 364544 pixels; a 1000 x 1000 picture is refused. The added 1 covers the division's
        // rounding.
        const uint64_t codes = static_cast<uint64_t>(left) * 8 / static_cast<uint64_t>(code_size + 1) + 1;
        if (uint64_t{width} * height > codes * kLzwTableSize)
            source_fatal(cinfo, msg_input_eof);
    }

    s->symbol_head = static_cast<uint16_t *>(
        (*cinfo->mem->alloc_small)(common, JPOOL_IMAGE, kLzwTableSize * sizeof(uint16_t)));
    s->symbol_tail = static_cast<uint8_t *>((*cinfo->mem->alloc_small)(common, JPOOL_IMAGE, kLzwTableSize));
    s->symbol_stack = static_cast<uint8_t *>((*cinfo->mem->alloc_small)(common, JPOOL_IMAGE, kLzwTableSize));
    std::memset(s->symbol_head, 0, kLzwTableSize * sizeof(uint16_t));
    std::memset(s->symbol_tail, 0, kLzwTableSize);
    std::memset(s->code_buf, 0, sizeof s->code_buf);
    reset_decoder(s);

    s->interlaced_image = nullptr;
    s->data_ended = false;
    if (s->is_interlaced)
    {
        // Announces the extra pass that get_interlaced_row counts as completed once it has decoded
        // the picture.
        if (cinfo->progress)
            ++cinfo->progress->total_passes;
        s->get_pixel_rows = get_interlaced_row;
    }
    else
        s->get_pixel_rows = get_pixel_row;

    s->buffer = (*cinfo->mem->alloc_sarray)(common, JPOOL_IMAGE, width * 3, 1);
    s->buffer_height = 1;
    cinfo->in_color_space = JCS_RGB;
    cinfo->input_components = 3;
    cinfo->data_precision = 8;
    cinfo->image_width = width;
    cinfo->image_height = height;
    trace(cinfo, msg_gif_image, static_cast<int>(width), static_cast<int>(height), colormap_entries);
}
} // namespace

// The source lives in the image pool of cinfo and keeps a pointer to it, so it must not be used
// after cinfo is destroyed. The caller sets input_file and then calls start_input, which chooses
// the row reader.
gif_source *jinit_read_gif(j_compress_ptr cinfo)
{
    void *memory = (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, sizeof(gif_source));
    gif_source *s = new (memory) gif_source{};
    s->cinfo = cinfo;
    s->start_input = gif_start_input;
    s->finish_input = finish_nothing;
    s->transparent_index = -1;
    return s;
}
} // namespace ORVA
