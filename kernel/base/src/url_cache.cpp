// The URL cache on disk. An entry of key K is the metadata file "<md5>.entry", md5 being the
// digest of K's UTF-8 bytes in hexadecimal, and the data file it names, "<md5>-<unique>[.ext]".
// The metadata is small text:
//
//   Rivora URL cache entry 1
//   expire=<file time>
//   modified=<file time>
//   file=<data file name>
//   key=<the key without user name and password, to the end of the file>
//
// Metadata and data files come from other runs and other processes, so they are outside input:
// anything that does not parse, names a file of another digest, or whose key differs is a miss.
#include "http_service.h"

#include <orva/http_download.h>
#include <orva/md5.h>

#include <platform/clock.h>
#include <platform/os_path.h>
#include <platform/utf.h>
#include <platform/xdg_folders.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ORVA
{
namespace
{
constexpr char kMagic[] = "Rivora URL cache entry 1\n";
constexpr size_t kMaxMetadata = 256 * 1024;
constexpr size_t kMaxExtension = 16;

std::string key_digest(const wchar_t *key)
{
    const std::string bytes = platform::to_utf8(key ? key : L"");
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, bytes.data(), bytes.size());
    unsigned char digest[16];
    MD5Final(digest, &context);
    char text[33];
    MD5ToAscii(digest, text);
    return text;
}

// A folder that belongs to the user and is open to nobody else; made when missing.
bool private_folder(const std::string &path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

bool read_small_file(const std::string &path, std::string &out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    out.clear();
    char chunk[4096];
    bool ok = true;
    for (;;)
    {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ok = n == 0;
            break;
        }
        out.append(chunk, static_cast<size_t>(n));
        if (out.size() > kMaxMetadata)
        {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

bool write_all(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A data file name of this digest: "<digest>-" and then letters, digits and at most one '.'.
bool valid_data_name(const std::string &name, const std::string &digest)
{
    if (name.size() <= digest.size() + 1 || name.size() > 128 || name.compare(0, digest.size(), digest) != 0 ||
        name[digest.size()] != '-')
        return false;
    int dots = 0;
    for (size_t i = digest.size() + 1; i < name.size(); ++i)
    {
        const char c = name[i];
        if (c == '.')
            ++dots;
        else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return dots <= 1 && name.back() != '.';
}

bool parse_u64(const std::string &text, uint64_t &out)
{
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

struct metadata
{
    uint64_t expire = 0;
    uint64_t modified = 0;
    std::string file;
    std::string key;
};

// The next "name=value\n" line from pos; false when the line is another.
bool take_line(const std::string &text, size_t &pos, const char *name, std::string &value)
{
    const size_t length = std::strlen(name);
    if (text.compare(pos, length, name) != 0 || pos + length >= text.size() || text[pos + length] != '=')
        return false;
    const size_t begin = pos + length + 1;
    const size_t end = text.find('\n', begin);
    if (end == std::string::npos)
        return false;
    value = text.substr(begin, end - begin);
    pos = end + 1;
    return true;
}

bool parse_metadata(const std::string &text, const std::string &digest, metadata &out)
{
    const size_t magic = sizeof kMagic - 1;
    if (text.compare(0, magic, kMagic) != 0)
        return false;
    size_t pos = magic;
    std::string expire, modified;
    if (!take_line(text, pos, "expire", expire) || !take_line(text, pos, "modified", modified) ||
        !take_line(text, pos, "file", out.file) || text.compare(pos, 4, "key=") != 0)
        return false;
    out.key = text.substr(pos + 4);
    return parse_u64(expire, out.expire) && parse_u64(modified, out.modified) && valid_data_name(out.file, digest);
}

std::string format_metadata(const metadata &m)
{
    std::string text = kMagic;
    text += "expire=" + std::to_string(m.expire) + "\n";
    text += "modified=" + std::to_string(m.modified) + "\n";
    text += "file=" + m.file + "\n";
    text += "key=" + m.key;
    return text;
}

std::string stored_key(const wchar_t *key)
{
    return platform::to_utf8(detail::address_without_credentials(key));
}

bool read_metadata(const std::string &folder, const std::string &digest, const wchar_t *key, metadata &out)
{
    std::string text;
    return read_small_file(folder + digest + ".entry", text) && parse_metadata(text, digest, out) &&
           out.key == stored_key(key);
}

std::string unique_part()
{
    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    {
        // Without random bytes the clock and the process still tell files apart; O_EXCL decides.
        static std::atomic<uint32_t> serial{0};
        const uint64_t mix = (static_cast<uint64_t>(::getpid()) << 32) ^ (++serial) ^
                             static_cast<uint64_t>(::time(nullptr)) * 2654435761u;
        std::memcpy(bytes, &mix, sizeof bytes);
    }
    char text[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    return text;
}

std::string extension_part(const wchar_t *extension)
{
    if (extension == nullptr)
        return {};
    if (*extension == L'.')
        ++extension;
    std::string out;
    for (const wchar_t *p = extension; *p; ++p)
    {
        const wchar_t c = *p;
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) ||
            out.size() == kMaxExtension)
            return {};
        out.push_back(static_cast<char>(c));
    }
    return out.empty() ? out : "." + out;
}

// What the cache's files are known to take since the folder was last counted; callers hold the
// URL-cache mutex. Other processes' stores are seen when the folder is counted again, which
// happens every kStoresPerCount stores and whenever the known total passes the limit.
struct cache_usage
{
    bool counted = false;
    uint64_t bytes = 0;
    unsigned stores = 0;
    uint64_t limit = 0; // set for this process; 0: the environment's or the default
};
constexpr unsigned kStoresPerCount = 256;
constexpr int64_t kOrphanAgeSeconds = 600;

cache_usage &the_cache_usage()
{
    static cache_usage usage;
    return usage;
}

// "123", "64K", "200M", "2G": a positive count of bytes; 0 when the text is none of these.
uint64_t parse_size_setting(const char *text)
{
    if (text == nullptr)
        return 0;
    std::string digits(text);
    uint64_t scale = 1;
    if (!digits.empty())
        switch (digits.back())
        {
        case 'K': case 'k': scale = uint64_t(1) << 10; digits.pop_back(); break;
        case 'M': case 'm': scale = uint64_t(1) << 20; digits.pop_back(); break;
        case 'G': case 'g': scale = uint64_t(1) << 30; digits.pop_back(); break;
        default: break;
        }
    uint64_t value = 0;
    if (!parse_u64(digits, value) || value == 0 || value > UINT64_MAX / scale)
        return 0;
    return value * scale;
}

uint64_t file_bytes(const struct stat &st)
{
    return st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

struct cached_entry
{
    std::string digest;
    std::string data;       // the data file's name
    uint64_t bytes = 0;     // metadata and data together
    bool expired = false;
    timespec used{};        // the metadata file's time, renewed by every lookup that finds it
};

// Removes an entry unless a reader holds its data file: the metadata goes first, so no lookup
// finds an entry without its data.
bool remove_unused_entry(const std::string &dir, const cached_entry &e)
{
    const std::string data = dir + e.data;
    const int fd = ::open(data.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(fd);
        return false;
    }
    ::unlink((dir + e.digest + ".entry").c_str());
    ::unlink(data.c_str());
    if (fd >= 0)
        ::close(fd);
    return true;
}

bool older(const timespec &a, const timespec &b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// Counts the folder's files and removes what trim removes; the bytes the files take afterwards.
uint64_t count_and_trim(const std::string &dir, const std::string &keep_digest, uint64_t limit)
{
    DIR *folder = ::opendir(dir.c_str());
    if (folder == nullptr)
        return 0;
    struct data_file
    {
        std::string name;
        uint64_t bytes;
        time_t changed;
    };
    std::vector<cached_entry> entries;
    std::vector<data_file> data_files;
    uint64_t total = 0;
    const uint64_t now = platform::current_file_time();
    const time_t wall = ::time(nullptr);
    while (const dirent *d = ::readdir(folder))
    {
        const std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st{};
        if (::fstatat(::dirfd(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        total += file_bytes(st);
        const size_t dot = name.find('.');
        if (name.size() == 32 + 6 && dot == 32 && name.compare(32, 6, ".entry") == 0)
        {
            cached_entry e;
            e.digest = name.substr(0, 32);
            metadata m;
            std::string text;
            if (!read_small_file(dir + name, text) || !parse_metadata(text, e.digest, m))
                continue; // a broken entry finds nothing; its data file goes as an orphan
            e.data = m.file;
            e.bytes = file_bytes(st);
            e.expired = m.expire < now;
            e.used = st.st_mtim;
            entries.push_back(std::move(e));
        }
        else if (name.size() > 33 && name[32] == '-')
            data_files.push_back({name, file_bytes(st), st.st_mtim.tv_sec});
    }
    ::closedir(folder);

    std::sort(data_files.begin(), data_files.end(),
              [](const data_file &a, const data_file &b) { return a.name < b.name; });
    std::vector<bool> named(data_files.size(), false);
    for (cached_entry &e : entries)
    {
        const auto it = std::lower_bound(data_files.begin(), data_files.end(), e.data,
                                         [](const data_file &f, const std::string &n) { return f.name < n; });
        if (it != data_files.end() && it->name == e.data)
        {
            named[static_cast<size_t>(it - data_files.begin())] = true;
            e.bytes += it->bytes;
        }
    }
    if (total <= limit)
        return total;
    for (size_t i = 0; i < data_files.size(); ++i)
        if (!named[i] && wall - data_files[i].changed >= kOrphanAgeSeconds &&
            ::unlink((dir + data_files[i].name).c_str()) == 0)
            total -= std::min(total, data_files[i].bytes);

    const uint64_t target = limit / 10 * 9;
    std::sort(entries.begin(), entries.end(), [](const cached_entry &a, const cached_entry &b) {
        if (a.expired != b.expired)
            return a.expired;
        return older(a.used, b.used);
    });
    for (const cached_entry &e : entries)
    {
        if (total <= target)
            break;
        if (e.digest != keep_digest && remove_unused_entry(dir, e))
            total -= std::min(total, e.bytes);
    }
    return total;
}
} // namespace

namespace url_cache
{
std::string folder()
{
    std::string path = platform::user_cache_folder_path();
    if (path.empty())
        return {};
    for (const char *part : {"/Kestrow", "/Rivora", "/urlcache"})
    {
        path += part;
        if (!private_folder(path))
            return {};
    }
    return path + "/";
}

bool lookup(const wchar_t *key, url_cache_entry_info &out)
{
    const std::string dir = folder();
    if (dir.empty())
        return false;
    const std::string digest = key_digest(key);
    metadata m;
    if (!read_metadata(dir, digest, key, m))
        return false;
    struct stat st{};
    const std::string data = dir + m.file;
    if (::lstat(data.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out.local_file_name = platform::from_os_name(data);
    out.expire_time = m.expire;
    out.last_modified_time = m.modified;
    // The metadata's time tells trimming which entries were used least recently.
    ::utimensat(AT_FDCWD, (dir + digest + ".entry").c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
    return true;
}

bool create_entry(const wchar_t *key, uint64_t, const wchar_t *extension, std::wstring &local_file_name)
{
    const std::string dir = folder();
    if (dir.empty())
        return false;
    const std::string stem = dir + key_digest(key) + "-";
    const std::string suffix = extension_part(extension);
    for (int tries = 0; tries < 10; ++tries)
    {
        const std::string path = stem + unique_part() + suffix;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
        {
            ::close(fd);
            local_file_name = platform::from_os_name(path);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool commit_entry(const wchar_t *key, const wchar_t *local_file_name, uint64_t expire_time,
                  uint64_t last_modified_time)
{
    const std::string dir = folder();
    std::string path;
    if (dir.empty() || local_file_name == nullptr || !platform::to_os_name(local_file_name, path))
        return false;
    const std::string digest = key_digest(key);
    // Only a data file of this key's own in the cache folder can be bound to it.
    if (path.compare(0, dir.size(), dir) != 0 || !valid_data_name(path.substr(dir.size()), digest))
        return false;
    metadata replaced;
    const bool had = read_metadata(dir, digest, key, replaced);

    metadata m;
    m.expire = expire_time;
    m.modified = last_modified_time;
    m.file = path.substr(dir.size());
    m.key = stored_key(key);
    std::string temporary = dir + digest + ".entry.XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write_all(fd, format_metadata(m)) && ::fchmod(fd, 0600) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), (dir + digest + ".entry").c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    if (had && replaced.file != m.file)
        ::unlink((dir + replaced.file).c_str());

    cache_usage &usage = the_cache_usage();
    struct stat st{};
    const uint64_t stored = ::stat(path.c_str(), &st) == 0 ? file_bytes(st) : 0;
    usage.bytes += stored + format_metadata(m).size();
    if (!usage.counted || ++usage.stores % kStoresPerCount == 0 || usage.bytes > size_limit())
        trim(key);
    return true;
}

uint64_t size_limit()
{
    if (const uint64_t set = the_cache_usage().limit)
        return set;
    const uint64_t configured = parse_size_setting(std::getenv("RIVORA_URL_CACHE_LIMIT"));
    return configured != 0 ? configured : kDefaultSizeLimit;
}

void set_size_limit(uint64_t bytes) noexcept
{
    cache_usage &usage = the_cache_usage();
    usage.limit = bytes;
    usage.counted = false;
}

void trim(const wchar_t *keep)
{
    const std::string dir = folder();
    if (dir.empty())
        return;
    cache_usage &usage = the_cache_usage();
    usage.bytes = count_and_trim(dir, keep != nullptr ? key_digest(keep) : std::string(), size_limit());
    usage.counted = true;
}
} // namespace url_cache

std::timed_mutex &url_cache_mutex()
{
    return detail::the_download_service().url_cache_mutex;
}

url_cache_lock::url_cache_lock()
    : m_held(url_cache_mutex().try_lock_for(std::chrono::milliseconds(kUrlCacheWaitMs)))
{
}

void url_cache_lock::release() noexcept
{
    if (m_held)
        url_cache_mutex().unlock();
    m_held = false;
}

url_cache_entry::url_cache_entry(const wchar_t *address)
{
    if (!url_cache_mutex().try_lock_for(std::chrono::milliseconds(kUrlCacheWaitMs)))
        return;
    m_holds_mutex = true;
    if (url_cache::lookup(address, m_info))
        m_entry = &m_info;
}

url_cache_entry::~url_cache_entry()
{
    release_lock();
}

void url_cache_entry::release_lock() noexcept
{
    if (m_holds_mutex)
        url_cache_mutex().unlock();
    m_holds_mutex = false;
}
} // namespace ORVA
