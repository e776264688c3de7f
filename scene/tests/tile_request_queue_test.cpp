// The tile loader's build queue: submission once, synchronous waits, the worker's exits, and stop
// while a build is held. Every wait is on a condition, never on a sleep.
#include <orva/scene/tile_request_queue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tile_request_queue_tests
{
namespace
{
struct resources
{
};

// A buildable object that counts its builds; throws while `fail` is set.
struct job final : ORVA::reference_counter_impl<job>
{
    std::atomic<int> builds{0};
    std::atomic<bool> fail{false};
    bool built = false;
    bool build(resources &)
    {
        ++builds;
        if (fail)
            throw std::runtime_error("no memory");
        built = true;
        return true;
    }
};

// A gate the worker's test hook waits at, and the test releases; made before the queue, whose
// worker may still be leaving it when the queue stops.
struct gate
{
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, open = false;
    void enter_and_wait()
    {
        std::unique_lock l(m);
        entered = true;
        cv.notify_all();
        cv.wait(l, [&] { return open; });
    }
    void wait_entered()
    {
        std::unique_lock l(m);
        cv.wait(l, [&] { return entered; });
    }
    void release()
    {
        std::lock_guard l(m);
        open = true;
        cv.notify_all();
    }
};

using queue = ORVA::tile_request_queue<job, resources>;
using job_ptr = ORVA::intrusive_ptr<job>;

// Spins (yielding) until the condition holds: the queue has no event to wait on for these.
template <class F> void wait_until(F f)
{
    while (!f())
        std::this_thread::yield();
}

TEST(TileRequestQueue, QueuesOnceAndBuildsOnceWithoutWorker)
{
    resources r;
    queue q("test", r); // not started: requests stay listed
    job_ptr a(new job), b(new job);
    q.submit(a, 2);
    q.submit(a, 2);
    q.submit(b, 3);
    EXPECT_EQ(q.listed_count(), 2u);
    EXPECT_EQ(a->get_ref_count(), 2) << "the list holds one reference";
    // Synchronous: unlinked from the list and built on this thread.
    q.submit(a, 1);
    EXPECT_TRUE(a->built);
    EXPECT_EQ(a->builds, 1);
    EXPECT_EQ(q.listed_count(), 1u);
    EXPECT_EQ(a->get_ref_count(), 1);
    // Built already (its build may end between a caller's check and its submission): not queued.
    q.submit(a, 2);
    EXPECT_EQ(q.listed_count(), 1u);
    q.stop();
    EXPECT_EQ(b->builds, 0) << "entries still listed are released unbuilt";
    EXPECT_EQ(b->get_ref_count(), 1);
}

TEST(TileRequestQueue, SynchronousSubmissionWaitsForTheBuildInProgress)
{
    resources r;
    gate g;
    queue q("test", r);
    q.before_build = [&](job &) { g.enter_and_wait(); };
    q.start();
    ASSERT_TRUE(q.has_worker());
    job_ptr a(new job);
    q.submit(a, 2);
    g.wait_entered();
    EXPECT_TRUE(q.is_current(a.get()));
    q.submit(a, 2); // being built: not listed again
    EXPECT_EQ(q.listed_count(), 0u);
    std::thread releaser([&] {
        wait_until([&] { return q.waiting_count() == 1; });
        g.release();
    });
    q.submit(a, 1);
    releaser.join();
    EXPECT_TRUE(a->built);
    EXPECT_EQ(a->builds, 1) << "the waiter did not build a second time";
    EXPECT_FALSE(q.is_current(a.get()));
}

TEST(TileRequestQueue, BuilderExceptionLeavesTheObjectUnbuiltAndTheWorkerGoesOn)
{
    resources r;
    queue q("test", r);
    job_ptr bad(new job), good(new job);
    bad->fail = true;
    EXPECT_FALSE(q.build(*bad));
    EXPECT_FALSE(bad->built);
    q.start();
    q.submit(bad, 2);
    q.submit(good, 2);
    q.submit(good, 1); // waits for or performs the build of good
    // The worker may still hold bad with the list already empty: wait until it let it go too.
    wait_until([&] { return !q.is_current(good.get()) && !q.is_current(bad.get()) && q.listed_count() == 0; });
    EXPECT_TRUE(good->built);
    EXPECT_FALSE(bad->built);
    EXPECT_EQ(bad->builds, 2) << "once here, once on the worker";
}

// An exception outside the build (here from the hook) ends the worker; a synchronous waiter for
// the object in hand is still released, and the object is no longer current.
TEST(TileRequestQueue, WorkerLeavingByAnExceptionReleasesTheWaiter)
{
    resources r;
    gate g;
    queue q("test", r);
    q.before_build = [&](job &) {
        g.enter_and_wait();
        throw std::bad_alloc();
    };
    q.start();
    job_ptr a(new job);
    q.submit(a, 2);
    g.wait_entered();
    std::thread releaser([&] {
        wait_until([&] { return q.waiting_count() == 1; });
        g.release();
    });
    q.submit(a, 1);
    releaser.join();
    EXPECT_FALSE(q.is_current(a.get()));
    EXPECT_FALSE(a->built) << "the waiter returns; the object stays unbuilt";
    q.submit(a, 1); // no longer current: built on this thread
    EXPECT_TRUE(a->built);
}

TEST(TileRequestQueue, StopWaitsForTheHeldBuildAndReleasesTheRest)
{
    resources r;
    job_ptr a(new job), b(new job);
    {
        gate g;
        queue q("test", r);
        q.before_build = [&](job &) { g.enter_and_wait(); };
        q.start();
        q.submit(a, 2);
        g.wait_entered();
        q.submit(b, 2);
        std::thread releaser([&] {
            wait_until([&] { return q.stopping(); });
            g.release();
        });
        q.stop();
        releaser.join();
        EXPECT_TRUE(a->built) << "stop returned only after the held build";
    }
    EXPECT_EQ(b->builds, 0);
    EXPECT_EQ(a->get_ref_count(), 1);
    EXPECT_EQ(b->get_ref_count(), 1);
}

// Purge may take the object being built away; the worker finishes and signals without harm.
TEST(TileRequestQueue, RemovingTheCurrentRequestLetsTheWorkerFinish)
{
    resources r;
    gate g;
    queue q("test", r);
    q.before_build = [&](job &) { g.enter_and_wait(); };
    q.start();
    job_ptr a(new job), b(new job);
    q.submit(a, 2);
    g.wait_entered();
    q.submit(b, 2);
    q.remove(a.get());
    q.remove(b.get());
    EXPECT_FALSE(q.is_current(a.get()));
    EXPECT_EQ(q.listed_count(), 0u);
    a = nullptr; // the worker's reference keeps it alive
    g.release();
    job_ptr c(new job);
    q.submit(c, 2);
    q.submit(c, 1);
    EXPECT_TRUE(c->built);
    EXPECT_EQ(b->builds, 0);
}
// An object that a purge took away while the worker builds it is still the worker's: a synchronous
// request for it waits for that build instead of building it a second time on its own thread, and
// its flag is not read meanwhile.
TEST(TileRequestQueue, ARemovedObjectInTheWorkersHandsIsNotBuiltTwice)
{
    resources r;
    gate g;
    queue q("test", r);
    q.before_build = [&](job &) { g.enter_and_wait(); };
    q.start();
    job_ptr a(new job);
    q.submit(a, 2);
    g.wait_entered();
    q.remove(a.get());
    EXPECT_FALSE(q.is_built(*a));
    q.submit(a, 2);
    EXPECT_EQ(q.listed_count(), 0u) << "not queued again while the worker builds it";
    std::thread waiter([&] { q.submit(a, 1); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (q.waiting_count() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(q.waiting_count(), 1u) << "the synchronous request waits for the worker";
    g.release();
    waiter.join();
    EXPECT_EQ(a->builds, 1);
    EXPECT_TRUE(q.is_built(*a));
}
} // namespace

} // namespace tile_request_queue_tests
