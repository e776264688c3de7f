// The icon images of a KML document: where an icon name's bytes are looked for (the archive, the
// document's folder, the icon folder with its mirror of web icons, the web), and the per-document
// cache that reads each icon once and keeps the bytes of local icons for a saved KMZ.
#include <orva/ui/kml/kml_document.h>

#include "kml_paths.h"

#include <orva/encoding.h>
#include <orva/http_download.h>
#include <orva/stdio_file.h>
#include <orva/ui/view_resources.h>

#include <platform/codepage.h>

#include <platform/os_path.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ORVA::KML
{
namespace
{
constexpr int kIconSize = 32;
constexpr int kDefaultIconId = 100;

xbuffer default_icon()
{
    xbuffer bytes;
    if (!bytes.load(view_module_handle(), kDefaultIconId, "PNG"))
        bytes.clear();
    return bytes;
}

// The leading "./" and ".\" pairs removed.
CStringW strip_dot_prefix(const CStringW &name)
{
    int at = 0;
    while (at + 1 < name.GetLength() && name[at] == L'.' && (name[at + 1] == L'/' || name[at + 1] == L'\\'))
        at += 2;
    return name.Mid(at);
}

// The bytes of an address; refused when it carries a user name or password (none is ever sent)
// or the body is larger than limit.
bool download(const CStringW &address, uint64_t limit, xbuffer &out)
{
    const size_t scheme = IsHttpScheme(address.GetString());
    if (scheme == 0)
        return false;
    const int authority_end = address.Find(L'/', static_cast<int>(scheme));
    const CStringW authority =
        authority_end < 0 ? address.Mid(static_cast<int>(scheme))
                          : address.Mid(static_cast<int>(scheme), authority_end - static_cast<int>(scheme));
    if (authority.Find(L'@') >= 0)
        return false;
    xbuffer bytes;
    // The transfer itself stops at the limit, so a long answer never fills memory.
    const scoped_download_limit bounded(limit);
    if (!bytes.load_http(address.GetString(), nullptr, true, false) || bytes.size() > limit)
        return false;
    out = bytes;
    return true;
}

// The fetches of web icons, on at most kFetchers worker threads, so that a slow or silent host
// never holds up the user-interface thread. An address is fetched by one worker at a time however
// many placemarks and documents ask for it; what arrived is kept for the run (each document's
// cache takes it on its next draw), and so is an address that failed: a document whose placemarks
// share an icon on a host that is down would otherwise try it once per placemark.
//
// The program's end stops the fetcher before anything the fetches use is torn down: libcurl and
// the TLS library under it are set up before the stopper is registered, so that their teardown
// (registered when they are set up) runs after it. The fetches running are cancelled and the
// workers joined, which takes about a second however silent their hosts. The fetcher itself is
// never destroyed.
class icon_fetcher
{
public:
    enum class state
    {
        arrived,
        pending,
        failed,
    };

    static icon_fetcher &instance()
    {
        // A session that cannot be had now is made by the first fetch; its fetches fail then, and
        // the order at the end matters less, but it is tried first all the same.
        static icon_fetcher *const fetcher = (prepare_downloads(), new icon_fetcher);
        static const struct stopper
        {
            ~stopper() { fetcher->stop(); }
        } at_exit;
        return *fetcher;
    }

    // What is known of the address: the bytes that arrived, a failure, or a fetch that is queued
    // or running, whose arrival is reported to arrivals (when given).
    state request(const std::wstring &address, const std::shared_ptr<icon_arrivals> &arrivals, xbuffer &out)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (const auto found = m_arrived.find(address); found != m_arrived.end())
        {
            out = found->second;
            return state::arrived;
        }
        if (m_failed.count(address) != 0 || m_stop)
            return state::failed;
        auto [waiting, fresh] = m_waiting.try_emplace(address);
        if (arrivals != nullptr &&
            std::none_of(waiting->second.begin(), waiting->second.end(),
                         [&](const std::weak_ptr<icon_arrivals> &one) { return one.lock() == arrivals; }))
            waiting->second.push_back(arrivals);
        if (fresh)
        {
            m_queue.push_back(address);
            if (m_idle < m_queue.size() && m_workers.size() < kFetchers)
                start_worker();
            m_wake.notify_one();
        }
        return state::pending;
    }

private:
    static constexpr size_t kFetchers = 4;

    icon_fetcher() = default;

    // No fetch starts from now on; the running ones end, cancelled, and every worker ends.
    void stop()
    {
        std::vector<std::thread> workers;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
            m_cancel = true;
            m_queue.clear();
            // No worker starts once stopped (request answers failed).
            workers = std::move(m_workers);
        }
        m_wake.notify_all();
        for (std::thread &worker : workers)
            if (worker.joinable())
                worker.join();
    }

    // Under the lock. A thread that cannot start leaves the address queued for a worker that
    // starts later.
    void start_worker()
    {
        try
        {
            m_workers.emplace_back([this] { run(); });
        }
        catch (const std::system_error &)
        {
        }
    }

    void run()
    {
        for (;;)
        {
            std::wstring address;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                ++m_idle;
                m_wake.wait(hold, [this] { return m_stop || !m_queue.empty(); });
                --m_idle;
                if (m_stop)
                    return;
                address = std::move(m_queue.front());
                m_queue.pop_front();
            }
            xbuffer bytes;
            bool fetched = false;
            try
            {
                // One attempt: a failure is remembered instead of tried again.
                const scoped_single_attempt once;
                const scoped_download_cancel cancel(m_cancel);
                fetched = download(CStringW(address.c_str()), CImageSource::kMaxIconBytes, bytes);
            }
            catch (const std::exception &)
            {
                fetched = false;
            }
            std::vector<std::weak_ptr<icon_arrivals>> waiting;
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                if (const auto found = m_waiting.find(address); found != m_waiting.end())
                {
                    waiting = std::move(found->second);
                    m_waiting.erase(found);
                }
                if (fetched)
                    m_arrived[address] = std::move(bytes);
                else
                    m_failed.insert(address);
            }
            // A failed icon keeps its default pin: nothing to draw again.
            if (fetched)
                for (const std::weak_ptr<icon_arrivals> &one : waiting)
                    if (const std::shared_ptr<icon_arrivals> arrivals = one.lock())
                        arrivals->report();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<std::thread> m_workers;
    size_t m_idle = 0;
    bool m_stop = false;
    std::atomic<bool> m_cancel{false};
    std::deque<std::wstring> m_queue;
    // The addresses queued or being fetched, with the documents waiting for each.
    std::map<std::wstring, std::vector<std::weak_ptr<icon_arrivals>>> m_waiting;
    std::map<std::wstring, xbuffer> m_arrived;
    std::set<std::wstring> m_failed;
};
} // namespace

bool read_file_limited(const pathname &path, uint64_t limit, xbuffer &out, read_failure *why)
{
    read_failure ignored;
    read_failure &failure = why != nullptr ? *why : ignored;
    failure = read_failure::unreadable;
    std::string name;
    if (!platform::to_os_name(std::wstring_view(path.c_str(), static_cast<size_t>(path.length())), name))
        return false;
    // Not blocking: opening a FIFO for reading would wait for a writer. The descriptor is then
    // asked what it is, so the check and the read concern the same file.
    int fd;
    do
        fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct fd_closer
    {
        int fd;
        ~fd_closer() { ::close(fd); }
    } closer{fd};
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode))
    {
        failure = read_failure::not_regular;
        return false;
    }
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit)
    {
        failure = read_failure::too_large;
        return false;
    }
    xbuffer bytes;
    bytes.reserve(static_cast<size_t>(st.st_size) + 1, 1);
    char block[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (bytes.size() + static_cast<size_t>(n) > limit)
        {
            failure = read_failure::too_large; // it grew while being read
            return false;
        }
        bytes.append(block, static_cast<size_t>(n));
    }
    out = bytes;
    failure = read_failure::none;
    return true;
}

bool is_special_file(const pathname &path)
{
    std::string name;
    struct stat st
    {
    };
    return platform::to_os_name(std::wstring_view(path.c_str(), static_cast<size_t>(path.length())), name) &&
           ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool fetch_limited(const pathname &path, uint64_t limit, xbuffer &out)
{
    if (IsHttpScheme(path.c_str()) != 0)
        return download(path.string(), limit, out);
    return read_file_limited(path, limit, out);
}

std::string to_ansi(const CStringW &text)
{
    std::string out;
    platform::append_encoded(platform::CP_ACP,
                             std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())), out);
    return out;
}

CStringW entry_name_of(const UnzipEntry &entry)
{
    std::wstring wide;
    platform::append_decoded(entry.utf8_name ? platform::CP_UTF8 : platform::CP_ACP, entry.name, wide);
    return CStringW(wide.c_str());
}

std::string to_entry_name(const CStringW &name)
{
    std::string out;
    platform::append_encoded(platform::CP_UTF8,
                             std::wstring_view(name.GetString(), static_cast<size_t>(name.GetLength())), out);
    return out;
}

std::map<CStringW, std::string> entry_names(CUnzip &archive)
{
    std::map<CStringW, std::string> names;
    UnzipEntry entry{};
    for (bool more = archive.get_first_item(entry); more; more = archive.get_next_item(entry))
        names.emplace(entry_name_of(entry), entry.name);
    return names;
}

bool has_suffix_nocase(const pathname &path, const wchar_t *suffix)
{
    return path.suffix().string().CompareNoCase(suffix) == 0;
}

// --- Icon names -------------------------------------------------------------------------------

namespace
{
bool has_dot_dot_component(const CStringW &text)
{
    int start = 0;
    const int length = text.GetLength();
    for (int i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == L'/' || text[i] == L'\\')
        {
            if (i - start == 2 && text[start] == L'.' && text[start + 1] == L'.')
                return true;
            start = i + 1;
        }
    }
    return false;
}
} // namespace

bool is_confined_icon_name(const CStringW &name)
{
    if (name.IsEmpty())
        return true;
    if (name[0] == L'/' || name[0] == L'\\')
        return false;
    if (name.GetLength() >= 2 && name[1] == L':')
        return false;
    if (name.Left(5).CompareNoCase(L"file:") == 0)
        return false;
    return !has_dot_dot_component(name);
}

bool is_normal_relative_name(const CStringW &name)
{
    if (name.IsEmpty() || !is_confined_icon_name(name) || IsHttpScheme(name.GetString()) != 0)
        return false;
    int start = 0;
    const int length = name.GetLength();
    for (int i = 0; i <= length; ++i)
    {
        if (i == length || name[i] == L'/' || name[i] == L'\\')
        {
            if (i == start || (i - start == 1 && name[start] == L'.'))
                return false;
            start = i + 1;
        }
    }
    return true;
}

CStringW mirror_relative_path(const CStringW &address)
{
    const size_t scheme = IsHttpScheme(address.GetString());
    if (scheme == 0)
        return CStringW();
    CStringW rest = address.Mid(static_cast<int>(scheme));
    const int extra = rest.FindOneOf(L"?#");
    if (extra >= 0)
        rest = rest.Left(extra);
    if (rest.IsEmpty() || rest[0] == L'/' || rest[0] == L'\\')
        return CStringW();
    if (has_dot_dot_component(rest) || has_dot_dot_component(UrlDecode(rest)))
        return CStringW();
    return rest;
}

// --- The cache --------------------------------------------------------------------------------

image_buffer CImageCache::get_image(const CStringW &name) const
{
    const entry *found = find(name);
    return found != nullptr ? found->image : image_buffer();
}

const CImageCache::entry *CImageCache::find(const CStringW &name) const
{
    const auto it = m_entries.find(name);
    return it != m_entries.end() ? &it->second : nullptr;
}

void CImageCache::add_image(const CStringW &name, const xbuffer &raw, const image_buffer &image)
{
    entry &slot = m_entries[name];
    slot.raw = raw;
    slot.image = image;
}

bool CImageCache::save(CZip &zip) const
{
    for (const auto &[name, item] : m_entries)
    {
        if (item.raw.empty())
            continue;
        const std::string entry_name = to_entry_name(name);
        if (entry_name.empty() || !CUnzip::is_safe_entry_name(entry_name.c_str(), platform::CP_UTF8))
            continue;
        if (!zip.add(entry_name.c_str(), item.raw))
            return false;
    }
    return true;
}

// --- Arrivals of web icons ----------------------------------------------------------------------

void icon_arrivals::connect(notify_function notify)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_notify = std::move(notify);
}

void icon_arrivals::report()
{
    // The notifier runs under the lock, so a disconnect waits until it has returned.
    const std::lock_guard<std::mutex> hold(m_lock);
    const bool first = !m_arrived;
    m_arrived = true;
    if (first && m_notify)
        m_notify();
}

bool icon_arrivals::take()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return std::exchange(m_arrived, false);
}

// --- The image source -------------------------------------------------------------------------

CImageSource::CImageSource(const pathname &document_file, CImageCache &cache,
                           std::shared_ptr<icon_arrivals> arrivals)
    : m_cache(cache), m_arrivals(std::move(arrivals))
{
    m_is_kmz = has_suffix_nocase(document_file, L"kmz");
    if (m_is_kmz)
    {
        if (IsHttpScheme(document_file.c_str()) == 0 && !is_special_file(document_file))
            m_archive_open = m_archive.open(document_file);
        if (m_archive_open)
            m_entry_names = entry_names(m_archive);
    }
    else if (has_suffix_nocase(document_file, L"kml"))
        m_base_folder = document_file.dirname() + L"/";
}

image_buffer CImageSource::get_image(const CStringW &name, bool add)
{
    const CStringW key = strip_dot_prefix(name);
    if (!name.IsEmpty() && key.IsEmpty())
        return image_buffer();
    if (const CImageCache::entry *cached = m_cache.find(key); cached != nullptr && !cached->image.empty())
        return cached->image;

    bool keep = false;
    bool pending = false;
    xbuffer raw = load_bytes(name, keep, pending);
    if (pending)
        return image_buffer(); // asked for again on the draw after its arrival
    image_buffer image;
    if (!raw.empty() && image.load(raw, size2i{kIconSize, kIconSize}, 0) &&
        (image.bi()->biWidth != kIconSize || std::abs(image.bi()->biHeight) != kIconSize))
        image = image.resize_image(kIconSize, kIconSize);
    if (image.empty())
    {
        image = image_buffer();
        raw.clear();
    }
    // Only icons that a saved archive can hold under their own name keep their bytes.
    if (!keep || !is_normal_relative_name(key))
        raw.clear();
    if (add)
        m_cache.add_image(key, raw, image);
    return image;
}

xbuffer CImageSource::load_bytes(const CStringW &name, bool &keep, bool &pending)
{
    keep = false;
    pending = false;
    xbuffer bytes;
    const pathname &icons = Kml::icon_folder();
    if (name.IsEmpty() || !is_confined_icon_name(name))
        return default_icon();

    if (IsHttpScheme(name.GetString()) != 0)
    {
        const CStringW mirror = mirror_relative_path(name);
        if (!icons.empty() && !mirror.IsEmpty() &&
            read_file_limited(icons + L"http/" + pathname(mirror), kMaxIconBytes, bytes))
            return bytes;
        if (icon_fetcher::instance().request(std::wstring(name.GetString()), m_arrivals, bytes) ==
            icon_fetcher::state::pending)
            pending = true;
        return bytes;
    }

    if (m_is_kmz)
    {
        if (m_archive_open)
        {
            // By the names as the document writes them, whatever code page the archive used.
            auto found = m_entry_names.find(name);
            if (found == m_entry_names.end())
                found = std::find_if(m_entry_names.begin(), m_entry_names.end(),
                                     [&](const auto &item) { return item.first.CompareNoCase(name) == 0; });
            UnzipEntry entry{};
            if (found != m_entry_names.end() && m_archive.find_item(found->second.c_str(), entry, false) &&
                (entry.attributes & 0x10) == 0 && entry.uncompressed_size <= kMaxIconBytes &&
                !m_archive.extract(entry, bytes))
                bytes.clear();
        }
    }
    else if (!m_base_folder.empty())
    {
        if (!fetch_limited(m_base_folder + pathname(name), kMaxIconBytes, bytes))
            bytes.clear();
    }
    if (bytes.empty() && !icons.empty() && !read_file_limited(icons + pathname(name), kMaxIconBytes, bytes))
        bytes.clear();
    keep = !bytes.empty();
    return bytes;
}

image_buffer Kml::load_image(const CStringW &name)
{
    CImageSource source(m_filename, m_image_cache);
    return source.get_image(name, false);
}

void Kml::set_icon_folder(const pathname &folder)
{
    m_icon_folder = folder;
    if (!m_icon_folder.empty())
    {
        m_icon_folder.remove_trail_sepchars();
        m_icon_folder.append(L'\\');
    }
}
} // namespace ORVA::KML
