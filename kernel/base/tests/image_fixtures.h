// Small encoded images written by the tests: BMP files and icons byte by byte, PNG, JPEG and
// TIFF through their libraries, GIF streams with hand-made LZW codes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace image_fixtures
{
// Low byte first whatever the host's byte order. Bits above 16 are dropped, so 65,536 would be
// written as 0.
inline void put16(std::string &s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string &s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// An info header and what follows it.
inline std::string info_header(int32_t width, int32_t height, int bits, uint32_t compression, uint32_t clr_used = 0)
{
    // The fields add up to the 40 bytes that the first one states. A negative height keeps its bit
    // pattern through the cast and so marks a bitmap stored top row first.
    std::string s;
    put32(s, 40);
    put32(s, static_cast<uint32_t>(width));
    put32(s, static_cast<uint32_t>(height));
    put16(s, 1);
    put16(s, static_cast<uint32_t>(bits));
    put32(s, compression);
    for (int i = 0; i < 3; ++i) // image size, horizontal and vertical resolution
        put32(s, 0);
    // 0 stands for the full palette of the bit depth; a shorter palette needs its true count here.
    put32(s, clr_used);
    put32(s, 0);
    return s;
}

// A BMP file: extra (palette or masks) after the info header, then the rows as given.
inline std::string bmp(int32_t width, int32_t height, int bits, uint32_t compression, const std::string &extra,
                       const std::string &rows, uint32_t clr_used = 0)
{
    std::string s = "BM";
    // 14 bytes of file header and 40 of info header come before the extra bytes, so a palette of
    // two colours puts the pixels at 54 + 8 = 62.
    const uint32_t offset = 54 + static_cast<uint32_t>(extra.size());
    put32(s, offset + static_cast<uint32_t>(rows.size()));
    put32(s, 0);
    put32(s, offset);
    return s + info_header(width, height, bits, compression, clr_used) + extra + rows;
}

inline std::string palette(const std::vector<uint32_t> &rgb)
{
    // Takes colours as 0xRRGGBB: 0x112233 is written as 33 22 11 00, because put32 writes the low
    // byte first.
    std::string s;
    for (uint32_t c : rgb)
        put32(s, c & 0xFFFFFF); // blue, green, red, 0 in the file
    return s;
}

// Row padding to 4 bytes.
inline std::string padded(std::string row)
{
    // A row of 6 bytes grows to 8; a row that is already a multiple of 4, or empty, is left as it
    // is.
    while (row.size() % 4)
        row += '\0';
    return row;
}

// One picture of an icon. The rows are written as given, so they must already be in file order and
// padded to 4 bytes.
struct icon_image
{
    int32_t width;
    int32_t height; // of the picture; the file holds twice as much
    int bits;
    std::string palette;
    std::string xor_rows;
    std::string and_rows;
};

// Writes the 6-byte directory header, a 16-byte entry per picture and then the pictures in the
// same order. The bodies are built first because the entries state their sizes and offsets.
inline std::string icon(const std::vector<icon_image> &images)
{
    std::string s;
    put16(s, 0);
    put16(s, 1);
    put16(s, static_cast<uint32_t>(images.size()));
    std::vector<std::string> bodies;
    for (const icon_image &im : images)
        bodies.push_back(info_header(im.width, 2 * im.height, im.bits, 0) + im.palette + im.xor_rows + im.and_rows);
    // The first body follows the whole directory: with two pictures it starts at 6 + 32 = 38, and
    // the second starts one body length later.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i)
    {
        // The entry has one byte for each side. A side of 256 becomes 0 in the cast, which is how
        // the icon format writes it.
        s += static_cast<char>(images[i].width);
        s += static_cast<char>(images[i].height);
        s += std::string(2, '\0');
        put16(s, 1);
        put16(s, static_cast<uint32_t>(images[i].bits));
        put32(s, static_cast<uint32_t>(bodies[i].size()));
        put32(s, offset);
        offset += static_cast<uint32_t>(bodies[i].size());
    }
    for (const std::string &b : bodies)
        s += b;
    return s;
}

// --- PNG ------------------------------------------------------------------------------------

inline void png_append(png_structp png, png_bytep data, size_t n)
{
    // Called by libpng for each piece of output; the io pointer is the string that png_of_rows
    // registered.
    static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), n);
}

// rows: top first, each of width x channels samples of depth bits (16-bit big-endian); one
// buffer may serve as many rows.
inline std::string png_of_rows(uint32_t width, uint32_t height, int depth, int color_type,
                               const std::vector<png_bytep> &rows, bool interlaced = false,
                               const std::vector<png_color> &plte = {})
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point. The writer is then released and the
    // caller gets an empty string, so a failed fixture can be told from a file.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, png_append, nullptr);
    png_set_IHDR(png, info, width, height, depth, color_type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!plte.empty())
        png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
    // libpng reads height pointers from this list without knowing its length, so rows needs at
    // least that many. The cast removes const for the interface; writing does not change the
    // samples.
    png_set_rows(png, info, const_cast<png_bytepp>(rows.data()));
    // Writes header, palette, picture and end in one call, and runs the passes of an interlaced
    // picture itself, so the rows are given in plain order in both cases.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline std::string png(uint32_t width, uint32_t height, int depth, int color_type, const std::vector<std::string> &rows,
                       bool interlaced = false, const std::vector<png_color> &plte = {})
{
    // The pointers refer to the strings of the caller, which stay alive until the file has been
    // written.
    std::vector<png_bytep> pointers;
    for (const std::string &r : rows)
        pointers.push_back(reinterpret_cast<png_bytep>(const_cast<char *>(r.data())));
    return png_of_rows(width, height, depth, color_type, pointers, interlaced, plte);
}

// --- JPEG -----------------------------------------------------------------------------------

inline std::string jpeg(uint32_t width, uint32_t height, J_COLOR_SPACE space, int components,
                        const std::vector<std::string> &rows)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The standard error handler ends the process on a fatal error, so bad arguments stop the test
    // program here and do not come back as an empty string.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *mem = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and enlarges it as needed; mem and size are final only
    // after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // The defaults are derived from in_color_space, so that has to be set before, and the quality
    // after, or it would be reset.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // rows must hold height strings of width x components bytes; finishing with fewer rows is a
    // fatal error in libjpeg.
    for (const std::string &r : rows)
    {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<char *>(r.data()));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char *>(mem), size);
    jpeg_destroy_compress(&cinfo);
    // The buffer came from malloc and does not belong to cinfo, so destroying the compressor does
    // not free it. Its bytes have been copied by now.
    free(mem);
    return out;
}

// --- TIFF -----------------------------------------------------------------------------------

struct tiff_memory
{
    std::string bytes;
    uint64_t position = 0;
};

inline tmsize_t tiff_read(thandle_t h, void *buf, tmsize_t n)
{
    auto *m = static_cast<tiff_memory *>(h);
    // At or beyond the end nothing is left, and the count returned is 0.
    const uint64_t left = m->position < m->bytes.size() ? m->bytes.size() - m->position : 0;
    const uint64_t count = std::min<uint64_t>(left, static_cast<uint64_t>(n));
    std::memcpy(buf, m->bytes.data() + m->position, count);
    m->position += count;
    return static_cast<tmsize_t>(count);
}
inline tmsize_t tiff_write(thandle_t h, void *buf, tmsize_t n)
{
    auto *m = static_cast<tiff_memory *>(h);
    // Grows the file when a write passes its end and otherwise overwrites in place. libtiff needs
    // both, as it goes back to enter the directory offset in the header it wrote first.
    if (m->bytes.size() < m->position + static_cast<uint64_t>(n))
        m->bytes.resize(m->position + static_cast<uint64_t>(n));
    std::memcpy(m->bytes.data() + m->position, buf, static_cast<size_t>(n));
    m->position += static_cast<uint64_t>(n);
    return n;
}
inline toff_t tiff_seek(thandle_t h, toff_t off, int whence)
{
    auto *m = static_cast<tiff_memory *>(h);
    // The offset is unsigned, so a step backwards arrives as a huge number and reaches the right
    // place by wrapping around. A position past the end is allowed; the next write fills the gap
    // with zeros.
    m->position = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->position : m->bytes.size()) + off;
    return m->position;
}
// There is nothing to release: the memory is a local variable of tiff_file, which reads it after
// the close.
inline int tiff_close(thandle_t) { return 0; }
inline toff_t tiff_size(thandle_t h) { return static_cast<tiff_memory *>(h)->bytes.size(); }

// Describes the stored samples. Compression and colour map are not constructor arguments and have
// to be set afterwards.
struct tiff_options
{
    tiff_options(uint16_t photometric_ = PHOTOMETRIC_MINISBLACK, uint16_t bits_ = 8, uint16_t samples_ = 1,
                 uint16_t planar_ = PLANARCONFIG_CONTIG)
        : photometric(photometric_), bits(bits_), samples(samples_), planar(planar_)
    {
    }
    uint16_t photometric;
    uint16_t bits;
    uint16_t samples;
    uint16_t planar;
    uint16_t compression = COMPRESSION_NONE;
    std::vector<uint16_t> colormap; // red, green, blue tables one after the other
};

// rows: top first, as stored (for separate planes: every row of plane 0, then plane 1, ...).
inline std::string tiff_file(uint32_t width, uint32_t height, const tiff_options &o, const std::vector<std::string> &rows)
{
    tiff_memory m;
    TIFF *t = TIFFClientOpen("fixture", "w", &m, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size, nullptr,
                             nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, o.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, o.samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, o.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, o.planar);
    // All rows go into one strip per plane, so the rows of a strip are as many as the header
    // claims, even if fewer are written.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(t, TIFFTAG_COMPRESSION, o.compression);
    if (o.samples == 4)
    {
        // Marks the fourth sample as alpha that is not multiplied into the colours; without the
        // tag it would be an extra sample of no stated meaning.
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!o.colormap.empty())
    {
        // The map is cut into three equal tables; 48 entries for 4-bit indices give 16 each.
        const size_t n = o.colormap.size() / 3;
        TIFFSetField(t, TIFFTAG_COLORMAP, o.colormap.data(), o.colormap.data() + n, o.colormap.data() + 2 * n);
    }
    // With separate planes of height 2, string 5 is row 1 of plane 2. With interleaved samples the
    // divisor is the number of strings, so the plane is 0 throughout.
    const uint32_t per_plane = o.planar == PLANARCONFIG_SEPARATE ? height : static_cast<uint32_t>(rows.size());
    for (uint32_t i = 0; i < rows.size(); ++i)
        TIFFWriteScanline(t, const_cast<char *>(rows[i].data()), i % per_plane, static_cast<uint16_t>(i / per_plane));
    // Closing writes the last strip and the directory, so the bytes are complete only after it.
    TIFFClose(t);
    return m.bytes;
}

// --- GIF ------------------------------------------------------------------------------------

// Variable-length codes packed least significant bit first into sub-blocks, then the terminator.
inline std::string lzw_blocks(const std::vector<std::pair<int, int>> &codes, bool terminate = true)
{
    std::string packed;
    uint32_t accum = 0;
    int bits = 0;
    for (auto [code, size] : codes)
    {
        // At most 7 bits are left over from before, so a code of up to 12 bits fits the 32-bit
        // accumulator easily. The codes 4, 2, 3 of 3 bits give 4 + 16 + 192 = 0xD4 and then a byte
        // 0 for the ninth bit.
        accum |= static_cast<uint32_t>(code) << bits;
        bits += size;
        while (bits >= 8)
        {
            packed += static_cast<char>(accum & 0xFF);
            accum >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        packed += static_cast<char>(accum & 0xFF);
    std::string out;
    // A sub-block states its length in one byte and so holds at most 255. Without codes no
    // sub-block is written, just the terminator, because a length of 0 would itself mean the end.
    for (size_t i = 0; i < packed.size(); i += 255)
    {
        const std::string part = packed.substr(i, 255);
        out += static_cast<char>(part.size());
        out += part;
    }
    if (terminate)
        out += '\0';
    return out;
}

// Indices as literal codes of 9 bits (initial code size 8), a clear code before the table would
// outgrow 9 bits, then the end code.
inline std::string literal_lzw(const std::vector<uint8_t> &indices)
{
    std::vector<std::pair<int, int>> codes;
    for (size_t i = 0; i < indices.size(); ++i)
    {
        // After a clear the next free code is 258 and the first literal adds no entry. 254
        // literals add 253, up to code 510; one more would fill code 511 and make the reader
        // switch to 10 bits.
        if (i % 254 == 0)
            codes.push_back({256, 9});
        codes.push_back({indices[i], 9});
    }
    codes.push_back({257, 9});
    // The leading 8 is the initial code size, so the clear code is 256, the end code 257 and every
    // code starts with 9 bits.
    return std::string(1, '\x08') + lzw_blocks(codes);
}

struct gif_options
{
    std::string version = "89a";
    int global_entries = 0; // 0: no global table; else a power of two from 2 to 256
    int local_entries = 0;
    uint32_t global_base = 0x000000; // entry i = base + i * 0x010101 ...
    uint32_t local_base = 0x800000;
    std::string before_image;        // extensions
    bool interlaced = false;
};

// Entry i is base + i as 0xRRGGBB, written red first. With a base whose low byte is 0 only blue
// changes: base 0x102000 gives 10 20 05 for entry 5.
inline std::string colour_table(int entries, uint32_t base)
{
    std::string s;
    for (int i = 0; i < entries; ++i)
    {
        const uint32_t c = base + static_cast<uint32_t>(i);
        s += static_cast<char>((c >> 16) & 0xFF);
        s += static_cast<char>((c >> 8) & 0xFF);
        s += static_cast<char>(c & 0xFF);
    }
    return s;
}

// Gives the size field b of a table, which stands for 2 << b colours: 2 gives 0, 4 gives 1 and 256
// gives 7. Other counts are rounded up, and the reader would then expect more colours than were
// written, so entries should be powers of two.
inline int table_bits(int entries)
{
    int b = 0;
    while ((2 << b) < entries)
        ++b;
    return b;
}

// Puts the parts in file order: signature, screen size, global table, extensions, image
// descriptor, local table, image data and trailer. The image covers the whole screen from 0, 0.
// image_data must begin with its initial code size, as literal_lzw returns it.
inline std::string gif(uint32_t width, uint32_t height, const gif_options &o, const std::string &image_data)
{
    std::string s = "GIF" + o.version;
    put16(s, width);
    put16(s, height);
    s += static_cast<char>(o.global_entries ? 0x80 | table_bits(o.global_entries) : 0);
    s += '\0';
    s += '\0';
    s += colour_table(o.global_entries, o.global_base);
    s += o.before_image;
    s += ',';
    put16(s, 0);
    put16(s, 0);
    put16(s, width);
    put16(s, height);
    // 0x80 announces a local table and 0x40 interlaced rows. The flag does not reorder anything,
    // so the caller must supply the data in pass order.
    s += static_cast<char>((o.local_entries ? 0x80 | table_bits(o.local_entries) : 0) | (o.interlaced ? 0x40 : 0));
    s += colour_table(o.local_entries, o.local_base);
    return s + image_data + ";";
}

inline std::string graphic_control(int flags, int index)
{
    // The four bytes counted by the 4 are the flags, a delay of two zero bytes and the index; the
    // last zero ends the extension.
    return std::string("!\xF9\x04", 3) + static_cast<char>(flags) + std::string(2, '\0') + static_cast<char>(index) +
           std::string(1, '\0');
}
} // namespace image_fixtures
