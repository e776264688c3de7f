#include "http_service.h"

#include <platform/clock.h>
#include <platform/utf.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ORVA::detail
{
namespace
{
std::atomic<uint64_t> g_max_body_size{kDefaultTransferLimits.max_body_size};
std::atomic<uint32_t> g_max_transfer_ms{kDefaultTransferLimits.max_transfer_ms};
std::atomic<uint32_t> g_retry_pause_ms{kDefaultTransferLimits.retry_pause_ms};
std::atomic<uint16_t> g_loopback_port{0};

// The lengths of the parts of an address that the system accepts.
constexpr size_t kMaxScheme = 32;
constexpr size_t kMaxHost = 256;
constexpr size_t kMaxUser = 128;
constexpr size_t kMaxPath = 2048;

struct url_deleter
{
    void operator()(CURLU *u) const noexcept { curl_url_cleanup(u); }
};
struct text_deleter
{
    void operator()(char *p) const noexcept { curl_free(p); }
};
using curl_text = std::unique_ptr<char, text_deleter>;

// A part of a parsed address; empty when it is absent.
std::string url_part(CURLU *u, CURLUPart what, unsigned flags = 0)
{
    char *text = nullptr;
    if (curl_url_get(u, what, &text, flags) != CURLUE_OK || text == nullptr)
        return {};
    const curl_text owned(text);
    return text;
}

// Where the authority of an address begins and ends, or false when it has no "://".
bool authority(std::wstring_view text, size_t &begin, size_t &end)
{
    const size_t scheme_end = text.find(L"://");
    if (scheme_end == std::wstring_view::npos)
        return false;
    begin = scheme_end + 3;
    end = text.find_first_of(L"/?#", begin);
    if (end == std::wstring_view::npos)
        end = text.size();
    return true;
}

std::wstring replace_user_info(const wchar_t *address, const wchar_t *replacement)
{
    std::wstring text = address ? address : L"";
    size_t begin = 0, end = 0;
    if (!authority(text, begin, end))
        return text;
    const size_t at = text.rfind(L'@', end == 0 ? 0 : end - 1);
    if (at == std::wstring::npos || at < begin)
        return text;
    text.replace(begin, at + 1 - begin, replacement);
    return text;
}
} // namespace

http_session::~http_session()
{
    if (CURLSH *share = m_share.exchange(nullptr))
        curl_share_cleanup(share);
    if (m_global)
        curl_global_cleanup();
}

void http_session::lock_data(CURL *, curl_lock_data data, curl_lock_access, void *self)
{
    static_cast<http_session *>(self)->m_locks[data].lock();
}

void http_session::unlock_data(CURL *, curl_lock_data data, void *self)
{
    static_cast<http_session *>(self)->m_locks[data].unlock();
}

bool http_session::open(int &error)
{
    if (share() != nullptr)
        return true;
    if (!m_global)
    {
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK)
        {
            error = code;
            return false;
        }
        m_global = true;
    }
    CURLSH *share = curl_share_init();
    if (share == nullptr)
    {
        error = CURLSHE_NOMEM;
        return false;
    }
    // Connections are not shared: libcurl does not support one connection cache for transfers
    // that run at the same time on several threads.
    CURLSHcode code = curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    if (code == CURLSHE_OK)
        code = curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &http_session::lock_data);
    if (code == CURLSHE_OK)
        code = curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &http_session::unlock_data);
    if (code == CURLSHE_OK)
        code = curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    if (code == CURLSHE_OK)
        code = curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    if (code != CURLSHE_OK)
    {
        curl_share_cleanup(share);
        error = code;
        return false;
    }
    m_share.store(share, std::memory_order_release);
    return true;
}

void server_gate::enter(const std::string &server)
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_free.wait(guard, [&] { return m_busy[server] < kConnectionsPerServer; });
    ++m_busy[server];
}

void server_gate::leave(const std::string &server)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_busy.find(server);
        if (it != m_busy.end() && --it->second <= 0)
            m_busy.erase(it);
    }
    m_free.notify_all();
}

transfer_limits get_transfer_limits() noexcept
{
    return {g_max_body_size.load(), g_max_transfer_ms.load(), g_retry_pause_ms.load()};
}

void set_transfer_limits(const transfer_limits &limits) noexcept
{
    g_max_body_size.store(limits.max_body_size);
    g_max_transfer_ms.store(limits.max_transfer_ms);
    g_retry_pause_ms.store(limits.retry_pause_ms);
}

void set_loopback_port(uint16_t port) noexcept
{
    g_loopback_port.store(port);
}

curl_slist *accept_headers()
{
    return curl_slist_append(nullptr, "Accept: */*");
}

bool configure_transfer(CURL *easy, const std::string &url, curl_slist *headers)
{
    const transfer_limits limits = get_transfer_limits();
    bool ok = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
        if (ok)
            ok = curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 10L);
    set(CURLOPT_USERAGENT, "Mozilla/4.0 (compatible)");
    set(CURLOPT_HTTPHEADER, headers);
    // The request names both codings, and libcurl decodes what the server applied.
    set(CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    set(CURLOPT_CONNECTTIMEOUT_MS, 20000L);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, 20L);
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.max_transfer_ms));
    // A body must stay below the limit; a larger declared length ends the transfer at once.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body_size - 1));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (CURLSH *share = the_download_service().session.share())
        set(CURLOPT_SHARE, share);
    // The list must outlive the handle: one per port, kept for the process.
    if (const uint16_t port = g_loopback_port.load())
    {
        static std::mutex lock;
        static std::map<uint16_t, std::unique_ptr<curl_slist, void (*)(curl_slist *)>> lists;
        curl_slist *any_host = nullptr;
        {
            const std::lock_guard<std::mutex> guard(lock);
            auto &list = lists.try_emplace(port, nullptr, &curl_slist_free_all).first->second;
            if (!list)
                list.reset(curl_slist_append(nullptr, ("::127.0.0.1:" + std::to_string(port)).c_str()));
            any_host = list.get();
        }
        ok = ok && any_host != nullptr;
        set(CURLOPT_CONNECT_TO, any_host);
        set(CURLOPT_PROXY, "");
    }
    return ok;
}

bool split_address(const wchar_t *address, address_parts &out)
{
    out = address_parts();
    if (address == nullptr)
        return false;
    const std::string url = platform::to_utf8(address);
    const std::unique_ptr<CURLU, url_deleter> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    std::string scheme = url_part(u.get(), CURLUPART_SCHEME);
    for (char &c : scheme)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (scheme != "http" && scheme != "https")
        return false;
    const std::string host = url_part(u.get(), CURLUPART_HOST);
    const std::string user = url_part(u.get(), CURLUPART_USER);
    const std::string password = url_part(u.get(), CURLUPART_PASSWORD);
    const std::string path = url_part(u.get(), CURLUPART_PATH);
    const std::string query = url_part(u.get(), CURLUPART_QUERY);
    const std::string fragment = url_part(u.get(), CURLUPART_FRAGMENT);
    // The extra information runs from its "?" or "#" on.
    const size_t extra = (query.empty() ? 0 : query.size() + 1) + (fragment.empty() ? 0 : fragment.size() + 1);
    if (host.empty() || scheme.size() > kMaxScheme || host.size() > kMaxHost || user.size() > kMaxUser ||
        password.size() > kMaxUser || path.size() > kMaxPath || extra > kMaxPath)
        return false;
    out.url = url;
    curl_url_set(u.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(u.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(u.get(), CURLUPART_OPTIONS, nullptr, 0);
    out.url_without_user = url_part(u.get(), CURLUPART_URL);
    out.server = host + ":" + url_part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    out.has_user = !user.empty() || !password.empty();
    return true;
}

std::wstring masked_address(const wchar_t *address)
{
    return replace_user_info(address, L"***@");
}

std::wstring address_without_credentials(const wchar_t *address)
{
    return replace_user_info(address, L"");
}

bool is_tls_failure(CURLcode code)
{
    switch (code)
    {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

uint64_t http_date_file_time(const std::string &text)
{
    if (text.empty())
        return 0;
    const time_t t = curl_getdate(text.c_str(), nullptr);
    if (t == static_cast<time_t>(-1) || t < -11644473600LL)
        return 0;
    return platform::file_time_from_unix(t, 0);
}

} // namespace ORVA::detail
