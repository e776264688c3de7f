// A file or a byte buffer as an IStream (platform/com_stream.h), so that XML documents are read
// from and written to them. Only sequential reading and writing are there; every other stream
// operation gives E_NOTIMPL. The reference count is atomic; reading and writing belong to one
// thread at a time.
#pragma once

#include <orva/pathname.h>
#include <orva/stdio_file.h>

#include <platform/com_stream.h>

#include <atomic>
#include <cstdint>

namespace ORVA
{
class xbuffer;

using platform::HRESULT;

class CORVAStreamBase : public platform::IStream
{
public:
    HRESULT QueryInterface(const platform::GUID &iid, void **object) override;
    uint32_t AddRef() override;
    // Deletes the object when the count reaches 0.
    uint32_t Release() override;
    HRESULT Read(void *buffer, uint32_t count, uint32_t *done) override;
    HRESULT Write(const void *bytes, uint32_t count, uint32_t *done) override;
    HRESULT Seek(int64_t move, uint32_t origin, uint64_t *position) override;
    HRESULT SetSize(uint64_t size) override;
    HRESULT CopyTo(platform::IStream *target, uint64_t count, uint64_t *read, uint64_t *written) override;
    HRESULT Commit(uint32_t flags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(uint64_t offset, uint64_t count, uint32_t lock_type) override;
    HRESULT UnlockRegion(uint64_t offset, uint64_t count, uint32_t lock_type) override;
    HRESULT Stat(platform::STATSTG *description, uint32_t flags) override;
    HRESULT Clone(platform::IStream **copy) override;
    virtual ~CORVAStreamBase();

protected:
    // The count starts at 0: the creator takes the first reference.
    CORVAStreamBase() noexcept = default;

private:
    std::atomic<int32_t> m_refs{0};
};

class CORVAFileStream : public CORVAStreamBase
{
public:
    CORVAFileStream() = default;
    ~CORVAFileStream() override;

    bool open(const wchar_t *name, const wchar_t *mode);
    bool open(const pathname &path, const wchar_t *mode);
    bool close();
    // The open file's length (within 32 bits), 0 when closed.
    int32_t size();

    // S_FALSE without an open file, and when nothing was read because the file failed; the end of
    // the file is S_OK with 0 bytes.
    HRESULT Read(void *buffer, uint32_t count, uint32_t *done) override;
    // In chunks of at most 4 MiB, stopping at a short one; S_FALSE when not all was written.
    HRESULT Write(const void *bytes, uint32_t count, uint32_t *done) override;

private:
    stdio_file m_file;
};

// The buffer is the caller's and must outlive the stream.
class CORVABufferStream : public CORVAStreamBase
{
public:
    explicit CORVABufferStream(xbuffer &buffer) noexcept : m_buffer(buffer) {}

    size_t size() const;

    // Reads from the read position; the buffer's block is made private first.
    HRESULT Read(void *buffer, uint32_t count, uint32_t *done) override;
    // Appends at the end whatever the read position; E_OUTOFMEMORY when the buffer cannot grow.
    HRESULT Write(const void *bytes, uint32_t count, uint32_t *done) override;

private:
    xbuffer &m_buffer;
    uint64_t m_position = 0;
};
} // namespace ORVA
