#include <platform/c_stream.h>
#include <platform/last_error.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform
{
namespace
{
// --- Text-mode cookie streams -----------------------------------------------------------------

// The raw bytes read ahead of the translation: a CR at the end of a read waits here for the byte
// that decides whether it is half of a CR LF.
constexpr size_t kRawSize = 8192;
// Input bytes translated per write call; their output takes at most twice as many.
constexpr size_t kCopyChunk = 4096;

struct text_cookie
{
    int fd = -1;
    std::FILE *stream = nullptr;
    size_t pos = 0; // next raw byte to translate
    size_t len = 0; // raw bytes held
    bool eof = false;
    char raw[kRawSize];
};

// The descriptors of the text-mode streams, whose fileno is -1. An entry goes before its stream
// is freed, so a later stream at the same address never finds a stale descriptor.
struct cookie_registry
{
    std::mutex lock;
    std::unordered_map<std::FILE *, int> descriptors;
};

// Never destroyed: a stream closed by another static object's destructor at exit still finds it.
cookie_registry &the_cookies()
{
    static cookie_registry *const r = new cookie_registry;
    return *r;
}

ssize_t read_some(int fd, char *buffer, size_t count)
{
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, count);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool write_all(int fd, const char *bytes, size_t count)
{
    while (count != 0)
    {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Delivers translated bytes; reads more only while nothing has been delivered, so a terminal or
// pipe is never waited on for bytes the caller did not need.
ssize_t text_read(void *c, char *buffer, size_t size)
{
    text_cookie &k = *static_cast<text_cookie *>(c);
    size_t out = 0;
    for (;;)
    {
        while (out < size && k.pos < k.len)
        {
            const char *start = k.raw + k.pos;
            const size_t span = std::min(k.len - k.pos, size - out);
            const void *cr = std::memchr(start, '\r', span);
            const size_t run = cr ? static_cast<size_t>(static_cast<const char *>(cr) - start) : span;
            std::memcpy(buffer + out, start, run);
            out += run;
            k.pos += run;
            if (cr == nullptr)
                continue;
            if (k.pos + 1 < k.len)
            {
                const bool pair = k.raw[k.pos + 1] == '\n';
                buffer[out++] = pair ? '\n' : '\r';
                k.pos += pair ? 2 : 1;
            }
            else if (k.eof)
            {
                buffer[out++] = '\r';
                ++k.pos;
            }
            else
                break; // its partner comes with the next read
        }
        if (out != 0 || size == 0)
            return static_cast<ssize_t>(out);
        if (k.eof && k.pos >= k.len)
            return 0;
        // Keep the waiting CR (if any) at the front and read behind it.
        std::memmove(k.raw, k.raw + k.pos, k.len - k.pos);
        k.len -= k.pos;
        k.pos = 0;
        const ssize_t n = read_some(k.fd, k.raw + k.len, kRawSize - k.len);
        if (n < 0)
            return -1;
        if (n == 0)
            k.eof = true;
        k.len += static_cast<size_t>(n);
    }
}

ssize_t text_write(void *c, const char *buffer, size_t size)
{
    text_cookie &k = *static_cast<text_cookie *>(c);
    char out[2 * kCopyChunk];
    size_t done = 0;
    while (done < size)
    {
        const size_t n = std::min(size - done, kCopyChunk);
        size_t m = 0;
        for (size_t i = 0; i < n; ++i)
        {
            const char ch = buffer[done + i];
            if (ch == '\n')
                out[m++] = '\r';
            out[m++] = ch;
        }
        if (!write_all(k.fd, out, m))
            return static_cast<ssize_t>(done);
        done += n;
    }
    return static_cast<ssize_t>(done);
}

int text_seek(void *c, off64_t *offset, int whence)
{
    text_cookie &k = *static_cast<text_cookie *>(c);
    const off64_t raw = ::lseek64(k.fd, 0, SEEK_CUR);
    if (raw < 0)
        return -1;
    // Bytes read ahead but not delivered still count as unread.
    const off64_t here = raw - static_cast<off64_t>(k.len - k.pos);
    if (whence == SEEK_CUR && *offset == 0)
    {
        *offset = here;
        return 0;
    }
    off64_t target = *offset;
    if (whence == SEEK_CUR)
    {
        target += here;
        whence = SEEK_SET;
    }
    const off64_t result = ::lseek64(k.fd, target, whence);
    if (result < 0)
        return -1;
    k.pos = k.len = 0;
    k.eof = false;
    *offset = result;
    return 0;
}

int text_close(void *c)
{
    text_cookie *k = static_cast<text_cookie *>(c);
    {
        cookie_registry &r = the_cookies();
        const std::lock_guard<std::mutex> guard(r.lock);
        r.descriptors.erase(k->stream);
    }
    const int result = ::close(k->fd);
    delete k;
    return result;
}

bool access_allows(int fd, const stream_mode &mode)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    const int have = flags & O_ACCMODE;
    const int want = mode.open_flags & O_ACCMODE;
    if (have == O_RDWR || have == want)
        return true;
    errno = EINVAL;
    return false;
}
} // namespace

bool parse_stream_mode(const char *mode, stream_mode &out)
{
    out = stream_mode{};
    if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a'))
    {
        errno = EINVAL;
        return false;
    }
    bool plus = false;
    for (const char *p = mode + 1; *p; ++p)
    {
        if (*p == '+')
            plus = true;
        else if (*p == 'b')
            out.text = false;
        else if (*p == 't')
            out.text = true;
        else
        {
            errno = EINVAL;
            return false;
        }
    }
    const int access = plus ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    const int create = mode[0] == 'r' ? 0 : (O_CREAT | (mode[0] == 'w' ? O_TRUNC : O_APPEND));
    out.open_flags = access | create;
    out.base[0] = mode[0];
    out.base[1] = plus ? '+' : 0;
    return true;
}

int open_descriptor(const std::string &os_name, int open_flags, int permission)
{
    set_crt_dos_error(0);
    const int fd = ::open(os_name.c_str(), open_flags | O_CLOEXEC, permission);
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

std::FILE *stream_from_descriptor(int fd, const char *mode)
{
    set_crt_dos_error(0);
    stream_mode m;
    if (!parse_stream_mode(mode, m) || !access_allows(fd, m))
        return nullptr;
    if (!m.text)
        return ::fdopen(fd, m.base);
    text_cookie *k = new (std::nothrow) text_cookie;
    if (k != nullptr)
        k->fd = fd;
    if (k == nullptr)
    {
        errno = ENOMEM;
        return nullptr;
    }
    const cookie_io_functions_t io{text_read, text_write, text_seek, text_close};
    cookie_registry &r = the_cookies();
    const std::lock_guard<std::mutex> guard(r.lock);
    std::FILE *stream = ::fopencookie(k, m.base, io);
    if (stream == nullptr)
    {
        delete k;
        errno = ENOMEM;
        return nullptr;
    }
    k->stream = stream;
    r.descriptors[stream] = fd;
    return stream;
}

std::FILE *open_stream(const std::string &os_name, const char *mode)
{
    stream_mode m;
    if (!parse_stream_mode(mode, m))
        return nullptr;
    const int fd = open_descriptor(os_name, m.open_flags, 0666);
    if (fd < 0)
        return nullptr;
    std::FILE *stream = stream_from_descriptor(fd, mode);
    if (stream == nullptr)
    {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return stream;
}

int stream_descriptor(std::FILE *stream)
{
    if (stream == nullptr)
        return -1;
    const int fd = ::fileno(stream);
    if (fd >= 0)
        return fd;
    cookie_registry &r = the_cookies();
    const std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.descriptors.find(stream);
    return it == r.descriptors.end() ? -1 : it->second;
}

int64_t stream_file_length(std::FILE *stream)
{
    const int fd = stream_descriptor(stream);
    if (fd < 0)
    {
        errno = EBADF;
        return -1;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}
} // namespace platform
