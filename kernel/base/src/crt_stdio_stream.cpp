#include <orva/crt_stdio_stream.h>

namespace ORVA::intl
{
// glibc's read-only memory stream stands in for a hand-filled stream record: it reads the bytes
// to their end, then reports end of file, and seeks within them.
std::FILE *crt_stdio_stream::init(const void *data, int length)
{
    close();
    if (length < 0)
        return nullptr;
    // fmemopen never writes through a stream opened for reading.
    m_stream = ::fmemopen(const_cast<void *>(data), static_cast<size_t>(length), "rb");
    return m_stream;
}

void crt_stdio_stream::clear_eof() noexcept
{
    if (m_stream)
        std::clearerr(m_stream);
}

void crt_stdio_stream::close() noexcept
{
    if (m_stream)
        std::fclose(m_stream);
    m_stream = nullptr;
}
} // namespace ORVA::intl
