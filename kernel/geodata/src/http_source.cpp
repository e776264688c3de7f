// The HTTP data source: tiles and definitions under a base address on a web server.
#include <orva/geodata/web_source.h>

#include "trailing_separator.h"

#include <orva/http_download.h>

#include <cwchar>

namespace ORVA
{
bool http_data_source_impl::read(const wchar_t *name, xbuffer &bytes, uint32_t flags, void **extra)
{
    // A download that could not even join keeps the caller's value, as wininet_download does.
    uint64_t expiry = extra != nullptr ? expiry_of(*extra) : 0;
    DownloadDetail detail;
    const bool ok = wininet_download(nullptr, m_base + name, bytes, extra != nullptr ? &expiry : nullptr,
                                     (flags & web_read_use_cache) != 0, (flags & web_read_remember_failures) != 0,
                                     detail);
    set_expiry(extra, expiry);
    return ok;
}

namespace
{
bool starts_with(const wchar_t *text, const wchar_t *prefix)
{
    return std::wcsncmp(text, prefix, std::wcslen(prefix)) == 0;
}
} // namespace

bool http_data_source_factory::accepts(const pathname &location)
{
    const wchar_t *text = location.c_str();
    return starts_with(text, L"http://") || starts_with(text, L"https://") || starts_with(text, L"http:\\\\") ||
           starts_with(text, L"https:\\\\");
}

pathname http_data_source_factory::base_address(const pathname &location)
{
    pathname base = location;
    end_with_one_separator(base);
    base.backsl_to_slash();
    return base;
}

void http_data_source_factory::create(intrusive_ptr<data_source_interface> &result, data_source_interface *,
                                      const pathname &location, metadata_impl *)
{
    result = new http_data_source_impl(base_address(location));
}
} // namespace ORVA
