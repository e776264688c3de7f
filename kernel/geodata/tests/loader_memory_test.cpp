// A worker thread whose loop fails outside the read of a tile: the allocation that logs a failed
// read is made to fail, so the exception leaves the read and reaches the thread's own handler.
// Its own program, since it replaces the global allocation functions.
#include "failing_allocations.h"
#include "tile_fixtures.h"

#include <orva/geodata/dataset_manager.h>
#include <orva/geodata/loader.h>
#include <orva/profile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace tile_test
{
namespace
{
std::atomic<std::thread::id> g_caller;

// A tile whose read fails, on a worker thread, with the next allocation failing too: the loader's
// log line about the failure then raises out of the read.
class exhausting_data : public test_data
{
public:
    using test_data::test_data;
    bool load(const xbuffer &) override
    {
        if (std::this_thread::get_id() == g_caller.load())
            return false;
        fail_allocations_on_this_thread(1);
        throw 1;
    }
};

TEST(TileLoaderWorker, LoopThatRaisesClearsItsTileAndSignalsDone)
{
    blob_store::get().reset();
    scratch folder;
    intrusive_ptr<dataset_mgr_impl> manager{new dataset_mgr_impl(nullptr)};
    ASSERT_TRUE(manager->initialize());
    const intrusive_ptr<metadata_impl> set = metadata_impl::create(
        *manager, nullptr, parse_profile(L"[s]\ndataType = test\nlevel = 3\nlocation = test:q\n"), L"s");
    ASSERT_TRUE(set);
    loader ld;
    ASSERT_EQ(ld.start_threads(), loader::thread_count);

    const intrusive_ptr<test_data> tile(new exhausting_data(datum_id(3, 6, 6), set, nullptr));
    blob_store::get().put(L"test:q/6_6", "TILE");
    blob_store::get().block(L"test:q/6_6");
    ld.request(tile.get());
    ASSERT_TRUE(blob_store::get().wait_blocked());

    // The synchronous request waits for the worker's read, which ends in the thread's handler.
    auto waiting = std::async(std::launch::async,
                              [&]
                              {
                                  g_caller = std::this_thread::get_id();
                                  return ld.load_now(tile.get());
                              });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    blob_store::get().release();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    waiting.get();
    EXPECT_FALSE(tile->is_initialized());
    EXPECT_FALSE(ld.is_busy());
    EXPECT_NE(folder.log().find(": ORVA::loader::worker::thread_entry: exception"), std::string::npos)
        << folder.log();

    // That thread has ended; the others still read.
    const intrusive_ptr<test_data> other(new test_data(datum_id(3, 7, 7), set, nullptr));
    blob_store::get().put(L"test:q/7_7", "TILE");
    ld.request(other.get());
    EXPECT_TRUE(eventually([&] { return other->is_initialized(); }));
}
} // namespace
} // namespace tile_test
