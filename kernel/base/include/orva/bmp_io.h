// The writing side of the kernel's image layer.
//
// bmp_io is a device-independent bitmap that owns the byte image of a BMP file in an xbuffer and
// keeps pointers to its headers, palette and pixel rows (bottom-up). It creates 32-, 24- and
// 8-bit bitmaps, opens BMP byte images, writes BMP, JPEG (colour or CMYK) and PNG files, and
// reduces a 24-bit bitmap to 256 colours with libjpeg's quantizers. Copies share the block and
// the pointers: they write into the same pixels.
//
// bmp_istream reads chosen rows of a BMP file on disk, plain or gzip-compressed, without loading
// the whole file.
//
// Every operation reports failure by its result alone; nothing is logged.
#pragma once

#include <orva/image_buffer.h>
#include <orva/stdio_file.h>
#include <orva/xbuffer.h>

#include <platform/gdi_records.h>

#include <cstdint>

namespace ORVA
{
class pathname;

class bmp_io
{
public:
    enum quantize_mode : int
    {
        one_pass = 0,          // libjpeg's one-pass quantizer, no dithering
        one_pass_ordered = 1,  // one-pass, ordered dithering
        one_pass_diffused = 2, // one-pass, Floyd-Steinberg dithering
        two_pass = 3,          // libjpeg's two-pass quantizer, no dithering
        two_pass_diffused = 4, // two-pass, Floyd-Steinberg dithering
    };

    bmp_io() noexcept = default;
    bmp_io(const bmp_io &) noexcept = default;
    bmp_io &operator=(const bmp_io &) noexcept = default;
    ~bmp_io() = default;

    explicit operator bool() const noexcept { return m_bits != nullptr; }
    int width() const noexcept { return m_width; }
    int height() const noexcept { return m_height; }
    // Pixel bytes: stride x height.
    int size() const noexcept { return m_size; }
    // Palette entries; -1 for bitmaps without a palette.
    int palette_size() const noexcept { return m_palette_size; }

    BITMAPFILEHEADER *bf() noexcept { return m_bf; }
    const BITMAPFILEHEADER *bf() const noexcept { return m_bf; }
    BITMAPINFOHEADER *bi() noexcept { return m_bi; }
    const BITMAPINFOHEADER *bi() const noexcept { return m_bi; }
    unsigned char *bits() noexcept { return m_bits; }
    const unsigned char *bits() const noexcept { return m_bits; }
    RGBQUAD *palette() noexcept { return m_palette; }
    const RGBQUAD *palette() const noexcept { return m_palette; }
    const xbuffer &buffer() const noexcept { return m_buffer; }

    // ((bits x width + 7) / 8 rounded up to 4) from the info header; 0 without one.
    int scanline_bytes() const noexcept;

    // New bitmaps; the pixels are not cleared. Sizes are taken as unsigned 32-bit values and
    // computed in 64-bit arithmetic: a block the buffer cannot hold goes to the out-of-memory
    // handler (ORVA::no_memory).
    bool create_rgba(int width, int height);
    bool create_rgba(platform::SIZE size) { return create_rgba(size.cx, size.cy); }
    bool create_rgb(int width, int height);
    bool create_rgb(platform::SIZE size) { return create_rgb(size.cx, size.cy); }
    // colors entries (256 for 0) copied from entries, or cleared when entries is null; false,
    // with the bitmap unchanged, for more than 256 colours as an unsigned value.
    bool create_index(int width, int height, const RGBQUAD *entries, int colors);
    bool create_index(platform::SIZE size, const RGBQUAD *entries, int colors)
    {
        return create_index(size.cx, size.cy, entries, colors);
    }
    // Sets the pixel bytes to 0.
    void clear();

    // Takes a BMP byte image, sharing the block when the caller gives it up and copying it
    // otherwise. Only bottom-up bitmaps whose headers, palette and rows lie in the bytes are
    // taken; on any failure the bitmap is left empty, as constructed.
    bool open(xbuffer buffer);
    bool open(const wchar_t *path);
    bool open(const pathname &path);

    // Writes the file header's file size in bytes when that lies in the block, else the whole
    // block; true when every byte was written.
    bool save(const wchar_t *path) const;
    bool save(const pathname &path) const;
    // A JPEG from a 24-bit bitmap; libjpeg limits the quality to 1 to 100.
    bool save_jpeg(const wchar_t *path, int quality) const;
    bool save_jpeg(const pathname &path, int quality) const;
    // A CMYK JPEG from a 32-bit bitmap: bytes 2, 1, 0, 3 of each pixel are the four samples.
    bool save_jpegCMYK(const wchar_t *path, int quality) const;
    bool save_jpegCMYK(const pathname &path, int quality) const;
    // An 8-bit RGB PNG from a 24-bit bitmap.
    bool save_png(const wchar_t *path) const;
    bool save_png(const pathname &path) const;

    // Reduces this 24-bit bitmap to an 8-bit bitmap of 256 palette entries in out, which is
    // prepared (256 cleared entries) before anything else is checked.
    bool quantize(bmp_io &out, quantize_mode mode) const;

    static void init_rgba_header(BITMAPFILEHEADER &bf, BITMAPINFOHEADER &bi, int width, int height);
    static void init_rgb_header(BITMAPFILEHEADER &bf, BITMAPINFOHEADER &bi, int width, int height);
    static void init_index_header(BITMAPFILEHEADER &bf, BITMAPINFOHEADER &bi, int width, int height, int colors);

private:
    static void init_header(BITMAPFILEHEADER &bf, BITMAPINFOHEADER &bi, int width, int height, int bits,
                            uint32_t entries);
    // Lays out a new bitmap with the headers of init_header and entries palette entries.
    void make(int width, int height, int bits, uint32_t entries, const RGBQUAD *colors);
    bool save_jpeg(const wchar_t *path, int quality, bool cmyk) const;

    BITMAPFILEHEADER *m_bf = nullptr;
    BITMAPINFOHEADER *m_bi = nullptr;
    RGBQUAD *m_palette = nullptr;
    int m_palette_size = 0;
    unsigned char *m_bits = nullptr;
    xbuffer m_buffer;
    int m_size = 0;
    int m_width = 0;
    int m_height = 0;
};

class bmp_istream
{
public:
    bmp_istream() noexcept = default;
    ~bmp_istream();
    bmp_istream(const bmp_istream &) = delete;
    bmp_istream &operator=(const bmp_istream &) = delete;

    // Opens the file for reading (direct: a plain file; otherwise through zlib, which also reads
    // uncompressed files) and reads its headers; false, with the stream closed, when they are
    // short, not "BM", or describe no bottom-up bitmap.
    bool open(const wchar_t *path, bool direct);
    bool open(const pathname &path, bool direct);
    int width() const noexcept { return m_width; }
    int height() const noexcept { return m_height; }

    // Reads count stored rows from first (row 0 is the bottom row of the picture) into out; true
    // when all bytes arrived. The rows must lie within the stored height and their bytes fit a
    // signed 32-bit count. The palette is not read.
    bool read_rows(xbuffer &out, int first, int count) const;

private:
    void reset() noexcept;

    const BITMAPFILEHEADER *m_bf = nullptr;
    const BITMAPINFOHEADER *m_bi = nullptr;
    mutable gzip_file m_file; // reading rows seeks, which leaves the bitmap as it is
    xbuffer m_header;
    int m_width = 0;
    int m_height = 0;
};
} // namespace ORVA
