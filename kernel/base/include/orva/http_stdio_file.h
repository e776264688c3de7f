// A C stream file whose two-argument open also takes an "http://" or "https://" address (the
// prefix in lower case): the whole resource is downloaded into memory before open returns, and
// the stream then reads those bytes like a local file. Other names open as local files.
//
// A download holds the URL-cache mutex (orva/http_download.h) from start to end, so file-stream
// downloads run one at a time in the process. It always asks the network and never reads or
// writes the URL cache. A user name and password in the address are not sent, so servers and
// proxies that ask for credentials are refused. hr() gives the result code of the last open of
// an address: 0, 0x800C0002 for an address that does not parse, 0x800C0005 for a host that does
// not resolve and for 404, 0x800C0004 when no connection can be made, 0x800C000B for a time-out,
// 0x800C000E for a TLS failure, 0x80070005 for 401 and 407, 0x800C0008 for another status or a
// broken transfer, 0x800705B4 when the mutex was not had within 20,000 ms, and E_OUTOFMEMORY
// when the data could not be held. Nothing is logged.
#pragma once

#include <orva/crt_stdio_stream.h>
#include <orva/stdio_file.h>
#include <orva/xbuffer.h>

#include <platform/win32_codes.h>

#include <cstdint>

namespace ORVA
{
using platform::HRESULT;

class http_stdio_file : public stdio_file
{
public:
    enum SCHEME : int32_t
    {
        SCHEME_FILE = 0, // the last open was of a local file, or nothing was opened
        SCHEME_HTTP = 1  // the last open was of an address
    };

    http_stdio_file() noexcept = default;
    ~http_stdio_file() override;

    using stdio_file::open;
    bool open(const wchar_t *name, const wchar_t *mode) override;
    // A narrow address is text of the ANSI code page; when it cannot be converted the open throws
    // CAtlException(E_OUTOFMEMORY).
    bool open(const char *name, const char *mode) override;
    bool close() override;
    // On an address: positions from 0 to the length (inclusive); anything else fails and leaves
    // the position as it was. Origins 0, 1 and 2 only.
    bool seek(int32_t offset, int origin) override;
    int32_t getpos() override;
    int64_t file_length() override;

    SCHEME scheme() const noexcept { return m_scheme; }
    HRESULT hr() const noexcept { return m_hr; }

protected:
    bool http_open(const wchar_t *address);

private:
    bool open_on_address() const noexcept { return m_stream != nullptr && m_stream == m_memory; }

    intl::crt_stdio_stream m_memory;
    xbuffer m_data;
    SCHEME m_scheme = SCHEME_FILE;
    HRESULT m_hr = 0;
};

// The receiver of one file-stream download: it runs the transfer and appends the data to the
// target buffer, setting the caller's out-of-memory flag when the buffer cannot grow. Counted
// on one thread only.
class CFileDownloader
{
public:
    CFileDownloader() noexcept = default;
    CFileDownloader(const CFileDownloader &) = delete;
    CFileDownloader &operator=(const CFileDownloader &) = delete;

    unsigned long AddRef() noexcept { return ++m_refs; }
    unsigned long Release() noexcept;

    void set_target(xbuffer *target, bool *out_of_memory) noexcept
    {
        m_target = target;
        m_out_of_memory = out_of_memory;
    }
    // Downloads the address into the target; the result code of the stream.
    HRESULT download(const wchar_t *address);

    // Servers that ask for credentials are refused.
    HRESULT Authenticate() const noexcept { return platform::E_ACCESSDENIED; }

private:
    ~CFileDownloader();
    static size_t on_data(char *data, size_t size, size_t count, void *self);
    // Notes whether the header block of the latest status line ended: libcurl takes a server that
    // closes inside its headers for a complete, empty answer.
    static size_t on_header(char *data, size_t size, size_t count, void *self);
    // The request every download makes: a plain GET.
    bool GetBindInfo();

    unsigned long m_refs = 0;
    void *m_easy = nullptr; // the libcurl transfer
    xbuffer *m_target = nullptr;
    platform::HWND m_owner = nullptr;
    bool *m_out_of_memory = nullptr;
    uint64_t m_max_body = 0;
    bool m_headers_ended = false;
};
} // namespace ORVA
