#include "stream_names.h"

#include <orva/pathname.h>
#include <orva/stdio_file.h>

#include <platform/c_stream.h>
#include <platform/last_error.h>
#include <platform/os_path.h>
#include <platform/win32_codes.h>

#include <unistd.h>

#include <cerrno>
#include <climits>

namespace ORVA
{
bool stream_os_name(const wchar_t *name, std::string &out)
{
    if (platform::to_os_name(name ? name : L"", out) && !out.empty())
        return true;
    errno = platform::get_last_error() == platform::ERROR_INVALID_NAME ? EINVAL : ENOENT;
    return false;
}

bool stream_os_name(const char *name, std::string &out)
{
    // The bytes pass the boundary unchanged; separators and roots are read as for wide names.
    return stream_os_name(platform::from_os_name(name ? name : "").c_str(), out);
}

bool narrow_mode(const wchar_t *mode, std::string &out)
{
    out.clear();
    for (const wchar_t *p = mode; p && *p; ++p)
    {
        if (*p >= 0x80)
            break;
        out.push_back(static_cast<char>(*p));
    }
    if (mode != nullptr && out.size() == std::char_traits<wchar_t>::length(mode))
        return true;
    errno = EINVAL;
    return false;
}

namespace
{
std::FILE *open_wide(const wchar_t *name, const wchar_t *mode)
{
    std::string os_name, letters;
    if (!stream_os_name(name, os_name) || !narrow_mode(mode, letters))
        return nullptr;
    return platform::open_stream(os_name, letters.c_str());
}

bool no_stream()
{
    errno = EBADF;
    return false;
}
} // namespace

stdio_file::stdio_file(stdio_file &&other) noexcept : m_stream(other.m_stream)
{
    other.m_stream = nullptr;
}

stdio_file &stdio_file::operator=(stdio_file &&other)
{
    if (this != &other)
    {
        close();
        m_stream = other.m_stream;
        other.m_stream = nullptr;
    }
    return *this;
}

stdio_file::~stdio_file()
{
    if (m_stream != nullptr)
        std::fclose(m_stream);
}

bool stdio_file::open(const pathname &path, const wchar_t *mode, int open_flags, int permission,
                      int share_flags)
{
    return open(path.c_str(), mode, open_flags, permission, share_flags);
}

bool stdio_file::open(const wchar_t *name, const wchar_t *mode, int open_flags, int permission, int)
{
    close();
    std::string os_name, letters;
    if (!stream_os_name(name, os_name) || !narrow_mode(mode, letters))
        return false;
    const int fd = platform::open_descriptor(os_name, open_flags, permission);
    if (fd < 0)
        return false;
    m_stream = platform::stream_from_descriptor(fd, letters.c_str());
    if (m_stream == nullptr)
    {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    return true;
}

bool stdio_file::open(const pathname &path, const wchar_t *mode, int share_flags)
{
    return open(path.c_str(), mode, share_flags);
}

bool stdio_file::open(const wchar_t *name, const wchar_t *mode, int)
{
    close();
    m_stream = open_wide(name, mode);
    return m_stream != nullptr;
}

bool stdio_file::open(const pathname &path, const wchar_t *mode)
{
    return open(path.c_str(), mode);
}

bool stdio_file::open(const wchar_t *name, const wchar_t *mode)
{
    close();
    m_stream = open_wide(name, mode);
    return m_stream != nullptr;
}

bool stdio_file::open(const char *name, const char *mode)
{
    close();
    std::string os_name;
    if (!stream_os_name(name, os_name))
        return false;
    m_stream = platform::open_stream(os_name, mode);
    return m_stream != nullptr;
}

bool stdio_file::close()
{
    if (m_stream == nullptr)
        return true;
    const int result = std::fclose(m_stream);
    m_stream = nullptr;
    return result == 0;
}

bool stdio_file::seek(int32_t offset, int origin)
{
    return m_stream ? std::fseek(m_stream, offset, origin) == 0 : no_stream();
}

bool stdio_file::seek64(int64_t offset, int origin)
{
    return m_stream ? ::fseeko64(m_stream, offset, origin) == 0 : no_stream();
}

int32_t stdio_file::getpos()
{
    if (m_stream == nullptr)
    {
        errno = EBADF;
        return -1;
    }
    const long position = std::ftell(m_stream);
    if (position > INT32_MAX)
    {
        errno = EOVERFLOW;
        return -1;
    }
    return static_cast<int32_t>(position);
}

void stdio_file::rewind()
{
    if (m_stream != nullptr)
        std::rewind(m_stream);
}

int64_t stdio_file::file_length()
{
    return platform::stream_file_length(m_stream);
}
} // namespace ORVA
