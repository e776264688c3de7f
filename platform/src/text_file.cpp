/*
 * Owns one C stream: open replaces any earlier one, write needs it open, and close may be
 * repeated.
 */
#include <platform/c_stream.h>
#include <platform/last_error.h>
#include <platform/text_file.h>
#include <platform/win32_codes.h>

#include <cerrno>

namespace platform
{
bool text_file::open(const std::string &os_name, const char *mode)
{
    // Done first, so a failed open also leaves the object closed.
    close();
    stream_mode parsed;
    if (!parse_stream_mode(mode, parsed))
    {
        set_last_error(ERROR_INVALID_PARAMETER);
        return false;
    }
    // A text-mode stream writes each LF as CR LF itself.
    m_file = open_stream(os_name, mode);
    if (m_file == nullptr)
    {
        set_last_error_from_errno(errno);
        return false;
    }
    m_text = parsed.text;
    return true;
}

bool text_file::write(const void *bytes, size_t count)
{
    if (m_file == nullptr)
    {
        set_last_error(ERROR_INVALID_HANDLE);
        return false;
    }
    return std::fwrite(bytes, 1, count, m_file) == count;
}

bool text_file::close()
{
    if (m_file == nullptr)
        return true;
    // fclose flushes buffered bytes, so false can mean that earlier successful writes did not
    // reach the file.
    const bool ok = std::fclose(m_file) == 0;
    m_file = nullptr;
    return ok;
}
} // namespace platform
