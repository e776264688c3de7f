// Small pieces the kernel's file code shares: the errno failure answer and the chunked C-stream
// write.
#pragma once

#include <platform/last_error.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>

namespace ORVA::detail
{
// Sets the thread's last error from errno and answers false.
inline bool fail_errno(platform::errno_target target = platform::errno_target::file)
{
    platform::set_last_error_from_errno(errno, target);
    return false;
}

// Writes count bytes to the stream in pieces of at most 4 MiB; answers how many were written,
// fewer than count when fwrite stopped short.
inline size_t write_in_chunks(std::FILE *file, const char *bytes, size_t count)
{
    constexpr size_t kChunk = 4 * 1024 * 1024;
    size_t written = 0;
    while (written < count)
    {
        const size_t ask = std::min(kChunk, count - written);
        const size_t n = std::fwrite(bytes + written, 1, ask, file);
        written += n;
        if (n < ask)
            break;
    }
    return written;
}
} // namespace ORVA::detail
