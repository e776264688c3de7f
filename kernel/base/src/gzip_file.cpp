#include "stream_names.h"

#include <orva/pathname.h>
#include <orva/stdio_file.h>

#include <platform/c_stream.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace ORVA
{
namespace
{
constexpr size_t kDirectChunk = 4 * 1024 * 1024;

std::FILE *as_stream(void *handle)
{
    return static_cast<std::FILE *>(handle);
}

gzFile as_gz(void *handle)
{
    return static_cast<gzFile>(handle);
}
} // namespace

int gzip_file::open_descriptor(const wchar_t *name, const wchar_t *mode)
{
    std::string letters;
    if (!narrow_mode(mode, letters))
        return -1;
    int flags = -1;
    for (const char c : letters)
    {
        if (c == '+')
        {
            errno = EINVAL;
            return -1;
        }
        if (c == 'r')
            flags = O_RDONLY;
        else if (c == 'w')
            flags = O_WRONLY | O_CREAT | O_TRUNC;
        else if (c == 'a')
            flags = O_WRONLY | O_CREAT | O_APPEND;
    }
    std::string os_name;
    if (flags < 0)
    {
        errno = EINVAL;
        return -1;
    }
    if (!stream_os_name(name, os_name))
        return -1;
    return platform::open_descriptor(os_name, flags, 0666);
}

bool gzip_file::open(const wchar_t *name, const wchar_t *mode, bool direct)
{
    close();
    m_direct = direct;
    if (direct)
    {
        std::string os_name, letters;
        if (!stream_os_name(name, os_name) || !narrow_mode(mode, letters))
            return false;
        m_handle = platform::open_stream(os_name, letters.c_str());
        return m_handle != nullptr;
    }
    const int fd = open_descriptor(name, mode);
    if (fd < 0)
        return false;
    std::string letters;
    narrow_mode(mode, letters);
    m_handle = gzdopen(fd, letters.c_str());
    if (m_handle == nullptr)
    {
        ::close(fd);
        return false;
    }
    return true;
}

bool gzip_file::open(const char *name, const char *mode, bool direct)
{
    close();
    m_direct = direct;
    std::string os_name;
    if (!stream_os_name(name, os_name))
        return false;
    if (direct)
    {
        m_handle = platform::open_stream(os_name, mode);
        return m_handle != nullptr;
    }
    // "e": the descriptor zlib opens is not inherited by child processes either.
    const std::string letters = std::string(mode ? mode : "") + "e";
    m_handle = gzopen(os_name.c_str(), letters.c_str());
    return m_handle != nullptr;
}

bool gzip_file::open(const pathname &path, const wchar_t *mode, bool direct)
{
    return open(path.c_str(), mode, direct);
}

bool gzip_file::close()
{
    if (m_handle == nullptr)
        return true;
    void *handle = m_handle;
    m_handle = nullptr;
    return m_direct ? std::fclose(as_stream(handle)) == 0 : gzclose(as_gz(handle)) == Z_OK;
}

int gzip_file::read(void *buffer, unsigned count)
{
    if (m_handle == nullptr || count > INT_MAX)
        return -1;
    if (!m_direct)
        return gzread(as_gz(m_handle), buffer, count);
    return static_cast<int>(std::fread(buffer, 1, count, as_stream(m_handle)));
}

int gzip_file::write(const void *buffer, unsigned count)
{
    if (m_handle == nullptr || count > INT_MAX)
        return -1;
    if (!m_direct)
        return gzwrite(as_gz(m_handle), buffer, count);
    const char *bytes = static_cast<const char *>(buffer);
    size_t written = 0;
    while (written < count)
    {
        const size_t chunk = std::min<size_t>(count - written, kDirectChunk);
        const size_t n = std::fwrite(bytes + written, 1, chunk, as_stream(m_handle));
        written += n;
        if (n < chunk)
            break;
    }
    return static_cast<int>(written);
}

bool gzip_file::seek(int32_t offset, int origin)
{
    return seek64(offset, origin);
}

bool gzip_file::seek64(int64_t offset, int origin)
{
    if (m_handle == nullptr)
        return false;
    if (m_direct)
        return ::fseeko64(as_stream(m_handle), offset, origin) == 0;
    return gzseek(as_gz(m_handle), static_cast<z_off_t>(offset), origin) != -1;
}

bool gzip_file::is_direct() const
{
    if (m_direct)
        return true;
    return m_handle != nullptr && gzdirect(as_gz(m_handle)) != 0;
}

int64_t gzip_file::getpos() const
{
    if (m_handle == nullptr)
        return -1;
    if (m_direct)
        return ::ftello64(as_stream(m_handle));
    return gztell(as_gz(m_handle));
}

int64_t gzip_file::get_offset() const
{
    if (m_handle == nullptr)
        return -1;
    if (m_direct)
        return ::ftello64(as_stream(m_handle));
    return gzoffset(as_gz(m_handle));
}
} // namespace ORVA
