// The pieces of the HTTP layer that the download engine and the HTTP file streams share: the
// process-wide objects of the download service, the libcurl session, the settings of every
// transfer, the gate that bounds connections per server, and the text forms of addresses.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace ORVA
{
struct download_request;

namespace detail
{
// The in-flight downloads: a doubly linked list of records on their owners' stacks.
struct in_flight_list
{
    std::mutex lock;
    download_request *head = nullptr;
    download_request *tail = nullptr;
    int32_t count = 0;
};

// The libcurl session: one share object for the process (DNS cache and TLS sessions), made on
// first use after curl_global_init and kept until the library unloads.
class http_session
{
public:
    http_session() = default;
    ~http_session();
    http_session(const http_session &) = delete;
    http_session &operator=(const http_session &) = delete;

    // The share object; null until made. Readable without the URL-cache mutex.
    CURLSH *share() const noexcept { return m_share.load(std::memory_order_acquire); }
    // Makes the share object when there is none; the caller holds the URL-cache mutex. False with
    // the libcurl code in error when it cannot be made (the next call tries again).
    bool open(int &error);

private:
    static void lock_data(CURL *, curl_lock_data data, curl_lock_access, void *self);
    static void unlock_data(CURL *, curl_lock_data data, void *self);

    std::atomic<CURLSH *> m_share{nullptr};
    bool m_global = false;
    std::mutex m_locks[CURL_LOCK_DATA_LAST];
};

// Each server (host and port) takes at most this many transfers at a time.
inline constexpr int kConnectionsPerServer = 10;

class server_gate
{
public:
    void enter(const std::string &server);
    void leave(const std::string &server);

private:
    std::mutex m_lock;
    std::condition_variable m_free;
    std::map<std::string, int> m_busy;
};

// The objects of the download service, built among the kernel's static objects.
struct download_service
{
    std::timed_mutex url_cache_mutex;
    in_flight_list in_flight;
    http_session session;
    server_gate gate;
    ~download_service();
};
download_service &the_download_service();

// The bounds of one transfer. Tests lower them; the defaults are the byte buffer's limit, 300 s
// for a whole transfer and 50 ms between the attempts of one download.
struct transfer_limits
{
    uint64_t max_body_size;  // the first body size refused
    uint32_t max_transfer_ms; // one attempt or one file-stream download, in all
    uint32_t retry_pause_ms = 50;
};
inline constexpr transfer_limits kDefaultTransferLimits{0x7FFFFFDE, 300000};
transfer_limits get_transfer_limits() noexcept;
void set_transfer_limits(const transfer_limits &limits) noexcept;

// Where transfers connect. 0 (the default): to the servers their addresses name. Otherwise every
// transfer, its redirects too, connects to that port of 127.0.0.1 without a proxy, so no name is
// resolved and nothing leaves the machine: the fuzz targets answer there from memory.
void set_loopback_port(uint16_t port) noexcept;

// The settings of every transfer: GET of the address with "Accept: */*" and gzip and deflate
// decoding, http and https only (also for redirects, at most 10), 20 s to connect, failure under
// 1 byte/s for 20 s, the transfer limits, certificate and host checks on, the session's share.
// headers must outlive the handle. False when an option is refused.
bool configure_transfer(CURL *easy, const std::string &url, curl_slist *headers);
// "Accept: */*" as a header list; null when out of memory.
curl_slist *accept_headers();
// Frees a header list held by a unique_ptr.
struct list_deleter
{
    void operator()(curl_slist *list) const noexcept { curl_slist_free_all(list); }
};

// The parts of an address that a transfer needs.
struct address_parts
{
    std::string url;        // UTF-8, as given
    std::string url_without_user;
    std::string server;     // host:port, the gate's key
    bool has_user = false;  // user name or password in the address
};
// Splits an "http://" or "https://" address (scheme in any case) with libcurl's parser and the
// part limits (scheme 32, host 256, user name and password 128 each, path and extra information
// 2,048 characters each). False for any other address.
bool split_address(const wchar_t *address, address_parts &out);

// The address with its user name and password replaced by "***@" (for logs), or left out (for
// cache keys).
std::wstring masked_address(const wchar_t *address);
std::wstring address_without_credentials(const wchar_t *address);

// Whether a transfer failed in its TLS layer (handshake, certificate, host name).
bool is_tls_failure(CURLcode code);

// The file time of a date header in HTTP form; 0 when it does not convert.
uint64_t http_date_file_time(const std::string &text);
} // namespace detail
} // namespace ORVA
