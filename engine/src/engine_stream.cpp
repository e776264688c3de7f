/*
 * Moves raw bytes between savers or loaders and the caller's callbacks, passing the user pointer
 * along unchanged. Connect allocates the stream object and Disconnect frees it, leaving the user
 * data to the caller.
 */
#include "engine_stream.h"

#include "handles.h"

#include <new>

std::int64_t SkEngineStream::WriteTag(std::uint8_t tag)
{
    // The constructor falls back to the data callback, so a stream built without either ends up
    // here.
    if (!m_tag)
        return -1;
    return m_tag(m_user, &tag, 1);
}

std::int64_t SkEngineStream::Write(const void *bytes, std::int64_t count)
{
    if (!m_data)
        return -1;
    // The callback's buffer is not const because loading shares its type; saving never writes.
    return m_data(m_user, const_cast<void *>(bytes), count);
}

std::uint8_t SkEngineStream::ReadTag()
{
    // Stays 0 when the read moves nothing.
    std::uint8_t scratch = 0;
    Read(&scratch, 1);
    return scratch;
}

std::int64_t SkEngineStream::Read(void *bytes, std::int64_t count)
{
    if (!m_data)
        return -1;
    return m_data(m_user, bytes, count);
}

SK_API SkEngineStreamHandle SkEngineStream_Connect(void *user, SkStreamCallback data, SkStreamCallback tag)
{
    return ToHandle<SkEngineStreamHandle>(new (std::nothrow) SkEngineStream(user, data, tag));
}

SK_API void SkEngineStream_Disconnect(SkEngineStreamHandle stream)
{
    delete FromHandle<SkEngineStream>(stream);
}
