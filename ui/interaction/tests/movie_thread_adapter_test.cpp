// The frame hand-over between an encoder thread and the user-interface thread: an abort ends a
// request at once or wakes a waiting one, a served request hands over the buffer the supplier
// filled, and a run of many requests sees every frame once. Also built with ThreadSanitizer.
#include <orva/ui/movie_thread_adapter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using ORVA::CORVAMakeMovieThreadAdapter;

// Fills the buffer with the low byte of the output time; refuses times from the limit on.
class counting_supplier : public ORVA::IORVAMovieImageSupplier
{
public:
    bool RenderImage(void *destination, int length, int outputTime) override
    {
        if (outputTime >= limit)
            return false;
        std::memset(destination, outputTime & 0xFF, static_cast<size_t>(length));
        times.push_back(outputTime);
        return true;
    }
    int limit = 1 << 30;
    std::vector<int> times;
};

// Serves requests on this thread until the flag is set.
void serve_until(CORVAMakeMovieThreadAdapter &adapter, const std::atomic<bool> &done)
{
    while (!done.load(std::memory_order_acquire))
    {
        adapter.Update();
        std::this_thread::yield();
    }
}

TEST(MovieThreadAdapter, AbortEndsRequestsAtOnceAndWakesAWaitingOne)
{
    counting_supplier supplier;
    unsigned char buffer[16] = {};

    CORVAMakeMovieThreadAdapter aborted(&supplier);
    aborted.Abort();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(aborted.RenderRequest(buffer, 16, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(aborted.IsPending());

    // A request that nobody serves waits until the abort wakes it.
    CORVAMakeMovieThreadAdapter waiting(&supplier);
    std::atomic<bool> answered{false};
    bool answer = true;
    std::thread encoder([&] {
        answer = waiting.RenderRequest(buffer, 16, 33);
        answered.store(true, std::memory_order_release);
    });
    while (!waiting.IsPending())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(answered.load(std::memory_order_acquire));
    waiting.Abort();
    encoder.join();
    EXPECT_FALSE(answer);
    EXPECT_TRUE(supplier.times.empty()) << "the aborted request was never served";
}

TEST(MovieThreadAdapter, ServedRequestsDeliverEveryFrameOnce)
{
    counting_supplier supplier;
    supplier.limit = 200 * 33;
    CORVAMakeMovieThreadAdapter adapter(&supplier);
    std::atomic<bool> done{false};
    std::vector<int> seen;
    std::thread encoder([&] {
        std::vector<unsigned char> frame(64);
        for (int t = 0;; t += 33)
        {
            if (!adapter.RenderRequest(frame.data(), static_cast<int32_t>(frame.size()), t))
                break;
            // The whole buffer holds this frame's bytes when the request returns.
            for (unsigned char b : frame)
                ASSERT_EQ(b, t & 0xFF);
            seen.push_back(t);
        }
        done.store(true, std::memory_order_release);
    });
    serve_until(adapter, done);
    encoder.join();
    ASSERT_EQ(seen.size(), 200u);
    EXPECT_EQ(seen.back(), 199 * 33);
    EXPECT_EQ(supplier.times, seen);
}

TEST(MovieThreadAdapter, AnUnservedRequestTimesOutFalse)
{
    counting_supplier supplier;
    CORVAMakeMovieThreadAdapter adapter(&supplier);
    adapter.m_waitMs = 30;
    unsigned char buffer[4] = {};
    EXPECT_FALSE(adapter.RenderRequest(buffer, 4, 0));
    EXPECT_FALSE(adapter.IsPending());
}
} // namespace
