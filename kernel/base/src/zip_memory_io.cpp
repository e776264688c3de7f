// minizip's file functions over memory: reading from caller-owned bytes and writing into an
// xbuffer, both with 64-bit positions.
#include "zip_memory_io.h"

#include <orva/xbuffer.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace ORVA::detail
{
namespace
{
// position stays between 0 and count, since reads are cut to what is left and seek_position limits
// each seek; count - position therefore cannot wrap.
struct input_stream
{
    const unsigned char *bytes;
    uint64_t count;
    uint64_t position;
};

struct output_stream
{
    xbuffer *buffer;
    uint64_t position;
};

// The new position of a seek, or false when it is refused. Offsets arrive as 64-bit unsigned
// values; a negative offset is their two's complement.
bool seek_position(uint64_t position, uint64_t end, ZPOS64_T offset, int origin, uint64_t &out)
{
    uint64_t base;
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = end;
        break;
    default:
        return false;
    }
    const auto delta = static_cast<int64_t>(offset);
    if (delta >= 0)
    {
        // A seek past the end stops there and still succeeds: from 90 in 100 bytes, +20 gives 100.
        out = std::min(base + static_cast<uint64_t>(delta), end);
        return true;
    }
    // Adding 1 before negating keeps the smallest 64-bit value from overflowing. An offset of -3
    // gives -(-2) + 1 = 3, so from base 10 the new position is 7.
    const uint64_t back = static_cast<uint64_t>(-(delta + 1)) + 1;
    if (back > base)
        return false;
    out = base - back;
    return true;
}

voidpf ZCALLBACK input_open(voidpf, const void *source, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || source == nullptr)
        return nullptr;
    // Both fields are copied, so the memory_source may go away after the open, but the bytes it
    // points to must outlive the stream.
    const auto *memory = static_cast<const memory_source *>(source);
    return new (std::nothrow) input_stream{static_cast<const unsigned char *>(memory->bytes), memory->count, 0};
}

uLong ZCALLBACK input_read(voidpf, voidpf stream, void *buffer, uLong size)
{
    auto *in = static_cast<input_stream *>(stream);
    const uint64_t n = std::min<uint64_t>(size, in->count - in->position);
    std::memcpy(buffer, in->bytes + in->position, n);
    in->position += n;
    return static_cast<uLong>(n);
}

uLong ZCALLBACK input_write(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK input_tell(voidpf, voidpf stream)
{
    return static_cast<input_stream *>(stream)->position;
}

long ZCALLBACK input_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *in = static_cast<input_stream *>(stream);
    return seek_position(in->position, in->count, offset, origin, in->position) ? 0 : -1;
}

int ZCALLBACK input_close(voidpf, voidpf stream)
{
    delete static_cast<input_stream *>(stream);
    return 0;
}

int ZCALLBACK stream_error(voidpf, voidpf stream)
{
    return stream != nullptr ? 0 : -1;
}

voidpf ZCALLBACK output_open(voidpf, const void *target, int)
{
    if (target == nullptr)
        return nullptr;
    return new (std::nothrow) output_stream{static_cast<xbuffer *>(const_cast<void *>(target)), 0};
}

uLong ZCALLBACK output_read(voidpf, voidpf stream, void *buffer, uLong size)
{
    auto *out = static_cast<output_stream *>(stream);
    try
    {
        const uint64_t end = out->buffer->size();
        // The comparison guards the subtraction: the buffer belongs to the caller, and if it were
        // shorter than position, end - position would wrap to a huge count.
        const uint64_t n = out->position < end ? std::min<uint64_t>(size, end - out->position) : 0;
        if (n > 0)
            std::memcpy(buffer, out->buffer->data() + out->position, n);
        out->position += n;
        return static_cast<uLong>(n);
    }
    catch (...)
    {
        return 0;
    }
}

uLong ZCALLBACK output_write(voidpf, voidpf stream, const void *buffer, uLong size)
{
    auto *out = static_cast<output_stream *>(stream);
    // Exceptions must not pass through minizip's C code. The position moves after the copy, so a
    // failed resize leaves it where it was and the returned 0 reports the failure.
    try
    {
        const uint64_t end = out->position + size;
        // Bytes before the old end are overwritten in place: 4 bytes at position 8 of a 10-byte
        // buffer resize it to 12.
        if (end > out->buffer->size())
            out->buffer->resize(end, 0);
        std::memcpy(out->buffer->data() + out->position, buffer, size);
        out->position = end;
        return size;
    }
    catch (...)
    {
        return 0;
    }
}

ZPOS64_T ZCALLBACK output_tell(voidpf, voidpf stream)
{
    return static_cast<output_stream *>(stream)->position;
}

long ZCALLBACK output_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *out = static_cast<output_stream *>(stream);
    return seek_position(out->position, out->buffer->size(), offset, origin, out->position) ? 0 : -1;
}

int ZCALLBACK output_close(voidpf, voidpf stream)
{
    // Frees the stream state alone; the xbuffer and what was written to it stay with the caller.
    delete static_cast<output_stream *>(stream);
    return 0;
}
} // namespace

zlib_filefunc64_def memory_input_functions()
{
    // Entries follow the field order of zlib_filefunc64_def. The last is the opaque pointer that
    // each callback receives first and ignores.
    return {input_open, input_read, input_write, input_tell, input_seek, input_close, stream_error, nullptr};
}

zlib_filefunc64_def memory_output_functions()
{
    return {output_open, output_read, output_write, output_tell, output_seek, output_close, stream_error, nullptr};
}
} // namespace ORVA::detail
