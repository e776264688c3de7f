#include <platform/last_error.h>
#include <platform/text_file.h>
#include <platform/win32_codes.h>

#include <cerrno>
#include <cstring>

namespace platform
{
bool text_file::open(const std::string &os_name, const char *mode)
{
    close();
    if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a'))
    {
        set_last_error(ERROR_INVALID_PARAMETER);
        return false;
    }
    // glibc reads the mode letters it knows; 't' is ours, and "e" keeps the descriptor out of
    // child processes.
    std::string os_mode(1, mode[0]);
    bool text = true;
    for (const char *p = mode + 1; *p; ++p)
    {
        if (*p == '+')
            os_mode.push_back('+');
        else if (*p == 'b')
            text = false;
        else if (*p == 't')
            text = true;
        else
        {
            set_last_error(ERROR_INVALID_PARAMETER);
            return false;
        }
    }
    os_mode.push_back('e');
    m_file = std::fopen(os_name.c_str(), os_mode.c_str());
    if (m_file == nullptr)
    {
        set_last_error_from_errno(errno);
        return false;
    }
    m_text = text;
    return true;
}

bool text_file::write(const void *bytes, size_t count)
{
    if (m_file == nullptr)
    {
        set_last_error(ERROR_INVALID_HANDLE);
        return false;
    }
    const char *p = static_cast<const char *>(bytes);
    if (!m_text)
        return std::fwrite(p, 1, count, m_file) == count;
    const char *end = p + count;
    while (p < end)
    {
        const void *lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char *stop = lf ? static_cast<const char *>(lf) : end;
        const size_t n = static_cast<size_t>(stop - p);
        if (n != 0 && std::fwrite(p, 1, n, m_file) != n)
            return false;
        if (lf == nullptr)
            break;
        if (std::fwrite("\r\n", 1, 2, m_file) != 2)
            return false;
        p = stop + 1;
    }
    return true;
}

bool text_file::close()
{
    if (m_file == nullptr)
        return true;
    const bool ok = std::fclose(m_file) == 0;
    m_file = nullptr;
    return ok;
}
} // namespace platform
