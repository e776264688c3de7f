// xbuffer: one gzip member (RFC 1952) compressed and decompressed in memory through zlib's raw
// deflate streams; the member's header and trailer are read and written here.
#include "xbuffer_limits.h"

#include <orva/xbuffer.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace ORVA
{
namespace
{
constexpr unsigned char kHeader[10] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x0B};
constexpr size_t kHeaderSize = sizeof kHeader;
constexpr size_t kTrailerSize = 8;
// Header flags: FHCRC and the reserved bits are refused, FTEXT is ignored.
constexpr unsigned kRefusedFlags = 0xE2;
constexpr unsigned kFlagExtra = 0x04;
constexpr unsigned kFlagName = 0x08;
constexpr unsigned kFlagComment = 0x10;
// Input and output move through the streams in windows of this size.
constexpr size_t kWindow = 256;
// A stated ISIZE sizes the output only when it is this many times the input or less.
constexpr uint64_t kMaxStatedRatio = 50;

uint32_t read_le32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void write_le32(char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>(v >> (8 * i));
}

// The start of the compressed data after an acceptable member header in [begin, end); null when
// the header is refused. The walk never passes end.
const unsigned char *gzip_data_start(const unsigned char *begin, const unsigned char *end)
{
    if (end - begin <= 18 || begin[0] != 0x1F || begin[1] != 0x8B || begin[2] != 0x08)
        return nullptr;
    const unsigned flags = begin[3];
    if (flags & kRefusedFlags)
        return nullptr;
    const unsigned char *p = begin + kHeaderSize;
    if ((flags & kFlagExtra) && end - p >= 2)
    {
        const size_t length = static_cast<size_t>(p[0]) | static_cast<size_t>(p[1]) << 8;
        p += 2;
        if (length > static_cast<size_t>(end - p))
            return nullptr;
        p += length;
    }
    for (const unsigned flag : {kFlagName, kFlagComment})
    {
        if ((flags & flag) && p < end)
        {
            const void *zero = std::memchr(p, 0, static_cast<size_t>(end - p));
            if (zero == nullptr)
                return nullptr;
            p = static_cast<const unsigned char *>(zero) + 1;
        }
    }
    return p;
}

// Hands the next window of [next, end) to the stream.
void next_input(z_stream &zs, const unsigned char *&next, const unsigned char *end)
{
    const size_t n = std::min<size_t>(static_cast<size_t>(end - next), kWindow);
    zs.next_in = const_cast<Bytef *>(next);
    zs.avail_in = static_cast<uInt>(n);
    next += n;
}

// A raw zlib stream, ended on every path; end() reports whether ending succeeded.
template <int (*End)(z_streamp)> struct raw_stream
{
    z_stream zs{};
    bool active = false;
    ~raw_stream()
    {
        if (active)
            End(&zs);
    }
    bool end()
    {
        active = false;
        return End(&zs) == Z_OK;
    }
};

// Hands the stream the next output window of out from handed on, first growing out by up to
// 256 bytes when every byte has been handed out; false when out would outgrow a buffer.
bool next_output(xbuffer &out, z_stream &zs, uint64_t &handed)
{
    if (handed == out.size())
    {
        const uint64_t step = std::min<uint64_t>(std::max<uint64_t>(out.size(), 1), kWindow);
        if (out.size() + step >= kMaxBufferSize)
            return false;
        out.resize(out.size() + step);
    }
    const size_t n = std::min<uint64_t>(out.size() - handed, kWindow);
    zs.next_out = reinterpret_cast<Bytef *>(out.data() + handed);
    zs.avail_out = static_cast<uInt>(n);
    handed += n;
    return true;
}
// Runs a stream to its end through windows of input from next and of output into out; step
// makes one inflate or deflate call. False for any result but Z_OK and Z_STREAM_END.
template <class Step>
bool run_windows(xbuffer &out, z_stream &zs, const unsigned char *&next, const unsigned char *end,
                 uint64_t &handed, Step step)
{
    next_input(zs, next, end);
    if (!next_output(out, zs, handed))
        return false;
    for (;;)
    {
        const int r = step();
        if (r == Z_STREAM_END)
            return true;
        if (r != Z_OK)
            return false;
        if (zs.avail_in == 0)
            next_input(zs, next, end);
        if (zs.avail_out == 0 && !next_output(out, zs, handed))
            return false;
    }
}
} // namespace

bool xbuffer::is_gzipped() const
{
    const unsigned char *begin = reinterpret_cast<const unsigned char *>(cdata());
    return gzip_data_start(begin, begin + size()) != nullptr;
}

bool xbuffer::inflate(xbuffer &out) const
{
    // out may be this buffer: the source block lives on in keep.
    const xbuffer keep(*this);
    return out.inflate(keep.cdata(), keep.size());
}

bool xbuffer::inflate(const void *bytes, size_t count)
{
    const unsigned char *begin = static_cast<const unsigned char *>(bytes);
    const unsigned char *end = begin + count;
    const unsigned char *start = gzip_data_start(begin, end);
    if (start == nullptr || start >= end)
        return false;
    const xbuffer keep = holds(bytes) ? *this : xbuffer();

    empty_output();
    const uint64_t stated = read_le32(end - 4);
    if (count <= stated && stated < kMaxStatedRatio * count && stated < kMaxBufferSize)
        resize(stated, 1);
    else
    {
        resize(std::min<uint64_t>(count, kMaxBufferSize - 1));
        resize(capacity());
    }
    data();

    raw_stream<inflateEnd> s;
    if (inflateInit2(&s.zs, -MAX_WBITS) != Z_OK)
        return false;
    s.active = true;
    const unsigned char *next = start;
    uint64_t handed = 0;
    if (!run_windows(*this, s.zs, next, end, handed, [&] { return ::inflate(&s.zs, Z_NO_FLUSH); }))
        return false;
    const uint64_t produced = s.zs.total_out;
    const unsigned char *trailer = start + s.zs.total_in;
    if (!s.end())
        return false;
    resize(produced);
    if (static_cast<size_t>(end - trailer) < kTrailerSize)
        return false;
    const uint32_t crc =
        static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef *>(cdata()), produced));
    return crc == read_le32(trailer) && static_cast<uint32_t>(produced) == read_le32(trailer + 4);
}

bool xbuffer::deflate(xbuffer &out, int level) const
{
    const xbuffer keep(*this);
    return out.deflate(keep.cdata(), keep.size(), level);
}

bool xbuffer::deflate(const void *bytes, size_t count, int level)
{
    const xbuffer keep = holds(bytes) ? *this : xbuffer();
    empty_output();
    resize(1024);
    std::memcpy(data(), kHeader, kHeaderSize);
    level = level < 0 ? Z_DEFAULT_COMPRESSION : std::min(level, 9);

    raw_stream<deflateEnd> s;
    if (deflateInit2(&s.zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    s.active = true;
    const unsigned char *next = static_cast<const unsigned char *>(bytes);
    const unsigned char *end = next + count;
    uint64_t handed = kHeaderSize;
    // Z_FINISH once every input byte has been consumed.
    const auto step = [&]
    { return ::deflate(&s.zs, s.zs.avail_in == 0 && next == end ? Z_FINISH : Z_NO_FLUSH); };
    if (!run_windows(*this, s.zs, next, end, handed, step))
        return false;
    const uint64_t produced = kHeaderSize + s.zs.total_out;
    if (!s.end() || produced + kTrailerSize >= kMaxBufferSize)
        return false;
    char *p = resize(produced + kTrailerSize) + produced;
    write_le32(p, static_cast<uint32_t>(crc32_z(0, static_cast<const Bytef *>(bytes), count)));
    write_le32(p + 4, static_cast<uint32_t>(count));
    return true;
}
} // namespace ORVA
