// Fixtures of the dataset framework's tests: a tile type of their own in a dataset named "test",
// a data source for locations "test:..." that serves named blobs from memory and can fail, throw
// or hold a read until released, definition texts in code page 932, and the kernel log in a
// scratch folder.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/dataset_impl.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tile_test
{
using namespace ORVA;

class test_data;

class test_dataset_interface : public dataset_interface
{
public:
    virtual intrusive_ptr<test_data> cached_datum(category_id category, const datum_id &id) = 0;
    virtual intrusive_ptr<test_data> get_datum(category_id category, const datum_id &id) = 0;
};

using test_dataset = dataset_impl<test_data, test_dataset_interface>;

// Loads bytes beginning with "TILE"; "TILE:M" also marks the tile modified and "TILE:N" no-purge.
class test_data : public datum
{
public:
    test_data(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata, test_dataset_interface *dataset)
        : datum(id, metadata), m_dataset(dataset)
    {
    }
    intrusive_ptr<dataset_interface> dataset() const override { return m_dataset; }
    bool load(const xbuffer &bytes) override;

    std::string payload;

private:
    intrusive_ptr<test_dataset_interface> m_dataset;
};

// The blobs and the read log of every "test:" source. Names are the source's location followed by
// the name read.
class blob_store
{
public:
    static blob_store &get();

    void reset();
    void put(const std::wstring &name, const std::string &bytes);
    void fail(const std::wstring &name);
    void throw_on(const std::wstring &name);
    // Reads of the name wait until release.
    void block(const std::wstring &name);
    void release();
    // Waits (up to a generous limit) until a read of the blocked name is waiting; false on time-out.
    bool wait_blocked();

    int reads(const std::wstring &name);
    std::vector<std::wstring> read_log();
    std::thread::id reader(const std::wstring &name);

    bool read(const std::wstring &name, xbuffer &bytes);
    bool has(const std::wstring &name);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::wstring, std::string> m_blobs;
    std::set<std::wstring> m_failing;
    std::set<std::wstring> m_throwing;
    std::wstring m_blocked;
    bool m_released = false;
    int m_waiting = 0;
    std::vector<std::wstring> m_log;
    std::map<std::wstring, std::thread::id> m_readers;
};

// Bytes of a text in code page 932.
std::string cp932(const std::wstring &text);
std::string gzip(const std::string &bytes);

// A scratch folder that is removed at the end, and the kernel log pointed into it.
class scratch
{
public:
    scratch();
    ~scratch();
    const std::filesystem::path &path() const { return m_path; }
    std::wstring wpath() const { return m_path.wstring(); }
    void write(const std::string &name, const std::string &bytes) const;
    // The kernel log's text so far (UTF-8).
    std::string log() const;

private:
    std::filesystem::path m_path;
};

// Records every notice.
struct recording_handler : world_notify_handler
{
    struct notice
    {
        bool null_title;
        std::wstring title;
        std::wstring message;
    };
    void notify(const wchar_t *title, const wchar_t *message, bool) override
    {
        notices.push_back({title == nullptr, title != nullptr ? title : L"", message != nullptr ? message : L""});
    }
    std::vector<notice> notices;
};

// The test dataset of a manager.
intrusive_ptr<test_dataset> test_dataset_of(dataset_manager_interface &manager);

// Waits up to a generous limit for the condition; false on time-out.
template <class F> bool eventually(F condition)
{
    for (int i = 0; i < 20000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// Threads of this process.
size_t thread_count();
} // namespace tile_test
