#include "http_service.h"

#include <orva/http_download.h>
#include <orva/http_stdio_file.h>
#include <orva/string_type.h>

#include <platform/codepage.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace ORVA
{
namespace
{
using platform::INET_E_CANNOT_CONNECT;
using platform::INET_E_CONNECTION_TIMEOUT;
using platform::INET_E_DOWNLOAD_FAILURE;
using platform::INET_E_INVALID_URL;
using platform::INET_E_RESOURCE_NOT_FOUND;
using platform::INET_E_SECURITY_PROBLEM;

template <class Ch> bool is_address(const Ch *name)
{
    const auto starts = [name](const char *prefix) {
        for (size_t i = 0; prefix[i]; ++i)
            if (name[i] != static_cast<Ch>(prefix[i]))
                return false;
        return true;
    };
    return name != nullptr && (starts("http://") || starts("https://"));
}

HRESULT result_of_transfer(CURLcode code)
{
    switch (code)
    {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return INET_E_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return INET_E_RESOURCE_NOT_FOUND;
    case CURLE_COULDNT_CONNECT:
        return INET_E_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return INET_E_CONNECTION_TIMEOUT;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FILESIZE_EXCEEDED:
        return platform::E_OUTOFMEMORY;
    default:
        return detail::is_tls_failure(code) ? INET_E_SECURITY_PROBLEM : INET_E_DOWNLOAD_FAILURE;
    }
}

HRESULT result_of_status(long status)
{
    if (status >= 200 && status < 300)
        return 0;
    if (status == 404)
        return INET_E_RESOURCE_NOT_FOUND;
    if (status == 401 || status == 407)
        return platform::E_ACCESSDENIED;
    return INET_E_DOWNLOAD_FAILURE;
}
} // namespace

// --- CFileDownloader ------------------------------------------------------------------------------

CFileDownloader::~CFileDownloader()
{
    if (m_easy)
        curl_easy_cleanup(static_cast<CURL *>(m_easy));
}

unsigned long CFileDownloader::Release() noexcept
{
    const unsigned long left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

bool CFileDownloader::GetBindInfo()
{
    return curl_easy_setopt(static_cast<CURL *>(m_easy), CURLOPT_HTTPGET, 1L) == CURLE_OK;
}

size_t CFileDownloader::on_data(char *data, size_t size, size_t count, void *self)
{
    CFileDownloader &d = *static_cast<CFileDownloader *>(self);
    xbuffer &buffer = *d.m_target;
    const size_t n = size * count;
    const size_t had = buffer.size();
    const uint64_t total = static_cast<uint64_t>(had) + n;
    if (total < d.m_max_body)
    {
        try
        {
            buffer.resize(static_cast<size_t>(total));
        }
        catch (...)
        {
        }
    }
    if (buffer.size() < total)
    {
        *d.m_out_of_memory = true;
        return 0;
    }
    std::memcpy(buffer.data() + had, data, n);
    return n;
}

size_t CFileDownloader::on_header(char *data, size_t size, size_t count, void *self)
{
    CFileDownloader &d = *static_cast<CFileDownloader *>(self);
    const size_t n = size * count;
    const std::string_view line(data, n);
    if (line.substr(0, 5) == "HTTP/")
        d.m_headers_ended = false;
    else if (line == "\r\n" || line == "\n")
        d.m_headers_ended = true;
    return n;
}

HRESULT CFileDownloader::download(const wchar_t *address)
{
    detail::address_parts parts;
    if (!detail::split_address(address, parts))
        return INET_E_INVALID_URL;
    int error = 0;
    if (!detail::the_download_service().session.open(error))
        return platform::E_FAIL;
    m_easy = curl_easy_init();
    const std::unique_ptr<curl_slist, detail::list_deleter> headers(detail::accept_headers());
    CURL *easy = static_cast<CURL *>(m_easy);
    // Credentials in the address are never sent: the stream answers requests for them with a
    // refusal.
    if (!easy || !headers || !detail::configure_transfer(easy, parts.url_without_user, headers.get()) ||
        !GetBindInfo())
        return platform::E_OUTOFMEMORY;
    m_max_body = detail::get_transfer_limits().max_body_size;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CFileDownloader::on_data);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CFileDownloader::on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    CURLcode result;
    {
        detail::the_download_service().gate.enter(parts.server);
        result = curl_easy_perform(easy);
        detail::the_download_service().gate.leave(parts.server);
    }
    if (*m_out_of_memory)
        return platform::E_OUTOFMEMORY;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status == 401 || status == 407)
        return Authenticate();
    if (status != 0 && result_of_status(status) != 0)
        return result_of_status(status);
    if (result != CURLE_OK)
        return result_of_transfer(result);
    if (!m_headers_ended)
        return result_of_transfer(CURLE_PARTIAL_FILE);
    return result_of_status(status);
}

// --- http_stdio_file ----------------------------------------------------------------------------

http_stdio_file::~http_stdio_file()
{
    http_stdio_file::close();
}

bool http_stdio_file::open(const wchar_t *name, const wchar_t *mode)
{
    if (is_address(name))
        return http_open(name);
    m_scheme = SCHEME_FILE;
    m_hr = 0;
    return stdio_file::open(name, mode);
}

bool http_stdio_file::open(const char *name, const char *mode)
{
    if (!is_address(name))
    {
        m_scheme = SCHEME_FILE;
        m_hr = 0;
        return stdio_file::open(name, mode);
    }
    std::wstring wide;
    if (!platform::append_decoded(0, std::string_view(name), wide))
        throw CAtlException(platform::E_OUTOFMEMORY);
    return http_open(wide.c_str());
}

bool http_stdio_file::http_open(const wchar_t *address)
{
    close();
    m_scheme = SCHEME_HTTP;
    CFileDownloader *downloader = new (std::nothrow) CFileDownloader;
    if (downloader == nullptr)
    {
        m_hr = platform::E_OUTOFMEMORY;
        return false;
    }
    downloader->AddRef();
    bool out_of_memory = false;
    downloader->set_target(&m_data, &out_of_memory);
    HRESULT hr;
    {
        url_cache_lock lock;
        hr = lock ? downloader->download(address) : platform::HRESULT_ERROR_TIMEOUT;
    }
    downloader->Release();
    if (hr == 0 && out_of_memory)
        hr = platform::E_OUTOFMEMORY;
    if (hr != 0)
    {
        m_hr = hr;
        m_data.clear();
        return false;
    }
    std::FILE *stream = m_memory.init(m_data.cdata(), static_cast<int>(m_data.size()));
    if (stream == nullptr)
    {
        m_hr = platform::E_OUTOFMEMORY;
        m_data.clear();
        return false;
    }
    m_hr = 0;
    m_stream = stream;
    return true;
}

bool http_stdio_file::close()
{
    if (!open_on_address())
        return stdio_file::close();
    m_data.clear();
    m_stream = nullptr;
    return true;
}

bool http_stdio_file::seek(int32_t offset, int origin)
{
    if (!open_on_address())
        return stdio_file::seek(offset, origin);
    const int64_t length = static_cast<int64_t>(m_data.size());
    int64_t position;
    switch (origin)
    {
    case SEEK_SET:
        position = offset;
        break;
    case SEEK_CUR:
        position = static_cast<int64_t>(std::ftell(m_stream)) + offset;
        break;
    case SEEK_END:
        position = length + offset;
        break;
    default:
        return false;
    }
    if (position < 0 || position > length)
        return false;
    if (std::fseek(m_stream, static_cast<long>(position), SEEK_SET) != 0)
        return false;
    m_memory.clear_eof();
    return true;
}

int32_t http_stdio_file::getpos()
{
    if (!open_on_address())
        return stdio_file::getpos();
    return static_cast<int32_t>(std::ftell(m_stream));
}

int64_t http_stdio_file::file_length()
{
    if (!open_on_address())
        return stdio_file::file_length();
    return static_cast<int64_t>(m_data.size());
}
} // namespace ORVA
