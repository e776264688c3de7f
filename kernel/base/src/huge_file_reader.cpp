// CHugeFileReader: whole aligned blocks read with O_DIRECT into one page-aligned block. Where
// the file system refuses O_DIRECT (EINVAL, at the open or at a read) the same blocks are read
// through the system's cache.
#include <orva/message_texts.h>
#include <orva/stdio_file_ex.h>

#include <platform/last_error.h>
#include <platform/os_path.h>
#include <platform/win32_codes.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ORVA
{
// --- CBuffer --------------------------------------------------------------------------------

CHugeFileReader::CBuffer &CHugeFileReader::CBuffer::operator=(const CBuffer &other)
{
    if (this != &other && other.m_data != nullptr && allocate(other.m_size))
        std::memcpy(m_data, other.m_data, m_size);
    else if (other.m_data == nullptr)
        deallocate();
    return *this;
}

bool CHugeFileReader::CBuffer::allocate(uint32_t size)
{
    if (m_data != nullptr && m_size == size)
        return true;
    deallocate();
    if (size == 0)
        return false;
    void *block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return false;
    m_data = block;
    m_size = size;
    return true;
}

void CHugeFileReader::CBuffer::deallocate() noexcept
{
    if (m_data != nullptr)
        ::munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

// --- The reader -----------------------------------------------------------------------------

void CHugeFileReader::UpdateErrorMessage(uint32_t code, uint32_t fallback) const
{
    m_message.Format(L"%s\n%s", m_filename.c_str(),
                     ORVAGetWin32ErrorMessage(code ? code : fallback, 0).GetString());
}

bool CHugeFileReader::Open(const pathname &path, uint32_t block_size)
{
    return Open(path.c_str(), block_size);
}

bool CHugeFileReader::Open(const wchar_t *name, uint32_t block_size)
{
    Close();
    m_filename = name ? name : L"";
    auto fail = [this](uint32_t code)
    {
        m_last_error = code;
        platform::set_last_error(code);
        UpdateErrorMessage(code, 0);
        return false;
    };
    if (block_size == 0)
        return fail(platform::ERROR_INVALID_PARAMETER);
    if (!m_block.allocate(block_size))
        return fail(platform::ERROR_NOT_ENOUGH_MEMORY);
    std::string os_name;
    if (!platform::to_os_name(m_filename.c_str(), os_name))
        return fail(platform::get_last_error());
    int fd = ::open(os_name.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
    if (fd < 0 && errno == EINVAL)
        fd = ::open(os_name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(platform::win32_error_from_errno(errno));
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
    {
        ::close(fd);
        return fail(platform::ERROR_ACCESS_DENIED);
    }
    m_file = fd;
    return true;
}

void CHugeFileReader::Close()
{
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    // A block of the old file must never serve the next one.
    m_block_end = 0;
    m_block_bytes = 0;
    m_offset = 0;
    m_state = 0;
    m_filename.clear();
    m_message.Empty();
}

int64_t CHugeFileReader::GetFileSize() const
{
    struct stat st
    {
    };
    if (m_file < 0 || ::fstat(m_file, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

void CHugeFileReader::SetOffset(uint64_t offset)
{
    m_offset = offset;
    m_state = 0;
}

bool CHugeFileReader::read_block() const
{
    const uint32_t size = m_block.size();
    for (;;)
    {
        const ssize_t n = ::pread(m_file, m_block, size, static_cast<off_t>(m_block_end));
        if (n >= 0)
        {
            m_block_end += static_cast<uint64_t>(n);
            m_block_bytes = static_cast<uint32_t>(n);
            if (static_cast<uint32_t>(n) < size)
                m_state |= state_last_block_short;
            return true;
        }
        if (errno == EINTR)
            continue;
        const int flags = m_file >= 0 ? ::fcntl(m_file, F_GETFL) : -1;
        if (errno == EINVAL && flags >= 0 && (flags & O_DIRECT) &&
            ::fcntl(m_file, F_SETFL, flags & ~O_DIRECT) == 0)
            continue;
        m_last_error = platform::win32_error_from_errno(errno);
        m_state |= state_failed;
        m_block_bytes = 0;
        UpdateErrorMessage(m_last_error, platform::ERROR_IO_DEVICE);
        return false;
    }
}

uint64_t CHugeFileReader::ReadBytes(void *destination, uint64_t count) const
{
    if (m_state & (state_failed | state_past_end))
        return 0;
    char *out = static_cast<char *>(destination);
    uint64_t delivered = 0;
    for (;;)
    {
        const uint64_t block_start = m_block_end - m_block_bytes;
        if (m_offset >= block_start && m_offset < m_block_end)
        {
            const uint64_t n = std::min(m_block_end - m_offset, count);
            std::memcpy(
                out, static_cast<const char *>(static_cast<void *>(m_block)) + (m_offset - block_start), n);
            m_offset += n;
            out += n;
            count -= n;
            delivered += n;
        }
        if (count == 0)
            break;
        if (m_state & state_last_block_short)
        {
            m_state |= state_past_end;
            break;
        }
        // Blocks start on multiples of the block size; sequential reads need no seek, since the
        // next block starts where the last one ended.
        const uint64_t size = m_block.size();
        const uint64_t aligned = size ? m_offset / size * size : m_offset;
        if (aligned != m_block_end)
        {
            m_block_end = aligned;
            m_block_bytes = 0;
        }
        if (!read_block())
            break;
    }
    return delivered;
}

bool CHugeFileReader::Read(void *destination, size_t item_size, size_t count) const
{
    if (item_size == 0 || count == 0)
        return true;
    size_t total;
    if (!__builtin_mul_overflow(item_size, count, &total) && ReadBytes(destination, total) == total)
        return true;
    UpdateErrorMessage(m_last_error, platform::ERROR_IO_DEVICE);
    return false;
}
} // namespace ORVA
