// HTTP downloads of whole resources into byte buffers, with a URL cache of the kernel's own.
//
// wininet_download fetches an "http://" or "https://" address with libcurl on the calling thread:
// a fresh cache entry is served from its file without network traffic, otherwise up to five
// attempts are made 50 ms apart; a 404 answer is not retried and may be remembered as an empty
// entry for an hour; concurrent requests for one address share one download. Expiry times come
// from the answer's Cache-Control max-age, else its Expires, else one hour.
//
// The URL cache lives in "$XDG_CACHE_HOME/Kestrow/Rivora/urlcache/" (else "~/.cache/..."), a
// folder private to the user: each entry is a data file and a metadata file named by the MD5 of
// the key, so no file name derives from address text. Keys are any text. Every use of the cache
// happens under the process-wide URL-cache mutex, whose waits last at most 20,000 ms. Several
// processes may share the cache: a commit is one atomic rename, and an entry whose data file has
// vanished is a miss. Times are file times: 100-ns units since 1601-01-01 UTC.
//
// Failures go to the system log at priority 2; an address is logged with any user name and
// password replaced by "***@". Certificate and host checks of https stay on.
#pragma once

#include <orva/xbuffer.h>

#include <platform/win32_codes.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace ORVA
{
using platform::HWND;

struct DownloadDetail
{
    enum Status : int32_t
    {
        none = 0,       // nothing to report: success, a cache hit, or a failure without detail
        failed = 1,     // the attempt failed before an HTTP status was known
        http_status = 2 // the server answered with a status other than 200, in code
    };

    DownloadDetail() noexcept = default;
    DownloadDetail(Status s) noexcept : status(s) {}
    DownloadDetail(Status s, int32_t c) noexcept : status(s), code(c) {}

    Status status = none;
    int32_t code = 0;
};
static_assert(sizeof(DownloadDetail) == 8);

// Downloads of the calling thread take answers of at most that many bytes (0: no limit beside
// the process-wide one) while the object lives: a longer body ends the transfer, the download
// fails without another attempt, and nothing is stored. For data from outside whose size the
// reader bounds (icons named in documents).
class scoped_download_limit
{
public:
    explicit scoped_download_limit(uint64_t bytes) noexcept;
    ~scoped_download_limit();
    scoped_download_limit(const scoped_download_limit &) = delete;
    scoped_download_limit &operator=(const scoped_download_limit &) = delete;

private:
    uint64_t m_previous;
};

// Downloads of the calling thread make one network attempt instead of five while the object
// lives. For callers that remember a failure themselves (icons named in documents), so a host
// that never answers costs one transfer timeout, not five.
class scoped_single_attempt
{
public:
    scoped_single_attempt() noexcept;
    ~scoped_single_attempt();
    scoped_single_attempt(const scoped_single_attempt &) = delete;
    scoped_single_attempt &operator=(const scoped_single_attempt &) = delete;

private:
    bool m_previous;
};

// Downloads of the calling thread end, failed and without another attempt, once the flag is set
// while the object lives; a silent host is noticed within about a second. For workers that the
// program's end must not wait for (the fetches of web icons).
class scoped_download_cancel
{
public:
    explicit scoped_download_cancel(const std::atomic<bool> &cancel) noexcept;
    ~scoped_download_cancel();
    scoped_download_cancel(const scoped_download_cancel &) = delete;
    scoped_download_cancel &operator=(const scoped_download_cancel &) = delete;

private:
    const std::atomic<bool> *m_previous;
};

// Sets up the HTTP library, and the TLS library under it, on the calling thread now instead of
// at the first download; true when the session stands. A component with threads that download
// calls it before it registers what stops them at the program's end: the handlers of the
// program's end run in the reverse order of their registration, so the threads are then stopped
// while both libraries still stand (the TLS library registers its own teardown when it is set
// up).
bool prepare_downloads();

// Downloads address whole into buffer. True when the data is in the buffer (shared with every
// other requester of the same download); detail is always written. When the download, or the one
// joined, ran to its end, buffer and *expiry (when expiry is not null) take its results also when
// it failed; only when joining fails are they left as they were. The window is kept for the
// interface and not used. Use cache reads a fresh entry first and stores a successful download;
// remember missing stores an empty entry after a 404, also with use cache off. A body that no
// buffer can hold raises the out-of-memory exception (ORVA::no_memory).
bool wininet_download(HWND window, const wchar_t *address, xbuffer &buffer, uint64_t *expiry, bool use_cache,
                      bool remember_missing, DownloadDetail &detail);

// --- The URL cache -------------------------------------------------------------------------------

// How long every wait for the URL-cache mutex lasts.
inline constexpr uint32_t kUrlCacheWaitMs = 20000;

// The process-wide URL-cache mutex; it serialises every use of the cache, the creation of the
// HTTP session and the whole of an HTTP file-stream download.
std::timed_mutex &url_cache_mutex();

// Holds the URL-cache mutex from a successful wait of at most kUrlCacheWaitMs until release or
// destruction.
class url_cache_lock
{
public:
    url_cache_lock();
    ~url_cache_lock() { release(); }
    url_cache_lock(const url_cache_lock &) = delete;
    url_cache_lock &operator=(const url_cache_lock &) = delete;

    explicit operator bool() const noexcept { return m_held; }
    void release() noexcept;

private:
    bool m_held = false;
};

// What the cache knows of one entry.
struct url_cache_entry_info
{
    std::wstring local_file_name; // the data file, as a kernel path
    uint64_t expire_time = 0;
    uint64_t last_modified_time = 0;
};

// The lookup of one key: waits for the URL-cache mutex and, holding it, reads the key's entry.
// entry() is null when the mutex was not acquired or the key has no usable entry. The mutex is
// kept until release_lock or destruction.
class url_cache_entry
{
public:
    explicit url_cache_entry(const wchar_t *address);
    ~url_cache_entry();
    url_cache_entry(const url_cache_entry &) = delete;
    url_cache_entry &operator=(const url_cache_entry &) = delete;

    void release_lock() noexcept;
    const url_cache_entry_info *entry() const noexcept { return m_entry; }
    bool holds_lock() const noexcept { return m_holds_mutex; }

private:
    bool m_holds_mutex = false;
    url_cache_entry_info *m_entry = nullptr;
    url_cache_entry_info m_info;
};

// The cache's operations; callers hold the URL-cache mutex.
namespace url_cache
{
// The cache folder (a Linux name ending in '/'), created private to the user; empty when it cannot
// be made or is not a folder of the user's own.
std::string folder();
// The entry of key; false when there is none, when its metadata does not parse or names another
// key, or when its data file has vanished.
bool lookup(const wchar_t *key, url_cache_entry_info &out);
// Makes a new, empty data file for key (mode 0600), named by the key's digest, a unique part and
// the extension (letters and digits only, at most 16; others leave it out). The expected size is
// a hint and not used. False when no file could be made.
bool create_entry(const wchar_t *key, uint64_t expected_size, const wchar_t *extension,
                  std::wstring &local_file_name);
// Binds a data file made by create_entry for the same key to the key with the two times,
// replacing the key's earlier entry, whose data file is then removed. A cache that has grown
// beyond its size limit is then trimmed (trim).
bool commit_entry(const wchar_t *key, const wchar_t *local_file_name, uint64_t expire_time,
                  uint64_t last_modified_time);

// The most the cache's files may take, in bytes: the environment's RIVORA_URL_CACHE_LIMIT (a count
// of bytes, or of KiB, MiB or GiB with the suffix K, M or G) when it is a positive count, else
// kDefaultSizeLimit; a limit set by set_size_limit wins.
inline constexpr uint64_t kDefaultSizeLimit = uint64_t(1) << 30;
uint64_t size_limit();
// Sets the limit for this process (0: back to the environment's or the default).
void set_size_limit(uint64_t bytes) noexcept;
// Brings the cache's files under the limit: data files that no entry names (older than ten
// minutes, so that a store under way in another process keeps its file), then whole entries,
// expired ones first and then the least recently used, until the files take at most nine tenths
// of the limit. The entry of keep stays, and so does any entry whose data file a reader holds
// open (readers hold a shared lock on it); a remembered missing address goes like any entry.
void trim(const wchar_t *keep = nullptr);
} // namespace url_cache
} // namespace ORVA
