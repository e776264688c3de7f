// Bitmaps that own their bytes: creation, opening BMP byte images, saving BMP files, and the
// row reader of BMP files on disk.
#include "image_codec.h"

#include "../xbuffer_limits.h"

#include <orva/bmp_io.h>
#include <orva/frame.h>
#include <orva/pathname.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

namespace ORVA
{
namespace
{

// The block of a new bitmap; sizes are the unsigned 32-bit readings of the caller's ints, as the
// header fields hold them.
uint64_t block_bytes(int bits, int width, int height, uint64_t header) noexcept
{
    return block_length(header, stride_of(static_cast<uint64_t>(bits), static_cast<uint32_t>(width)),
                        static_cast<uint32_t>(height));
}
} // namespace

int bmp_io::scanline_bytes() const noexcept
{
    if (!m_bi)
        return 0;
    // 64-bit, since bits x width of a large 32-bit bitmap passes the 32-bit range.
    return static_cast<int>((int64_t{m_bi->biBitCount} * m_bi->biWidth + 7) / 8 + 3) / 4 * 4;
}

void bmp_io::init_header(BITMAPFILEHEADER &bf, BITMAPINFOHEADER &bi, int width, int height, int bits,
                         uint32_t entries)
{
    const uint64_t offset = kBitmapHeaderBytes + 4 * uint64_t{entries};
    bf.bfType = kBitmapTypeBGR;
    bf.bfSize = static_cast<uint32_t>(block_bytes(bits, width, height, offset));
    bf.bfReserved1 = 0;
    bf.bfReserved2 = 0;
    bf.bfOffBits = static_cast<uint32_t>(offset);
    bi = BITMAPINFOHEADER{};
    bi.biSize = sizeof(BITMAPINFOHEADER);
    bi.biWidth = width;
    bi.biHeight = height;
    bi.biPlanes = 1;
    bi.biBitCount = static_cast<uint16_t>(bits);
    if (bits == 8 && entries != 256)
        bi.biClrUsed = entries;
}

void bmp_io::init_rgba_header(BITMAPFILEHEADER &bf, BITMAPINFOHEADER &bi, int width, int height)
{
    init_header(bf, bi, width, height, 32, 0);
}

void bmp_io::init_rgb_header(BITMAPFILEHEADER &bf, BITMAPINFOHEADER &bi, int width, int height)
{
    init_header(bf, bi, width, height, 24, 0);
}

void bmp_io::init_index_header(BITMAPFILEHEADER &bf, BITMAPINFOHEADER &bi, int width, int height, int colors)
{
    init_header(bf, bi, width, height, 8, colors ? static_cast<uint32_t>(colors) : 256u);
}

void bmp_io::make(int width, int height, int bits, uint32_t entries, const RGBQUAD *colors)
{
    const uint64_t offset = kBitmapHeaderBytes + 4 * uint64_t{entries};
    const uint64_t total = block_bytes(bits, width, height, offset);
    if (total >= kMaxBufferSize)
        no_memory();
    xbuffer block(static_cast<size_t>(total), 1);
    unsigned char *data = reinterpret_cast<unsigned char *>(block.data());
    BITMAPFILEHEADER *bf = reinterpret_cast<BITMAPFILEHEADER *>(data);
    BITMAPINFOHEADER *bi = reinterpret_cast<BITMAPINFOHEADER *>(data + sizeof(BITMAPFILEHEADER));
    init_header(*bf, *bi, width, height, bits, entries);
    RGBQUAD *palette = entries ? reinterpret_cast<RGBQUAD *>(data + kBitmapHeaderBytes) : nullptr;
    if (palette && colors)
        std::memcpy(palette, colors, 4 * size_t{entries});
    else if (palette)
        std::memset(palette, 0, 4 * size_t{entries});

    m_buffer = std::move(block);
    m_bf = bf;
    m_bi = bi;
    m_palette = palette;
    m_palette_size = entries ? static_cast<int>(entries) : -1;
    m_bits = data + offset;
    m_size = static_cast<int>(total - offset);
    m_width = width;
    m_height = height;
}

bool bmp_io::create_rgba(int width, int height)
{
    make(width, height, 32, 0, nullptr);
    return true;
}

bool bmp_io::create_rgb(int width, int height)
{
    make(width, height, 24, 0, nullptr);
    return true;
}

bool bmp_io::create_index(int width, int height, const RGBQUAD *entries, int colors)
{
    if (static_cast<unsigned>(colors) > 256)
        return false;
    make(width, height, 8, colors ? static_cast<uint32_t>(colors) : 256u, entries);
    return true;
}

void bmp_io::clear()
{
    if (m_bits)
        std::memset(m_bits, 0, static_cast<size_t>(m_size));
}

bool bmp_io::open(xbuffer buffer)
{
    *this = bmp_io();
    if (buffer.size() <= kBitmapHeaderBytes)
        return false;
    // Writing access makes the block private: a copy while the caller still holds it.
    unsigned char *data = reinterpret_cast<unsigned char *>(buffer.data());
    BITMAPFILEHEADER *bf = reinterpret_cast<BITMAPFILEHEADER *>(data);
    BITMAPINFOHEADER *bi = reinterpret_cast<BITMAPINFOHEADER *>(data + sizeof(BITMAPFILEHEADER));
    if (bf->bfType != kBitmapTypeBGR)
        return false;

    // The file comes from outside: its rows and palette must lie in the bytes present.
    const uint64_t length = buffer.size();
    if (bi->biWidth <= 0 || bi->biHeight <= 0 || bf->bfOffBits < kBitmapHeaderBytes)
        return false;
    const uint64_t stride = stride_of(bi->biBitCount, static_cast<uint64_t>(bi->biWidth));
    if (stride > length || stride * static_cast<uint64_t>(bi->biHeight) + bf->bfOffBits > length)
        return false;
    const bool indexed = bi->biBitCount == 8;
    if (indexed && kBitmapHeaderBytes + 4 * uint64_t{bi->biClrUsed} > bf->bfOffBits)
        return false;

    m_buffer = std::move(buffer);
    m_bf = bf;
    m_bi = bi;
    m_palette = indexed ? reinterpret_cast<RGBQUAD *>(data + kBitmapHeaderBytes) : nullptr;
    m_palette_size = indexed ? static_cast<int>(bi->biClrUsed) : -1;
    m_bits = data + bf->bfOffBits;
    m_width = bi->biWidth;
    m_height = bi->biHeight;
    m_size = static_cast<int>(stride * static_cast<uint64_t>(bi->biHeight));
    return true;
}

bool bmp_io::open(const wchar_t *path)
{
    xbuffer bytes;
    if (!bytes.load(path))
    {
        *this = bmp_io();
        return false;
    }
    return open(std::move(bytes));
}

bool bmp_io::open(const pathname &path)
{
    return open(path.c_str());
}

bool bmp_io::save(const wchar_t *path) const
{
    if (!m_bf)
        return false;
    // After opening a file from elsewhere the file size field is whatever that file said.
    uint64_t count = m_bf->bfSize;
    if (count == 0 || count > m_buffer.size())
        count = m_buffer.size();
    stdio_file file;
    if (!file.open(path, L"wb"))
        return false;
    const char *bytes = m_buffer.cdata();
    uint64_t written = 0;
    while (written < count)
    {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(count - written, kIoChunk));
        const size_t n = std::fwrite(bytes + written, 1, piece, file);
        written += n;
        if (n < piece)
            break;
    }
    // A failed close can be the first report of a failed write.
    const bool closed = file.close();
    return written == count && closed;
}

bool bmp_io::save(const pathname &path) const
{
    return save(path.c_str());
}

bool bmp_io::save_jpeg(const pathname &path, int quality) const
{
    return save_jpeg(path.c_str(), quality, false);
}

bool bmp_io::save_jpeg(const wchar_t *path, int quality) const
{
    return save_jpeg(path, quality, false);
}

bool bmp_io::save_jpegCMYK(const wchar_t *path, int quality) const
{
    return save_jpeg(path, quality, true);
}

bool bmp_io::save_jpegCMYK(const pathname &path, int quality) const
{
    return save_jpeg(path.c_str(), quality, true);
}

bool bmp_io::save_png(const pathname &path) const
{
    return save_png(path.c_str());
}

// --- bmp_istream -------------------------------------------------------------------------------

bmp_istream::~bmp_istream() = default;

void bmp_istream::reset() noexcept
{
    m_file.close();
    m_bf = nullptr;
    m_bi = nullptr;
    m_header.clear();
    m_width = 0;
    m_height = 0;
}

bool bmp_istream::open(const wchar_t *path, bool direct)
{
    reset();
    if (!m_file.open(path, L"rb", direct))
        return false;
    unsigned char *data = reinterpret_cast<unsigned char *>(m_header.resize(kBitmapHeaderBytes, 1));
    const BITMAPFILEHEADER *bf = reinterpret_cast<const BITMAPFILEHEADER *>(data);
    const BITMAPINFOHEADER *bi = reinterpret_cast<const BITMAPINFOHEADER *>(data + sizeof(BITMAPFILEHEADER));
    // The file comes from outside: only bottom-up bitmaps whose rows follow the headers.
    if (m_file.read(data, kBitmapHeaderBytes) != static_cast<int>(kBitmapHeaderBytes) ||
        bf->bfType != kBitmapTypeBGR || bi->biWidth <= 0 || bi->biHeight <= 0 ||
        bf->bfOffBits < kBitmapHeaderBytes ||
        (bi->biBitCount == 8 && kBitmapHeaderBytes + 4 * uint64_t{bi->biClrUsed} > bf->bfOffBits))
    {
        reset();
        return false;
    }
    m_bf = bf;
    m_bi = bi;
    m_width = bi->biWidth;
    m_height = bi->biHeight;
    return true;
}

bool bmp_istream::open(const pathname &path, bool direct)
{
    return open(path.c_str(), direct);
}

bool bmp_istream::read_rows(xbuffer &out, int first, int count) const
{
    if (!m_bi || first < 0 || count < 0 || int64_t{first} + count > m_height)
        return false;
    const uint64_t stride = stride_of(m_bi->biBitCount, static_cast<uint64_t>(m_width));
    if (stride > INT_MAX)
        return false;
    const uint64_t bytes = stride * static_cast<uint64_t>(count);
    if (bytes > INT_MAX)
        return false;
    const uint64_t offset = stride * static_cast<uint64_t>(first) + m_bf->bfOffBits;
    out.resize(0, 1);
    if (!m_file.seek64(static_cast<int64_t>(offset), SEEK_SET))
        return false;
    // The header's width and height are the file's word only: the buffer grows with the bytes
    // that arrive (pieces of 1 MiB, then as large as what has arrived), so rows the file does not
    // hold cost no memory. A zlib stream cannot tell its length before it is read.
    constexpr uint64_t first_piece = uint64_t{1} << 20;
    uint64_t done = 0;
    while (done < bytes)
    {
        const uint64_t piece = std::min(bytes - done, std::max(first_piece, done));
        char *data = out.resize(static_cast<size_t>(done + piece), 1);
        if (m_file.read(data + done, static_cast<unsigned>(piece)) != static_cast<int>(piece))
            return false;
        done += piece;
    }
    return true;
}
} // namespace ORVA
