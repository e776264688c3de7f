// The download engine: shared downloads of one address, the URL cache, and the network attempts
// on libcurl.
#include "http_service.h"

#include <orva/frame.h>
#include <orva/http_download.h>
#include <orva/syslog.h>

#include <platform/clock.h>
#include <platform/os_path.h>
#include <platform/sync_event.h>
#include <platform/win32_codes.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace ORVA
{
// One call of wininet_download, on its caller's stack.
struct download_request
{
    std::atomic<int32_t> waiters{0};
    std::unique_ptr<platform::manual_reset_event> event;
    xbuffer buffer;
    uint64_t expiry = 0;
    bool result = false;
    DownloadDetail detail;
    download_request *previous = nullptr;
    download_request *next = nullptr;
    detail::in_flight_list *list = nullptr;
    HWND window = nullptr;
    const wchar_t *address = nullptr;
    bool use_cache = false;
    bool remember_missing = false;
};

namespace detail
{
download_service::~download_service()
{
    std::lock_guard<std::mutex> guard(in_flight.lock);
    for (download_request *r = in_flight.head; r != nullptr;)
    {
        download_request *next = r->next;
        r->previous = r->next = nullptr;
        r->list = nullptr;
        r = next;
    }
    in_flight.head = in_flight.tail = nullptr;
    in_flight.count = 0;
}
} // namespace detail

namespace
{
constexpr int kAttempts = 5;
constexpr uint32_t kJoinWaitMs = 30000;
constexpr uint64_t kOneHour = 36000000000ULL;
constexpr uint64_t kTicksPerSecond = 10000000ULL;
// The first reservation from a Content-Length is never larger than this.
constexpr uint64_t kMaxFirstReservation = 16u * 1024 * 1024;
constexpr size_t kUnknownLengthReservation = 65536;
constexpr size_t kMaxCacheControl = 2047;

enum outcome
{
    outcome_done = 0,
    outcome_not_found = 1,
    outcome_failed = 2,
    // Longer than the caller takes: another attempt would bring the same.
    outcome_refused = 3
};

// The calling thread's own bound on an answer's size (scoped_download_limit); 0 for none.
thread_local uint64_t t_download_limit = 0;
// The calling thread's downloads make one attempt (scoped_single_attempt).
thread_local bool t_single_attempt = false;
// The calling thread's downloads end once this is set (scoped_download_cancel); null for never.
thread_local const std::atomic<bool> *t_download_cancel = nullptr;

uint64_t now()
{
    return platform::current_file_time();
}

void log_error(const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    ORVASysLogV(syslog_error, format, args);
    va_end(args);
}

bool is_space(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// The value of the first header of that name (any case), without surrounding blanks.
bool find_header(const std::vector<std::string> &headers, const char *name, std::string &value)
{
    const size_t length = std::strlen(name);
    for (const std::string &line : headers)
    {
        if (line.size() <= length || line[length] != ':' || strncasecmp(line.c_str(), name, length) != 0)
            continue;
        size_t begin = length + 1, end = line.size();
        while (begin < end && is_space(line[begin]))
            ++begin;
        while (end > begin && is_space(line[end - 1]))
            --end;
        value = line.substr(begin, end - begin);
        return true;
    }
    return false;
}

uint64_t add_saturated(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The expiry of an answer: its max-age when that is the whole rest of Cache-Control, else its
// Expires, else one hour from now; 0 for a max-age below 1.
uint64_t cache_expiry(const std::vector<std::string> &headers)
{
    std::string control;
    // A Cache-Control text longer than the system reads is taken as absent.
    if (find_header(headers, "Cache-Control", control) && control.size() <= kMaxCacheControl)
    {
        const size_t at = control.find("max-age=");
        if (at != std::string::npos)
        {
            size_t p = at + 8;
            while (p < control.size() && is_space(control[p]))
                ++p;
            bool negative = false;
            if (p < control.size() && (control[p] == '+' || control[p] == '-'))
                negative = control[p++] == '-';
            uint64_t value = 0;
            bool digits = false, overflow = false;
            for (; p < control.size() && control[p] >= '0' && control[p] <= '9'; ++p)
            {
                digits = true;
                const uint64_t digit = static_cast<uint64_t>(control[p] - '0');
                if (value > (static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0) - digit) / 10)
                    overflow = true;
                else
                    value = value * 10 + digit;
            }
            while (p < control.size() && is_space(control[p]))
                ++p;
            if (digits && !overflow && p == control.size())
            {
                if (negative || value < 1)
                    return 0;
                const uint64_t ticks =
                    value > UINT64_MAX / kTicksPerSecond ? UINT64_MAX : value * kTicksPerSecond;
                return add_saturated(now(), ticks);
            }
        }
    }
    std::string expires;
    if (find_header(headers, "Expires", expires))
    {
        if (const uint64_t t = detail::http_date_file_time(expires))
            return t;
    }
    return now() + kOneHour;
}

// The state of one attempt, shared with libcurl's callbacks.
struct attempt_state
{
    CURL *easy = nullptr;
    xbuffer *buffer = nullptr;
    uint64_t max_body = 0;
    std::vector<std::string> headers; // of the latest response
    bool status_seen = false;
    // The blank line after the latest status line came: libcurl reports a server that closes
    // inside its header block as a complete, empty answer.
    bool headers_ended = false;
    bool body_prepared = false;
    bool refused_status = false; // the write callback stopped an answer other than 200
    bool too_large = false;
    uint64_t call_limit = 0;
    bool over_call_limit = false;
    std::exception_ptr failure;
};

size_t on_header(char *data, size_t size, size_t count, void *user)
{
    attempt_state &state = *static_cast<attempt_state *>(user);
    const size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        state.status_seen = true;
        state.headers_ended = false;
        state.headers.clear();
    }
    else if (line.empty())
        state.headers_ended = state.status_seen;
    else if (state.headers.size() < 1000)
        state.headers.push_back(std::move(line));
    return n;
}

long response_code(CURL *easy)
{
    long code = 0;
    return curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK ? code : 0;
}

// Makes the buffer ready for the body of a 200 answer, sized from its Content-Length.
void prepare_body(attempt_state &state)
{
    state.body_prepared = true;
    xbuffer &buffer = *state.buffer;
    if (buffer.refcount() == 1)
        buffer.resize(0);
    else
        buffer.clear();
    curl_off_t length = -1;
    if (curl_easy_getinfo(state.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
    {
        const uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(length), kMaxFirstReservation);
        buffer.reserve(static_cast<size_t>(std::min<uint64_t>(want, state.max_body - 1)), 1);
    }
    else
        buffer.reserve(kUnknownLengthReservation, 1);
}

// libcurl's progress callback: nonzero ends the transfer.
int on_progress(void *cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool> *>(cancel)->load() ? 1 : 0;
}

size_t on_body(char *data, size_t size, size_t count, void *user)
{
    attempt_state &state = *static_cast<attempt_state *>(user);
    const size_t n = size * count;
    try
    {
        if (!state.body_prepared)
        {
            if (response_code(state.easy) != 200)
            {
                // Bodies of other answers are not kept.
                state.refused_status = true;
                return 0;
            }
            prepare_body(state);
        }
        if (state.call_limit != 0 && state.buffer->size() + n > state.call_limit)
        {
            state.over_call_limit = true;
            return 0;
        }
        if (state.buffer->size() + n >= state.max_body)
        {
            state.too_large = true;
            return 0;
        }
        state.buffer->append(data, n);
        return n;
    }
    catch (...)
    {
        state.failure = std::current_exception();
        return 0;
    }
}

struct easy_deleter
{
    void operator()(CURL *easy) const noexcept { curl_easy_cleanup(easy); }
};

// Holds one of a server's places for the duration of a transfer.
class server_place
{
public:
    explicit server_place(const std::string &server) : m_server(server)
    {
        detail::the_download_service().gate.enter(m_server);
    }
    ~server_place() { detail::the_download_service().gate.leave(m_server); }
    server_place(const server_place &) = delete;
    server_place &operator=(const server_place &) = delete;

private:
    std::string m_server;
};

// Makes the session when there is none; false (detail failed) when it cannot be had.
bool have_session(DownloadDetail &detail)
{
    detail::http_session &session = detail::the_download_service().session;
    if (session.share() != nullptr)
        return true;
    url_cache_lock lock;
    if (!lock)
    {
        detail = DownloadDetail(DownloadDetail::failed);
        return false;
    }
    int error = 0;
    if (!session.open(error))
    {
        log_error(L"InternetOpen: %d\n", error);
        detail = DownloadDetail(DownloadDetail::failed);
        return false;
    }
    return true;
}

void store_in_cache(const wchar_t *address, const xbuffer &buffer, uint64_t expiry, uint64_t last_modified)
{
    url_cache_lock lock;
    if (!lock)
        return;
    std::wstring file;
    if (!url_cache::create_entry(address, buffer.size(), nullptr, file))
        return;
    if (!buffer.save_direct(file.c_str()))
    {
        const int error = errno;
        log_error(L"Save cache failed: %s: %d\n", file.c_str(), error);
        std::string os_name;
        if (platform::to_os_name(file, os_name))
            ::unlink(os_name.c_str());
        return;
    }
    url_cache::commit_entry(address, file.c_str(), expiry, last_modified);
}

outcome download_once(const wchar_t *address, xbuffer &buffer, uint64_t *expiry, bool store,
                      DownloadDetail &detail)
{
    if (!have_session(detail))
        return outcome_failed;
    const std::wstring shown = detail::masked_address(address);
    detail::address_parts parts;
    if (!detail::split_address(address, parts))
    {
        log_error(L"Invalid URI: %s\n", shown.c_str());
        detail = DownloadDetail(DownloadDetail::failed);
        return outcome_failed;
    }
    const std::unique_ptr<CURL, easy_deleter> easy(curl_easy_init());
    const std::unique_ptr<curl_slist, detail::list_deleter> headers(detail::accept_headers());
    if (!easy || !headers || !detail::configure_transfer(easy.get(), parts.url, headers.get()))
    {
        log_error(L"InternetOpen: %d\n", static_cast<int>(easy ? CURLE_FAILED_INIT : CURLE_OUT_OF_MEMORY));
        detail = DownloadDetail(DownloadDetail::failed);
        return outcome_failed;
    }
    attempt_state state;
    state.easy = easy.get();
    state.buffer = &buffer;
    state.max_body = detail::get_transfer_limits().max_body_size;
    state.call_limit = t_download_limit;
    curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &state);
    if (t_download_cancel != nullptr)
    {
        curl_easy_setopt(easy.get(), CURLOPT_XFERINFOFUNCTION, &on_progress);
        curl_easy_setopt(easy.get(), CURLOPT_XFERINFODATA,
                         const_cast<std::atomic<bool> *>(t_download_cancel));
        curl_easy_setopt(easy.get(), CURLOPT_NOPROGRESS, 0L);
    }

    CURLcode result;
    {
        const server_place place(parts.server);
        result = curl_easy_perform(easy.get());
    }
    if (state.failure)
        std::rethrow_exception(state.failure);
    if (state.over_call_limit)
    {
        log_error(L"InternetReadFile: %s: the answer is longer than %I64u bytes\n", shown.c_str(),
                  static_cast<uint64_t>(state.call_limit));
        buffer.clear();
        detail = DownloadDetail(DownloadDetail::failed);
        return outcome_refused;
    }
    if (state.too_large || result == CURLE_FILESIZE_EXCEEDED)
        no_memory();

    const long status = response_code(easy.get());
    // An answer that is no HTTP response has no status; libcurl refuses it as a weird reply or
    // as the HTTP/0.9 it would be taken for.
    const bool unreadable =
        status == 0 && (result == CURLE_WEIRD_SERVER_REPLY || result == CURLE_UNSUPPORTED_PROTOCOL);
    if (result == CURLE_TOO_MANY_REDIRECTS || (status == 0 && !unreadable))
    {
        // Nothing answered the request; a refused send is not retried interactively here.
        log_error(L"HttpSendRequest: %s: %d: %d\n", shown.c_str(), -1, static_cast<int>(result));
        detail = DownloadDetail(DownloadDetail::failed);
        return outcome_failed;
    }
    if (status == 0)
    {
        log_error(L"HttpQueryInfo: %d\n", static_cast<int>(result));
        return outcome_failed;
    }
    if (status != 200)
    {
        detail = DownloadDetail(DownloadDetail::http_status, static_cast<int32_t>(status));
        log_error(L"HTTP status: %s: %d\n", shown.c_str(), static_cast<int>(status));
        return status == 404 ? outcome_not_found : outcome_failed;
    }
    if (!state.body_prepared)
        prepare_body(state);
    if (result != CURLE_OK)
    {
        log_error(L"InternetReadFile: %d\n", static_cast<int>(result));
        return outcome_failed;
    }
    if (!state.headers_ended)
    {
        // Cut inside its headers: nothing says the body is whole, so it is neither kept nor stored.
        log_error(L"InternetReadFile: %s: %d\n", shown.c_str(), static_cast<int>(CURLE_PARTIAL_FILE));
        return outcome_failed;
    }
    std::string modified_text;
    const uint64_t last_modified = find_header(state.headers, "Last-Modified", modified_text)
                                       ? detail::http_date_file_time(modified_text)
                                       : 0;
    const uint64_t expires = cache_expiry(state.headers);
    if (expiry)
        *expiry = expires;
    if (store)
        store_in_cache(address, buffer, expires, last_modified);
    return outcome_done;
}

bool download_cached(const wchar_t *address, xbuffer &buffer, uint64_t *expiry, bool use_cache,
                     bool remember_missing, DownloadDetail &detail)
{
    *expiry = 0;
    if (use_cache)
    {
        url_cache_entry lookup(address);
        const url_cache_entry_info *entry = lookup.entry();
        if (entry && entry->expire_time >= now())
        {
            *expiry = entry->expire_time;
            std::string os_name;
            const int fd = platform::to_os_name(entry->local_file_name, os_name)
                               ? ::open(os_name.c_str(), O_RDONLY | O_CLOEXEC)
                               : -1;
            // A data file that another process's trimming took in between is a miss.
            if (fd >= 0)
            {
                // Held shared while it is read, so no trimming removes it meanwhile.
                ::flock(fd, LOCK_SH);
                const bool loaded = buffer.load(fd);
                lookup.release_lock();
                return loaded;
            }
        }
    }
    const int attempts = t_single_attempt ? 1 : kAttempts;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            std::this_thread::sleep_for(
                std::chrono::milliseconds(detail::get_transfer_limits().retry_pause_ms));
        switch (download_once(address, buffer, expiry, use_cache, detail))
        {
        case outcome_done:
            return static_cast<bool>(buffer);
        case outcome_not_found:
            attempt = attempts;
            break;
        case outcome_refused:
            return false;
        case outcome_failed:
            if (attempt + 1 == attempts)
                return false;
            break;
        }
    }
    if (remember_missing)
    {
        url_cache_lock lock;
        std::wstring file;
        if (lock && url_cache::create_entry(address, 0, nullptr, file))
        {
            const uint64_t at = now();
            if (url_cache::commit_entry(address, file.c_str(), at + kOneHour, at))
                *expiry = at + kOneHour;
        }
    }
    return false;
}

void unlink_request(detail::in_flight_list &list, download_request &r)
{
    if (r.list == nullptr)
        return;
    (r.previous ? r.previous->next : list.head) = r.next;
    (r.next ? r.next->previous : list.tail) = r.previous;
    r.previous = r.next = nullptr;
    r.list = nullptr;
    --list.count;
}

// Joins a running download of the same address or runs one; true when the record holds the
// outcome of a download that ran to its end.
bool download_shared(download_request &r)
{
    detail::in_flight_list &list = detail::the_download_service().in_flight;
    std::unique_lock<std::mutex> guard(list.lock);
    for (download_request *other = list.head; other != nullptr; other = other->next)
    {
        if (std::wcscmp(other->address, r.address) != 0)
            continue;
        if (!other->event)
        {
            other->event.reset(new (std::nothrow) platform::manual_reset_event);
            if (!other->event)
            {
                log_error(L"CreateEvent: %d\n", static_cast<int>(platform::ERROR_NOT_ENOUGH_MEMORY));
                return false;
            }
        }
        other->waiters.fetch_add(1);
        platform::manual_reset_event &event = *other->event;
        guard.unlock();
        const bool woken = event.wait_for(kJoinWaitMs);
        if (woken)
        {
            r.buffer = other->buffer;
            r.expiry = other->expiry;
            r.result = other->result;
            r.detail = other->detail;
        }
        other->waiters.fetch_sub(1);
        return woken;
    }
    r.previous = list.tail;
    (list.tail ? list.tail->next : list.head) = &r;
    list.tail = &r;
    r.list = &list;
    ++list.count;
    guard.unlock();

    // Wakes every requester that joined, waits until each has taken its copy, and unlinks.
    const auto complete = [&]
    {
        std::lock_guard<std::mutex> relock(list.lock);
        if (r.event)
            r.event->set();
        while (r.waiters.load() != 0)
            std::this_thread::yield();
        unlink_request(list, r);
    };
    try
    {
        xbuffer downloaded;
        uint64_t expiry = 0;
        DownloadDetail detail;
        const bool result =
            download_cached(r.address, downloaded, &expiry, r.use_cache, r.remember_missing, detail);
        // The record changes only here, before waiters are woken, so that they read settled values.
        r.buffer = std::move(downloaded);
        r.expiry = expiry;
        r.detail = detail;
        r.result = result;
    }
    catch (...)
    {
        complete();
        throw;
    }
    complete();
    return true;
}
} // namespace

scoped_download_limit::scoped_download_limit(uint64_t bytes) noexcept : m_previous(t_download_limit)
{
    t_download_limit = bytes;
}

scoped_download_limit::~scoped_download_limit()
{
    t_download_limit = m_previous;
}

scoped_single_attempt::scoped_single_attempt() noexcept : m_previous(t_single_attempt)
{
    t_single_attempt = true;
}

scoped_single_attempt::~scoped_single_attempt()
{
    t_single_attempt = m_previous;
}

scoped_download_cancel::scoped_download_cancel(const std::atomic<bool> &cancel) noexcept
    : m_previous(t_download_cancel)
{
    t_download_cancel = &cancel;
}

scoped_download_cancel::~scoped_download_cancel()
{
    t_download_cancel = m_previous;
}

bool prepare_downloads()
{
    DownloadDetail detail(DownloadDetail::failed);
    return have_session(detail);
}

bool wininet_download(HWND window, const wchar_t *address, xbuffer &buffer, uint64_t *expiry, bool use_cache,
                      bool remember_missing, DownloadDetail &detail)
{
    download_request r;
    r.window = window;
    r.address = address ? address : L"";
    r.use_cache = use_cache;
    r.remember_missing = remember_missing;
    const bool ran = download_shared(r);
    detail = r.detail;
    if (!ran)
        return false;
    if (buffer != r.buffer)
        buffer = r.buffer;
    if (expiry)
        *expiry = r.expiry;
    return r.result;
}

bool xbuffer::load_http(const wchar_t *address, HWND window, bool use_cache, bool remember_missing)
{
    DownloadDetail detail;
    return wininet_download(window, address, *this, nullptr, use_cache, remember_missing, detail);
}

bool xbuffer::load_http(const wchar_t *address, DownloadDetail &detail, HWND window, bool use_cache,
                        bool remember_missing)
{
    return wininet_download(window, address, *this, nullptr, use_cache, remember_missing, detail);
}
} // namespace ORVA
