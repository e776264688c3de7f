#include "file_helpers.h"

#include <orva/frame.h>
#include <orva/kernel_strings.h>
#include <orva/message_texts.h>
#include <orva/stdio_file_ex.h>

#include <platform/codepage.h>
#include <platform/last_error.h>
#include <platform/text_format.h>
#include <platform/win32_codes.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <string>

namespace ORVA
{
namespace
{
// The run time's share flags: others may read but not write, and no restriction.
constexpr int kShareDenyWrite = 0x80;
constexpr int kShareDenyNone = 0x40;

struct crt_error_entry
{
    int crt_errno;
    uint32_t code;
};

// The run time's C error numbers and the Win32 codes they stand for, in the run time's order.
constexpr crt_error_entry kCrtErrors[] = {
    {EPERM, platform::ERROR_INVALID_OPERATION},
    {ENOENT, platform::ERROR_FILE_NOT_FOUND},
    {EIO, platform::ERROR_IO_DEVICE},
    {E2BIG, platform::ERROR_BAD_ENVIRONMENT},
    {ENOEXEC, platform::ERROR_BAD_FORMAT},
    {EBADF, platform::ERROR_INVALID_HANDLE},
    {ECHILD, platform::ERROR_WAIT_NO_CHILDREN},
    {EAGAIN, platform::ERROR_NO_PROC_SLOTS},
    {ENOMEM, platform::ERROR_NOT_ENOUGH_MEMORY},
    {EACCES, platform::ERROR_ACCESS_DENIED},
    {EFAULT, platform::ERROR_INVALID_ADDRESS},
    {EBUSY, platform::ERROR_BUSY},
    {EEXIST, platform::ERROR_FILE_EXISTS},
    {EXDEV, platform::ERROR_NOT_SAME_DEVICE},
    {ENODEV, platform::ERROR_BAD_UNIT},
    {ENOTDIR, platform::ERROR_ACCESS_DENIED},
    {EISDIR, platform::ERROR_ACCESS_DENIED},
    {EINVAL, platform::ERROR_INVALID_PARAMETER},
    {ENFILE, platform::ERROR_TOO_MANY_OPEN_FILES},
    {EMFILE, platform::ERROR_TOO_MANY_OPEN_FILES},
    {ENOTTY, platform::ERROR_INVALID_CATEGORY},
    {ENOSPC, platform::ERROR_DISK_FULL},
    {ESPIPE, platform::ERROR_SEEK_ON_DEVICE},
    {EROFS, platform::ERROR_ACCESS_DENIED},
    {EMLINK, platform::ERROR_TOO_MANY_LINKS},
    {EPIPE, platform::ERROR_BROKEN_PIPE},
    {ENAMETOOLONG, platform::ERROR_FILENAME_EXCED_RANGE},
    {ENOSYS, platform::ERROR_CALL_NOT_IMPLEMENTED},
    {ENOTEMPTY, platform::ERROR_DIR_NOT_EMPTY},
};

// Formats into text by the kernel's dialect; the length, or -1 when the format is refused.
template <class Ch> int format_to(std::basic_string<Ch> &text, const Ch *format, va_list args)
{
    return platform::vformat_string(text, format, args) ? static_cast<int>(text.size()) : -1;
}
} // namespace

stdio_file_ex::stdio_file_ex(stdio_file_ex &&other) noexcept
    : stdio_file(std::move(other)), m_filename(other.m_filename), m_message(other.m_message),
      m_raw_message(other.m_raw_message), m_os_error(other.m_os_error), m_failed(other.m_failed)
{
}

stdio_file_ex &stdio_file_ex::operator=(stdio_file_ex &&other)
{
    if (this != &other)
    {
        stdio_file::operator=(std::move(other));
        m_filename = other.m_filename;
        m_message = other.m_message;
        m_raw_message = other.m_raw_message;
        m_os_error = other.m_os_error;
        m_failed = other.m_failed;
    }
    return *this;
}

stdio_file_ex::~stdio_file_ex()
{
    close();
}

bool stdio_file_ex::close()
{
    if (stdio_file::close())
        return true;
    set_crt_error();
    return false;
}

bool stdio_file_ex::seek(int32_t offset, int origin)
{
    if (stdio_file::seek(offset, origin))
        return true;
    set_crt_error();
    return false;
}

bool stdio_file_ex::seek64(int64_t offset, int origin)
{
    if (stdio_file::seek64(offset, origin))
        return true;
    set_crt_error();
    return false;
}

bool stdio_file_ex::open(const pathname &path, const wchar_t *mode, bool ask, int share_flags)
{
    m_filename = path;
    const bool defaulted = share_flags == -1;
    int share = defaulted ? kShareDenyWrite : share_flags;
    unsigned style = defaulted ? platform::MB_ABORTRETRYIGNORE : platform::MB_RETRYCANCEL;
    for (;;)
    {
        if (open(path.c_str(), mode, share))
        {
            m_failed = false;
            return true;
        }
        set_crt_error();
        const uint32_t dos_error = platform::get_crt_dos_error();
        const bool violation =
            dos_error == platform::ERROR_SHARING_VIOLATION || dos_error == platform::ERROR_LOCK_VIOLATION;
        if (!ask || !violation || m_message.IsEmpty())
            return false;
        const int answer = ORVAMessageBox(m_message, style | platform::MB_ICONWARNING);
        clear_error_message();
        if (answer == platform::IDIGNORE)
        {
            style = platform::MB_RETRYCANCEL;
            share = kShareDenyNone;
        }
        else if (answer != platform::IDRETRY)
            return false;
    }
}

bool stdio_file_ex::open(const wchar_t *name, const wchar_t *mode, bool ask, int share_flags)
{
    return open(pathname(name), mode, ask, share_flags);
}

// --- Items ----------------------------------------------------------------------------------

bool stdio_file_ex::items_total(size_t item_size, size_t count, size_t &total)
{
    total = 0;
    if (item_size == 0 || count == 0)
        return true;
    if (__builtin_mul_overflow(item_size, count, &total))
    {
        total = 0;
        set_crt_error(EINVAL);
        return false;
    }
    if (m_stream != nullptr)
        return true;
    set_crt_error(EBADF);
    return false;
}

bool stdio_file_ex::read(void *buffer, size_t item_size, size_t count)
{
    size_t total = 0;
    if (!items_total(item_size, count, total))
        return false;
    if (total == 0)
        return true;
    if (std::fread(buffer, item_size, count, m_stream) == count)
        return true;
    if (std::ferror(m_stream))
        set_crt_error();
    else
        set_read_error();
    return false;
}

bool stdio_file_ex::write(const void *buffer, size_t item_size, size_t count)
{
    size_t total = 0;
    if (!items_total(item_size, count, total))
        return false;
    if (total == 0)
        return true;
    const size_t written = detail::write_in_chunks(m_stream, static_cast<const char *>(buffer), total);
    if (written == total)
        return true;
    set_crt_error();
    return false;
}

size_t stdio_file_ex::read_bytes(void *buffer, size_t count)
{
    if (m_stream == nullptr)
    {
        set_crt_error(EBADF);
        return 0;
    }
    const size_t n = std::fread(buffer, 1, count, m_stream);
    if (n < count && std::ferror(m_stream))
        set_crt_error();
    return n;
}

int stdio_file_ex::get()
{
    if (m_stream == nullptr)
    {
        set_crt_error(EBADF);
        return EOF;
    }
    const int c = std::fgetc(m_stream);
    if (c == EOF && std::ferror(m_stream))
        set_crt_error();
    return c;
}

bool stdio_file_ex::put(int byte)
{
    if (m_stream != nullptr && std::fputc(byte, m_stream) != EOF)
        return true;
    if (m_stream == nullptr)
        errno = EBADF;
    set_crt_error();
    return false;
}

int stdio_file_ex::put_formatted(const char *bytes, size_t count, int units)
{
    if (units >= 0 && m_stream != nullptr && std::fwrite(bytes, 1, count, m_stream) == count)
        return units;
    if (units < 0)
        errno = EINVAL;
    else if (m_stream == nullptr)
        errno = EBADF;
    set_crt_error();
    return -1;
}

int stdio_file_ex::printf(const char *format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    const int n = format_to(text, format, args);
    va_end(args);
    return put_formatted(text.data(), text.size(), n);
}

int stdio_file_ex::wprintf(const wchar_t *format, ...)
{
    std::wstring text;
    va_list args;
    va_start(args, format);
    const int n = format_to(text, format, args);
    va_end(args);
    // A wide text reaches a byte stream in the ANSI code page, as the run time writes it.
    std::string bytes;
    if (n >= 0)
        platform::append_encoded(platform::CP_ACP, text, bytes);
    return put_formatted(bytes.data(), bytes.size(), n);
}

bool stdio_file_ex::flush()
{
    if (m_stream != nullptr && std::fflush(m_stream) == 0)
        return true;
    if (m_stream == nullptr)
        errno = EBADF;
    set_crt_error();
    return false;
}

// --- The record -----------------------------------------------------------------------------

void stdio_file_ex::set_error_message(const wchar_t *text, uint32_t code)
{
    m_os_error = code;
    m_failed = true;
    m_raw_message = text ? text : L"";
    if (m_filename.empty())
        m_message = m_raw_message;
    else
        m_message.Format(L"%s\n%s", m_filename.c_str(), m_raw_message.GetString());
}

void stdio_file_ex::set_kernel_error(unsigned text_id, uint32_t code)
{
    set_error_message(kernel_string(text_id), code);
}

void stdio_file_ex::set_win32_error(uint32_t code)
{
    if (code == 0)
        set_kernel_error(kstr_unknownError, 0);
    else if (code == platform::ERROR_NOT_ENOUGH_MEMORY || code == platform::ERROR_OUTOFMEMORY)
        set_kernel_error(kstr_notEnoughMemory, code);
    else
        set_error_message(ORVAGetWin32ErrorMessage(code, 0), code);
}

void stdio_file_ex::set_crt_error(int crt_errno)
{
    for (const crt_error_entry &e : kCrtErrors)
    {
        if (e.crt_errno == crt_errno)
        {
            set_win32_error(e.code);
            return;
        }
    }
    set_kernel_error(kstr_unknownError, 0);
}

void stdio_file_ex::set_crt_error(int crt_errno, uint32_t dos_error)
{
    if (dos_error != 0)
        set_win32_error(dos_error);
    else
        set_crt_error(crt_errno);
}

void stdio_file_ex::set_crt_error()
{
    const int crt_errno = errno;
    set_crt_error(crt_errno, platform::get_crt_dos_error());
}

void stdio_file_ex::set_out_of_memory()
{
    set_kernel_error(kstr_notEnoughMemory, platform::ERROR_OUTOFMEMORY);
}

void stdio_file_ex::set_invalid_format()
{
    set_kernel_error(kstr_invalidFormat, platform::ERROR_INVALID_DATA);
}

void stdio_file_ex::set_read_error()
{
    set_kernel_error(kstr_readError, platform::ERROR_IO_DEVICE);
}

void stdio_file_ex::set_write_error()
{
    set_kernel_error(kstr_writeError, platform::ERROR_IO_DEVICE);
}

void stdio_file_ex::clear_error_message()
{
    m_message.Empty();
    m_raw_message.Empty();
}

int stdio_file_ex::show_error_message(unsigned style)
{
    if (m_message.IsEmpty())
        return 1;
    const int answer = ORVAMessageBox(m_message, style);
    clear_error_message();
    return answer;
}
} // namespace ORVA
