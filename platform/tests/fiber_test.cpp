// Fibers: switching back and forth, parameters, and the thread's own fiber.
#include <platform/fiber.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
// Both fibers use this without a lock, because they share one thread and run only when switched
// to.
struct ping_pong
{
    platform::fiber *main = nullptr;
    platform::fiber *self = nullptr;
    std::vector<int> trace;
    bool caught = false;
};

// Runs on the second fiber and hands control back after every step. The last switch is not
// answered, so the body stays suspended there until the fiber is deleted and never returns.
void ping_pong_body(void *p)
{
    auto *s = static_cast<ping_pong *>(p);
    EXPECT_EQ(platform::current_fiber(), s->self);
    EXPECT_EQ(platform::fiber_parameter(s->self), p);
    for (int i = 0; i < 3; ++i)
    {
        s->trace.push_back(10 + i);
        // An exception thrown and caught on the fiber's own stack.
        try
        {
            throw std::runtime_error("on the fiber");
        }
        catch (const std::runtime_error &)
        {
            s->caught = true;
        }
        platform::switch_to_fiber(s->main);
    }
    s->trace.push_back(99);
    platform::switch_to_fiber(s->main);
}
} // namespace

TEST(Fiber, SwitchesBackAndForthKeepingEachStack)
{
    // A thread of its own keeps the conversion away from the thread that runs the tests. A failed
    // ASSERT leaves only the lambda, so the join still happens.
    std::thread worker([] {
        EXPECT_EQ(platform::current_fiber(), nullptr);
        ping_pong s;
        s.main = platform::convert_thread_to_fiber(nullptr);
        ASSERT_NE(s.main, nullptr);
        // Adopting again keeps the current fiber.
        EXPECT_EQ(platform::convert_thread_to_fiber(nullptr), s.main);
        // Creating does not start the body, so self is set by the time the body reads it.
        s.self = platform::create_fiber(0x40000, ping_pong_body, &s);
        ASSERT_NE(s.self, nullptr);
        // Three switches match the body's loop, and the fourth resumes it behind the loop to push
        // 99.
        for (int i = 0; i < 4; ++i)
        {
            s.trace.push_back(i);
            platform::switch_to_fiber(s.self);
        }
        EXPECT_EQ(platform::current_fiber(), s.main);
        EXPECT_EQ(s.trace, (std::vector<int>{0, 10, 1, 11, 2, 12, 3, 99}));
        EXPECT_TRUE(s.caught);
        platform::delete_fiber(s.self);
        // The thread's own fiber is the thread's: deleting it does nothing.
        platform::delete_fiber(s.main);
        EXPECT_EQ(platform::current_fiber(), s.main);
    });
    worker.join();
}

TEST(Fiber, SwitchingFromAThreadThatIsNoFiberDoesNothing)
{
    std::thread worker([] {
        bool ran = false;
        platform::fiber *f = platform::create_fiber(0x10000, [](void *p) { *static_cast<bool *>(p) = true; }, &ran);
        ASSERT_NE(f, nullptr);
        // This thread was never converted, so there is no fiber to come back to, and the call
        // returns without running the body.
        platform::switch_to_fiber(f);
        EXPECT_FALSE(ran);
        platform::delete_fiber(f);
        // A fiber without a body is refused.
        EXPECT_EQ(platform::create_fiber(0x10000, nullptr, nullptr), nullptr);
    });
    worker.join();
}
