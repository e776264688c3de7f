#include <orva/lock.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
bool try_from_another_thread(const ORVA::ex_lock::object &o)
{
    bool entered = false;
    std::thread(
        [&]
        {
            ORVA::ex_try_lock attempt(o);
            entered = static_cast<bool>(attempt);
        })
        .join();
    return entered;
}
} // namespace

TEST(KernelLock, NestedGuardsInOneThreadDoNotBlock)
{
    const ORVA::ex_lock::object o;
    {
        ORVA::ex_lock outer(o);
        {
            ORVA::ex_lock inner(o);
            ORVA::ex_try_lock same_thread(o);
            EXPECT_TRUE(same_thread);
            EXPECT_FALSE(try_from_another_thread(o));
        }
        // Still held by the outer guard.
        EXPECT_FALSE(try_from_another_thread(o));
    }
    EXPECT_TRUE(try_from_another_thread(o));
}

TEST(KernelLock, FailedTryLeavesNothingBehind)
{
    const ORVA::ex_lock::object o;
    {
        ORVA::ex_lock held(o);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(try_from_another_thread(o));
    }
    // Had a failed try released the lock, this thread's one release would have gone wrong;
    // had it taken the lock, the other thread could not enter now.
    EXPECT_TRUE(try_from_another_thread(o));
    std::thread([&] { ORVA::ex_lock other(o); }).join();
}
