/*
 * Implements reference-counted platform streams over a C stdio file and over a memory buffer. The
 * shared base answers interface queries, keeps the count and refuses the stream operations with
 * E_NOTIMPL, so a derived stream overrides just what it supports, here Read and Write. Dropping
 * the last reference deletes the object, so a counted stream has to be created with new. Both
 * adapters reject null pointers with E_POINTER and report the amount moved through done, which
 * callers need because a short transfer can still return S_OK.
 */
#include "file_helpers.h"

#include <orva/stream_adapters.h>
#include <orva/xbuffer.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace ORVA
{
// ---- CORVAStreamBase ----

CORVAStreamBase::~CORVAStreamBase() = default;

HRESULT CORVAStreamBase::QueryInterface(const platform::GUID &iid, void **object)
{
    if (object == nullptr)
        return platform::E_POINTER;
    if (iid == platform::IID_IUnknown || iid == platform::IID_ISequentialStream || iid == platform::IID_IStream)
    {
        *object = static_cast<platform::IStream *>(this);
        // The pointer handed out carries its own reference, which the caller gives back with
        // Release.
        AddRef();
        return platform::S_OK;
    }
    *object = nullptr;
    return platform::E_NOINTERFACE;
}

uint32_t CORVAStreamBase::AddRef()
{
    // Relaxed order is enough here because a caller adding a reference already holds one, so the
    // object cannot disappear meanwhile.
    return static_cast<uint32_t>(m_refs.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32_t CORVAStreamBase::Release()
{
    // The acquire-release order makes the writes of threads that dropped their references earlier
    // visible to the thread that runs the destructor.
    const int32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
    {
        delete this;
        return 0;
    }
    return static_cast<uint32_t>(left);
}

HRESULT CORVAStreamBase::Read(void *, uint32_t, uint32_t *)
{
    return platform::E_NOTIMPL;
}
HRESULT CORVAStreamBase::Write(const void *, uint32_t, uint32_t *)
{
    return platform::E_NOTIMPL;
}
HRESULT CORVAStreamBase::Seek(int64_t, uint32_t, uint64_t *)
{
    return platform::E_NOTIMPL;
}
HRESULT CORVAStreamBase::SetSize(uint64_t)
{
    return platform::E_NOTIMPL;
}
HRESULT CORVAStreamBase::CopyTo(platform::IStream *, uint64_t, uint64_t *, uint64_t *)
{
    return platform::E_NOTIMPL;
}
HRESULT CORVAStreamBase::Commit(uint32_t)
{
    return platform::E_NOTIMPL;
}
HRESULT CORVAStreamBase::Revert()
{
    return platform::E_NOTIMPL;
}
HRESULT CORVAStreamBase::LockRegion(uint64_t, uint64_t, uint32_t)
{
    return platform::E_NOTIMPL;
}
HRESULT CORVAStreamBase::UnlockRegion(uint64_t, uint64_t, uint32_t)
{
    return platform::E_NOTIMPL;
}
HRESULT CORVAStreamBase::Stat(platform::STATSTG *, uint32_t)
{
    return platform::E_NOTIMPL;
}
HRESULT CORVAStreamBase::Clone(platform::IStream **)
{
    return platform::E_NOTIMPL;
}

// ---- CORVAFileStream ----

CORVAFileStream::~CORVAFileStream()
{
    m_file.close();
}

bool CORVAFileStream::open(const wchar_t *name, const wchar_t *mode)
{
    return m_file.open(name, mode);
}

bool CORVAFileStream::open(const pathname &path, const wchar_t *mode)
{
    return m_file.open(path, mode);
}

bool CORVAFileStream::close()
{
    return m_file.close();
}

int32_t CORVAFileStream::size()
{
    if (static_cast<std::FILE *>(m_file) == nullptr)
        return 0;
    const int64_t length = m_file.file_length();
    // A length that does not fit the 32-bit result becomes -1, as does a failed query: 3221225472
    // bytes exceed INT32_MAX and give -1. A stream with no open file gives 0 instead.
    return length < 0 || length > INT32_MAX ? -1 : static_cast<int32_t>(length);
}

HRESULT CORVAFileStream::Read(void *buffer, uint32_t count, uint32_t *done)
{
    if (buffer == nullptr || done == nullptr)
        return platform::E_POINTER;
    *done = 0;
    std::FILE *file = m_file;
    if (file == nullptr)
        return platform::S_FALSE;
    const size_t n = std::fread(buffer, 1, count, file);
    *done = static_cast<uint32_t>(n);
    // End of file is S_OK with a count of 0. S_FALSE needs both no bytes and the error flag, so
    // bytes read before an error are still delivered with S_OK.
    return n == 0 && std::ferror(file) ? platform::S_FALSE : platform::S_OK;
}

HRESULT CORVAFileStream::Write(const void *bytes, uint32_t count, uint32_t *done)
{
    if (bytes == nullptr || done == nullptr)
        return platform::E_POINTER;
    *done = 0;
    std::FILE *file = m_file;
    if (file == nullptr)
        return platform::S_FALSE;
    const size_t written = detail::write_in_chunks(file, static_cast<const char *>(bytes), count);
    *done = static_cast<uint32_t>(written);
    return written < count ? platform::S_FALSE : platform::S_OK;
}

// ---- CORVABufferStream ----

size_t CORVABufferStream::size() const
{
    return m_buffer.size();
}

HRESULT CORVABufferStream::Read(void *buffer, uint32_t count, uint32_t *done)
{
    if (buffer == nullptr || done == nullptr)
        return platform::E_POINTER;
    *done = 0;
    const size_t size = m_buffer.size();
    // Testing the position before asking for data() spares an exhausted stream the copy of a
    // shared block.
    if (m_position >= size)
        return platform::S_OK;
    // The writing access: a block shared with another buffer is copied first.
    const char *bytes = m_buffer.data();
    // With 10 bytes held, position 8 and a count of 5, two bytes are copied and the position
    // becomes 10.
    const size_t n = std::min<size_t>(count, size - m_position);
    std::memcpy(buffer, bytes + m_position, n);
    m_position += n;
    *done = static_cast<uint32_t>(n);
    return platform::S_OK;
}

HRESULT CORVABufferStream::Write(const void *bytes, uint32_t count, uint32_t *done)
{
    if (bytes == nullptr || done == nullptr)
        return platform::E_POINTER;
    try
    {
        // Writes go to the end of the buffer whatever the read position is, so written bytes can
        // be read back later without seeking.
        m_buffer.append(bytes, count);
    }
    catch (const std::bad_alloc &)
    {
        *done = 0;
        return platform::E_OUTOFMEMORY;
    }
    *done = count;
    return platform::S_OK;
}
} // namespace ORVA
