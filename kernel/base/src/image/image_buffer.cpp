/*
 * Keeps a picture as a complete BMP file in one memory block, headers first and rows behind them,
 * and fills such blocks from encoded images. The load overloads gather bytes from memory, a
 * buffer, a file or a module resource and end in decode, which chooses a decoder by the leading
 * bytes. A decoder such as decode_gif obtains its block through image_codec::create and then
 * writes rows through pixels and scanline_bytes, which read the layout back from the headers, so
 * the headers must be in place first.
 */
#include "image_codec.h"

#include "../xbuffer_limits.h"

#include <orva/binary_resource.h>
#include <orva/pathname.h>

#include <platform/last_error.h>
#include <platform/win32_codes.h>

#include <bit>
#include <utility>

namespace ORVA
{
namespace
{
constexpr uint32_t kGreyHeaderBytes = kBitmapHeaderBytes + 256 * sizeof(RGBQUAD);
constexpr unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Returns false so that a caller can record the error and leave in one statement.
bool fail(uint32_t code)
{
    platform::set_last_error(code);
    return false;
}

image_buffer::encoded_view view_of(const void *bytes, uint64_t count)
{
    image_buffer::encoded_view v;
    v.bytes = static_cast<const unsigned char *>(bytes);
    v.size = count;
    return v;
}

// The pointer is taken from the view's own buffer and not from the argument, so the bytes belong
// to the object that travels with the view.
image_buffer::encoded_view view_of(const xbuffer &buffer)
{
    image_buffer::encoded_view v;
    v.buffer = buffer;
    v.bytes = reinterpret_cast<const unsigned char *>(v.buffer.cdata());
    v.size = v.buffer.size();
    return v;
}
} // namespace

// The offset comes from the file header because one-byte images have a palette before the rows.
// The block must already hold valid headers.
unsigned char *image_buffer::pixels()
{
    unsigned char *block = reinterpret_cast<unsigned char *>(m_data.data());
    return block + reinterpret_cast<BITMAPFILEHEADER *>(block)->bfOffBits;
}

uint32_t image_buffer::scanline_bytes() const noexcept
{
    const BITMAPINFOHEADER *h = bi();
    const uint32_t bits = h->biBitCount * static_cast<uint32_t>(h->biWidth);
    // Rounds up to whole bytes, then to a multiple of four: width 5 at 24 bits is 120 bits, 15
    // bytes, stride 16.
    return ((bits + 7) / 8 + 3) & ~uint32_t{3};
}

// Builds the new block aside and moves it in at the end, so a failure leaves the previous picture
// as it was. A width or height of 0 is accepted and gives a block of headers alone.
bool image_buffer::create(size2i size, int bytes_per_pixel)
{
    if (bytes_per_pixel < 1 || bytes_per_pixel > 4 || size.width < 0 || size.height < 0)
        return false;
    const uint32_t header = bytes_per_pixel == 1 ? kGreyHeaderBytes : kBitmapHeaderBytes;
    // The total is computed in 64 bits and compared with the limit before it is narrowed to size_t
    // and to the 32-bit bfSize.
    const uint64_t total = stride_of(8 * static_cast<uint64_t>(bytes_per_pixel), static_cast<uint64_t>(size.width)) *
                               static_cast<uint64_t>(size.height) +
                           header;
    if (total >= kMaxBufferSize)
        return false;
    try
    {
        xbuffer block(static_cast<size_t>(total), 1);
        unsigned char *p = reinterpret_cast<unsigned char *>(block.data());
        if (bytes_per_pixel == 1)
        {
            // The palette maps index i to grey level i, so one-byte pixels can be written directly
            // as brightness.
            for (int i = 0; i < 256; ++i)
            {
                unsigned char *entry = p + kBitmapHeaderBytes + 4 * i;
                entry[0] = entry[1] = entry[2] = static_cast<unsigned char>(i);
                entry[3] = 0;
            }
        }
        BITMAPFILEHEADER file{};
        file.bfType = kBitmapTypeBGR;
        file.bfSize = static_cast<uint32_t>(total);
        file.bfOffBits = header;
        BITMAPINFOHEADER info{};
        info.biSize = sizeof(BITMAPINFOHEADER);
        info.biWidth = size.width;
        info.biHeight = size.height;
        info.biPlanes = 1;
        info.biBitCount = static_cast<uint16_t>(8 * bytes_per_pixel);
        // The info header follows a 14-byte file header and is therefore not aligned for its
        // 32-bit fields; both are filled in as locals and copied as bytes.
        std::memcpy(p, &file, sizeof file);
        std::memcpy(p + sizeof file, &info, sizeof info);
        m_data = std::move(block);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// Accepts two powers of two, or two sizes that are both a power of two plus 2: 64 x 32 and 66 x 34
// pass, 66 x 64 does not. In the second form one of the two set bits must be the 2. Zero has no
// bit set and fails.
bool image_buffer::is_texture_size(uint32_t width, uint32_t height) noexcept
{
    const int pw = std::popcount(width);
    const int ph = std::popcount(height);
    if (pw == 1 && ph == 1)
        return true;
    return pw == 2 && ph == 2 && (width & 2) && (height & 2);
}

bool image_buffer::decode(image_buffer &target, const encoded_view &view, const size2i *size, int flags)
{
    const uint64_t n = view.size;
    const unsigned char *p = view.bytes;
    try
    {
        if (n < 2)
            return fail(platform::ERROR_BAD_FORMAT);
        bool ok = false;
        bool decided = false;
        // The first two bytes are joined high byte first, so the constants below read in file
        // order: 0x424D is "BM".
        const uint16_t v = static_cast<uint16_t>((p[0] << 8) | p[1]);
        if (v == 0)
        {
            // Icon files begin with 0, 0, 1, 0. The second test also lets through type 2, used by
            // cursors. If neither holds, the input stays undecided and goes on to the signature
            // tests below.
            if ((n > 4 && p[2] == 1) || (n >= 4 && p[3] == 0))
            {
                ok = image_codec::decode_icon(target, view, size, flags);
                decided = true;
            }
        }
        else if (v == 0x424D)
        {
            ok = image_codec::decode_bmp(target, view, flags);
            decided = true;
        }
        else if (v == 0x4949 || v == 0x4D4D)
        {
            ok = image_codec::decode_tiff(target, view, flags);
            decided = true;
        }
        else if (v == 0xFFD8)
        {
            ok = image_codec::decode_jpeg(target, view, flags);
            decided = true;
        }
        if (!decided)
        {
            // Input shorter than the signature is compared over the bytes it has, which keeps
            // memcmp inside the data.
            const size_t prefix = n < 8 ? static_cast<size_t>(n) : 8;
            if (std::memcmp(p, kPngSignature, prefix) == 0)
                ok = image_codec::decode_png(target, view, flags);
            else if (n >= 3 && std::memcmp(p, "GIF", 3) == 0)
                ok = image_codec::decode_gif(target, view, flags);
        }
        // An unknown format and a decoder that gave up report the same code; an exception of any
        // kind is reported as lack of memory below.
        return ok || fail(platform::ERROR_BAD_FORMAT);
    }
    catch (...)
    {
        return fail(platform::ERROR_OUTOFMEMORY);
    }
}

bool image_buffer::load(const void *bytes, uint64_t count, int flags)
{
    return decode(*this, view_of(bytes, count), nullptr, flags);
}

// The address of the by-value size stays valid for the whole call. decode hands it to the icon
// decoder alone; other formats ignore it.
bool image_buffer::load(const void *bytes, uint64_t count, size2i size, int flags)
{
    return decode(*this, view_of(bytes, count), &size, flags);
}

bool image_buffer::load(const xbuffer &buffer, int flags)
{
    return decode(*this, view_of(buffer), nullptr, flags);
}

bool image_buffer::load(const xbuffer &buffer, size2i size, int flags)
{
    return decode(*this, view_of(buffer), &size, flags);
}

bool image_buffer::load(const pathname &path, int flags)
{
    xbuffer bytes;
    // Decoding is not attempted when the file cannot be read, so in that case decode sets no error
    // code and the picture is unchanged.
    return bytes.load(path) && load(bytes, flags);
}

bool image_buffer::load(const pathname &path, size2i size, int flags)
{
    xbuffer bytes;
    return bytes.load(path) && load(bytes, size, flags);
}

bool image_buffer::load(const binary_resource &resource, int flags)
{
    // An empty resource needs no test here, as decode refuses fewer than two bytes before it reads
    // any.
    return load(resource.data(), resource.size(), flags);
}

bool image_buffer::load(const binary_resource &resource, size2i size, int flags)
{
    return load(resource.data(), resource.size(), size, flags);
}

bool image_buffer::load(HMODULE module, const char *name, const char *type, int flags)
{
    // The temporary resource lives until the full expression ends, so its bytes stay available
    // while they are decoded.
    return load(binary_resource(module, name, type), flags);
}

bool image_buffer::load(HMODULE module, const char *name, const char *type, size2i size, int flags)
{
    return load(binary_resource(module, name, type), size, flags);
}

bool image_buffer::load(HMODULE module, unsigned id, const char *type, int flags)
{
    // Keeps the low 16 bits, the range of integer resource ids: 0x10065 becomes 0x65, that is 101.
    return load(binary_resource(module, static_cast<int>(id & 0xFFFF), type), flags);
}

bool image_buffer::load(HMODULE module, unsigned id, const char *type, size2i size, int flags)
{
    return load(binary_resource(module, static_cast<int>(id & 0xFFFF), type), size, flags);
}

bool image_buffer::load(HMODULE module, const wchar_t *name, const wchar_t *type, int flags)
{
    return load(binary_resource(module, name, type), flags);
}

bool image_buffer::load(HMODULE module, const wchar_t *name, const wchar_t *type, size2i size, int flags)
{
    return load(binary_resource(module, name, type), size, flags);
}

bool image_buffer::load(HMODULE module, unsigned id, const wchar_t *type, int flags)
{
    return load(binary_resource(module, static_cast<int>(id & 0xFFFF), type), flags);
}

bool image_buffer::load(HMODULE module, unsigned id, const wchar_t *type, size2i size, int flags)
{
    return load(binary_resource(module, static_cast<int>(id & 0xFFFF), type), size, flags);
}

// Dimensions arrive as 64-bit values so that those beyond the signed 32-bit header fields are
// refused and not wrapped by the casts. The type is written last because image_buffer::create puts
// its own default there.
bool image_codec::create(image_buffer &image, int64_t width, int64_t height, int bytes_per_pixel, uint16_t type)
{
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX)
        return false;
    if (!image.create(size2i{static_cast<int32_t>(width), static_cast<int32_t>(height)}, bytes_per_pixel))
        return false;
    image.bf()->bfType = type;
    return true;
}

// Exchanges bytes 0 and 2 of each pixel in place, turning blue-first order into red-first or back;
// a second call undoes the first. Pixels need at least three bytes, row padding is left alone, and
// bfType is not changed.
void image_codec::swap_first_third(image_buffer &image, int bytes_per_pixel)
{
    const int64_t width = image.bi()->biWidth;
    const int64_t height = image.bi()->biHeight;
    const uint32_t stride = image.scanline_bytes();
    unsigned char *rows = image.pixels();
    for (int64_t y = 0; y < height; ++y)
    {
        unsigned char *p = rows + y * stride;
        for (int64_t x = 0; x < width; ++x, p += bytes_per_pixel)
            std::swap(p[0], p[2]);
    }
}
} // namespace ORVA
