// The stream interfaces through which XML documents are read and written from files and byte
// buffers: IUnknown, ISequentialStream and IStream, with the operations in the order of the
// interfaces the system was first written for, and their interface identifiers.
#pragma once

#include <platform/guid.h>
#include <platform/win32_codes.h>

#include <cstdint>

namespace platform
{
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID IID_ISequentialStream = {
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
inline constexpr GUID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A stream's description; no stream here gives one.
struct STATSTG;

class IUnknown
{
public:
    // Stores the object and takes a reference for an interface it has (S_OK); else stores null
    // and gives E_NOINTERFACE.
    virtual HRESULT QueryInterface(const GUID &iid, void **object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class ISequentialStream : public IUnknown
{
public:
    // Up to count bytes; *done the bytes moved. S_OK, S_FALSE or a failure.
    virtual HRESULT Read(void *buffer, uint32_t count, uint32_t *done) = 0;
    virtual HRESULT Write(const void *bytes, uint32_t count, uint32_t *done) = 0;

protected:
    ~ISequentialStream() = default;
};

class IStream : public ISequentialStream
{
public:
    virtual HRESULT Seek(int64_t move, uint32_t origin, uint64_t *position) = 0;
    virtual HRESULT SetSize(uint64_t size) = 0;
    virtual HRESULT CopyTo(IStream *target, uint64_t count, uint64_t *read, uint64_t *written) = 0;
    virtual HRESULT Commit(uint32_t flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(uint64_t offset, uint64_t count, uint32_t lock_type) = 0;
    virtual HRESULT UnlockRegion(uint64_t offset, uint64_t count, uint32_t lock_type) = 0;
    virtual HRESULT Stat(STATSTG *description, uint32_t flags) = 0;
    virtual HRESULT Clone(IStream **copy) = 0;

protected:
    ~IStream() = default;
};
} // namespace platform
