// A block of bytes in memory presented as a read-only C stream: reading ends at the data's end
// with end of file. The bytes are not copied and must outlive the stream.
#pragma once

#include <cstdio>

namespace ORVA::intl
{
class crt_stdio_stream
{
public:
    crt_stdio_stream() noexcept = default;
    ~crt_stdio_stream() { close(); }
    // A live stream cannot be duplicated.
    crt_stdio_stream(const crt_stdio_stream &) = delete;
    crt_stdio_stream &operator=(const crt_stdio_stream &) = delete;

    // Opens the stream over length bytes at data (a stream opened before is closed); null for a
    // negative length or when no stream could be made.
    std::FILE *init(const void *data, int length);
    // Clears the end-of-file state, so that reading may continue after a seek.
    void clear_eof() noexcept;

    operator std::FILE *() const noexcept { return m_stream; }
    std::FILE *operator->() const noexcept { return m_stream; }

private:
    void close() noexcept;

    std::FILE *m_stream = nullptr;
};
} // namespace ORVA::intl
