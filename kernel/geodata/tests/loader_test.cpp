// The loader's queue, its worker threads and the synchronous read, over tiles the tests own.
#include "tile_fixtures.h"

#include <orva/geodata/dataset_manager.h>
#include <orva/geodata/loader.h>
#include <orva/profile.h>

#include <gtest/gtest.h>

#include <cctype>
#include <future>

namespace tile_test
{
namespace
{
// Whether the log holds the line "Info: <thread id>: ORVA::loader::load: <rest>".
bool has_loader_line(const std::string &log, const std::string &rest)
{
    // Searching for the fixed part and then checking both sides of it avoids having to know the
    // thread id, which differs from run to run.
    const std::string tail = ": ORVA::loader::load: " + rest;
    for (size_t at = log.find(tail); at != std::string::npos; at = log.find(tail, at + 1))
    {
        // Walks back over the thread id to its first digit. At least one digit is required, with
        // "Info: " right before it; the check for 6 keeps the subtraction from going below the
        // start of the log.
        size_t digits = at;
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(log[digits - 1])))
            --digits;
        // The line must end right after the text, otherwise "3 7 2" would also match "3 7 21". At
        // the very end of the log this is 0, so a line without its line break does not count.
        const char end = at + tail.size() < log.size() ? log[at + tail.size()] : 0;
        if (digits < at && digits >= 6 && log.compare(digits - 6, 6, "Info: ") == 0 &&
            (end == '\r' || end == '\n'))
            return true;
    }
    return false;
}

// Members are destroyed in reverse order, so the loader goes first, while the metadata, the
// manager and the scratch folder still exist.
class TileLoader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests share the store behind get(), so what an earlier test put there has to go
        // first.
        blob_store::get().reset();
        ASSERT_TRUE(manager->initialize());
        set = metadata_impl::create(
            *manager, nullptr, parse_profile(L"[s]\ndataType = test\nlevel = 3\nlocation = test:q\n"), L"s");
        ASSERT_TRUE(set);
    }

    // Creates a new tile object on each call, even for the same position. The loader is handed raw
    // pointers, so a test keeps the returned pointer while the tile is in use.
    intrusive_ptr<test_data> tile(uint32_t x, uint32_t y)
    {
        return intrusive_ptr<test_data>(new test_data(datum_id(3, x, y), set, nullptr));
    }
    // The key under which the store holds a tile's data, built on the location in the profile:
    // tile 1, 1 is "test:q/1_1".
    static std::wstring name(uint32_t x, uint32_t y)
    {
        return L"test:q/" + std::to_wstring(x) + L"_" + std::to_wstring(y);
    }

    scratch folder;
    intrusive_ptr<dataset_mgr_impl> manager{new dataset_mgr_impl(nullptr)};
    intrusive_ptr<metadata_impl> set;
    loader ld;
};

TEST_F(TileLoader, QueueWithoutThreadsAndReadInTheCallersThread)
{
    // Starting and then stopping the workers leaves a loader that queues but does not read, so the
    // counts below cannot change in the background.
    ASSERT_EQ(ld.start_threads(), loader::thread_count);
    ld.stop_threads();
    EXPECT_FALSE(ld.is_busy());

    const auto a = tile(1, 1);
    const auto b = tile(2, 1);
    EXPECT_TRUE(ld.request(a.get()));
    // Asking again for a queued tile succeeds without a second entry: three requests leave two
    // pending.
    EXPECT_TRUE(ld.request(a.get()));
    EXPECT_TRUE(ld.request(b.get()));
    EXPECT_EQ(ld.pending_count(), 2u);
    EXPECT_TRUE(ld.is_busy());

    EXPECT_EQ(ld.cancel(b.get(), false), 0) << "queued";
    EXPECT_EQ(ld.cancel(b.get(), false), 1) << "idle";
    EXPECT_EQ(ld.pending_count(), 1u);

    blob_store::get().put(name(1, 1), "TILE");
    // The tile is still queued at this point. The call takes it off the queue and reads it on the
    // calling thread.
    EXPECT_TRUE(ld.load_now(a.get()));
    EXPECT_TRUE(a->is_initialized());
    EXPECT_EQ(blob_store::get().reader(name(1, 1)), std::this_thread::get_id());
    EXPECT_EQ(ld.pending_count(), 0u);
    EXPECT_EQ(a->node().cookie(), nullptr);

    // A loaded tile is not read again; a failing one reports the failure.
    EXPECT_TRUE(ld.load_now(a.get()));
    EXPECT_EQ(blob_store::get().reads(name(1, 1)), 1);
    // Nothing was put in the store for this tile, so its read fails.
    EXPECT_FALSE(ld.load_now(b.get()));
}

TEST_F(TileLoader, WorkersReadQueuedTilesAndLogFailures)
{
    ASSERT_EQ(ld.start_threads(), loader::thread_count);
    // Tile 9 raises during its read and tile 7 has no data, which gives the two kinds of failure
    // that are logged differently.
    blob_store::get().throw_on(name(9, 2));
    std::vector<intrusive_ptr<test_data>> tiles;
    for (uint32_t x = 0; x < 12; ++x)
    {
        if (x != 7)
            blob_store::get().put(name(x, 2), "TILE");
        tiles.push_back(tile(x, 2));
        ld.request(tiles.back().get());
    }
    ASSERT_TRUE(eventually([&] { return !ld.is_busy(); }));
    for (uint32_t x = 0; x < 12; ++x)
    {
        EXPECT_EQ(tiles[x]->is_initialized(), x != 7 && x != 9) << x;
        // A failed read is not tried again, so tiles 7 and 9 also stand at one.
        EXPECT_EQ(blob_store::get().reads(name(x, 2)), 1) << x;
    }
    EXPECT_NE(blob_store::get().reader(name(0, 2)), std::this_thread::get_id());

    const std::string log = folder.log();
    EXPECT_TRUE(has_loader_line(log, "load failed: test:q/: 3 7 2")) << log;
    EXPECT_TRUE(has_loader_line(log, "exception: test:q/: 3 9 2")) << log;
}

TEST_F(TileLoader, RunningTileIsNeitherQueuedAgainNorReadTwice)
{
    ASSERT_EQ(ld.start_threads(), loader::thread_count);
    const auto a = tile(4, 4);
    blob_store::get().put(name(4, 4), "TILE");
    blob_store::get().block(name(4, 4));
    ld.request(a.get());
    // Waits until a worker is really inside the read; without this the tile might still be queued
    // and the results below would vary.
    ASSERT_TRUE(blob_store::get().wait_blocked());

    EXPECT_TRUE(ld.request(a.get()));
    EXPECT_EQ(ld.pending_count(), 1u) << "being loaded, not queued";
    // Passing true asks for an answer without waiting, and 2 means the tile is being read right
    // now.
    EXPECT_EQ(ld.cancel(a.get(), true), 2);

    // load_now waits for the worker's read instead of reading again.
    auto waiting = std::async(std::launch::async, [&] { return ld.load_now(a.get()); });
    // Still waiting after 20 milliseconds shows that the call depends on the blocked read. The
    // release must come before get(), or neither would end.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    blob_store::get().release();
    EXPECT_TRUE(waiting.get());
    EXPECT_TRUE(a->is_initialized());
    EXPECT_EQ(blob_store::get().reads(name(4, 4)), 1);
    EXPECT_EQ(ld.cancel(a.get(), true), 1);
    EXPECT_FALSE(ld.is_busy());
}

TEST_F(TileLoader, CancelWithWaitingReturnsOnceTheRunningReadEnds)
{
    ASSERT_EQ(ld.start_threads(), loader::thread_count);
    const auto a = tile(5, 5);
    blob_store::get().block(name(5, 5));
    ld.request(a.get());
    ASSERT_TRUE(blob_store::get().wait_blocked());
    // Passing false makes the call wait for a running read, so it has its own thread while this
    // one releases the read.
    auto cancelled = std::async(std::launch::async, [&] { return ld.cancel(a.get(), false); });
    blob_store::get().release();
    // 0 when it waited for the read, 1 when the read had ended before it looked.
    EXPECT_NE(cancelled.get(), 2);
    EXPECT_FALSE(a->is_initialized());
    ld.stop_threads();
    EXPECT_EQ(ld.pending_count(), 0u);
}
} // namespace
} // namespace tile_test
