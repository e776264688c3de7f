/*
 * Stands in for disk and network in the tile tests: named blobs in memory are served through a
 * data source for "test:" locations and loaded into tiles of a test dataset. A read passes from
 * test_source to the shared blob_store, which logs it and then throws, blocks, fails or returns
 * the bytes as the test arranged. The store's mutex guards its state, and one condition variable
 * serves both the blocked reader and the test waiting for it. Helpers for encoding, compression,
 * scratch folders and thread counts complete the set.
 */
#include "tile_fixtures.h"

#include <orva/syslog.h>

#include <platform/codepage.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tile_test
{
// Accepts bytes that begin with "TILE" and refuses others before changing anything. The exact
// texts "TILE:M" and "TILE:N" also set the modify or nopurge flag.
bool test_data::load(const xbuffer &bytes)
{
    const std::string text(bytes.cdata(), bytes.size());
    if (text.rfind("TILE", 0) != 0)
        return false;
    payload = text;
    modify(text == "TILE:M");
    nopurge(text == "TILE:N");
    initialized(true);
    return true;
}

// --- blobs -----------------------------------------------------------------------------------------

blob_store &blob_store::get()
{
    static blob_store store;
    return store;
}

// Call it while no reader is blocked: it clears m_released, which such a reader waits for.
// m_waiting is left alone because readers count themselves in and out.
void blob_store::reset()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_blobs.clear();
    m_failing.clear();
    m_throwing.clear();
    m_blocked.clear();
    m_released = false;
    m_log.clear();
    m_readers.clear();
}

void blob_store::put(const std::wstring &name, const std::string &bytes)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_blobs[name] = bytes;
}

void blob_store::fail(const std::wstring &name)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_failing.insert(name);
}

void blob_store::throw_on(const std::wstring &name)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_throwing.insert(name);
}

// Holds one name at a time; a second call replaces the first and arms the block again.
void blob_store::block(const std::wstring &name)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_blocked = name;
    m_released = false;
}

void blob_store::release()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_released = true;
    }
    // Notifies after unlocking, so that a woken reader finds the mutex free.
    m_changed.notify_all();
}

bool blob_store::wait_blocked()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    // The predicate also covers a reader that arrived before this call. The time limit turns a
    // missing reader into a false result instead of a hang.
    return m_changed.wait_for(guard, std::chrono::seconds(20), [this] { return m_waiting > 0; });
}

int blob_store::reads(const std::wstring &name)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    int n = 0;
    for (const auto &entry : m_log)
        n += entry == name;
    return n;
}

std::vector<std::wstring> blob_store::read_log()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_log;
}

std::thread::id blob_store::reader(const std::wstring &name)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // For a name never read this gives the default id, which belongs to no thread.
    return m_readers[name];
}

bool blob_store::has(const std::wstring &name)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_blobs.count(name) != 0;
}

bool blob_store::read(const std::wstring &name, xbuffer &bytes)
{
    std::unique_lock<std::mutex> guard(m_mutex);
    // Logged before any outcome is chosen, so reads() counts failed and throwing attempts as well.
    m_log.push_back(name);
    m_readers[name] = std::this_thread::get_id();
    if (m_throwing.count(name) != 0)
        throw std::runtime_error("read fails loudly");
    if (!m_blocked.empty() && name == m_blocked)
    {
        ++m_waiting;
        m_changed.notify_all();
        // Waiting gives up the mutex, so other names can still be read and release() can get in.
        m_changed.wait(guard, [this] { return m_released; });
        --m_waiting;
    }
    // Looked up only after the wait, so a blob put while the reader was blocked is the one served.
    const auto it = m_blobs.find(name);
    if (it == m_blobs.end() || m_failing.count(name) != 0)
        return false;
    bytes.clear();
    bytes.append(it->second.data(), it->second.size());
    return true;
}

namespace
{
class test_source : public data_source_interface
{
public:
    explicit test_source(const pathname &base) : m_base(base) {}
    bool read(const wchar_t *name, xbuffer &bytes, uint32_t, void **extra) override
    {
        if (extra != nullptr)
            *extra = nullptr;
        return blob_store::get().read(std::wstring(m_base.c_str()) + name, bytes);
    }
    bool write(const wchar_t *, const xbuffer &) override { return false; }
    const pathname &location() const override { return m_base; }

private:
    pathname m_base;
};

bool has_test_scheme(const pathname &location)
{
    return std::wstring(location.c_str()).rfind(L"test:", 0) == 0;
}

class test_source_factory : public data_source_factory
{
public:
    void create(intrusive_ptr<data_source_interface> &result, data_source_interface *, const pathname &location,
                metadata_impl *) override
    {
        // Like a folder path, "x/." names x.
        std::wstring base = location.c_str();
        // Removes just the dot: "test:defs/." becomes "test:defs/".
        if (base.size() >= 2 && base.compare(base.size() - 2, 2, L"/.") == 0)
            base.pop_back();
        result = new test_source(pathname(base.c_str()).append_sepchar(L'/'));
    }
    bool accepts(const pathname &location) override { return has_test_scheme(location); }
    bool is_absolute(const pathname &location) override { return has_test_scheme(location); }
    bool exists(const pathname &location) override { return blob_store::get().has(location.c_str()); }
};

class test_dataset_factory : public dataset_factory
{
public:
    void create(intrusive_ptr<dataset_interface> &result, data_type type, data_loader &loader) override
    {
        result = new test_dataset(L"test", type, loader);
    }
};

// Nothing refers to these objects by name, so the library can learn of them only through their
// base constructors, which run at static initialization.
test_source_factory g_source_factory;
test_dataset_factory g_dataset_factory;
} // namespace

intrusive_ptr<test_dataset> test_dataset_of(dataset_manager_interface &manager)
{
    const intrusive_ptr<dataset_interface> dataset = manager.get_dataset(manager.find_dataset(L"test"));
    // The unchecked cast relies on test_dataset_factory making the dataset named "test".
    return intrusive_ptr<test_dataset>(static_cast<test_dataset *>(dataset.get()));
}

std::string cp932(const std::wstring &text)
{
    std::string out;
    platform::append_encoded(932, text, out);
    return out;
}

std::string gzip(const std::string &bytes)
{
    xbuffer in;
    in.append(bytes.data(), bytes.size());
    xbuffer out;
    in.deflate(out);
    return std::string(out.cdata(), out.size());
}

// --- scratch folder ----------------------------------------------------------------------------------

scratch::scratch()
{
    // mkdtemp overwrites the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/orva_tiles_XXXXXX";
    if (mkdtemp(pattern) != nullptr)
        m_path = pattern;
    ORVAGetSysLog().init_path(pathname(m_path.wstring().c_str()) + L"/", syslog::option_quiet, L"kernel", L".log");
}

scratch::~scratch()
{
    // The overload with an error code reports failure without throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void scratch::write(const std::string &name, const std::string &bytes) const
{
    const std::filesystem::path file = m_path / name;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string scratch::log() const
{
    std::ifstream in(m_path / "kernel.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t thread_count()
{
    size_t n = 0;
    // Linux lists one entry here per thread of the process.
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}
} // namespace tile_test
