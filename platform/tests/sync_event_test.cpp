#include <platform/sync_event.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(PlatformAutoResetEvent, OneSignalReleasesOneWaitAndResetWithdrawsIt)
{
    platform::auto_reset_event event;
    EXPECT_FALSE(event.try_wait());
    event.set();
    event.set(); // signals do not add up
    EXPECT_TRUE(event.try_wait());
    EXPECT_FALSE(event.try_wait());

    event.set();
    event.reset();
    EXPECT_FALSE(event.try_wait());

    // A signal given before the wait is kept for it.
    event.set();
    event.wait();
    EXPECT_FALSE(event.try_wait());
}

TEST(PlatformAutoResetEvent, WaitReturnsWhenAnotherThreadSets)
{
    platform::auto_reset_event go;
    platform::auto_reset_event back;
    std::thread partner(
        [&]
        {
            go.wait();
            back.set();
        });
    go.set();
    back.wait();
    partner.join();
    EXPECT_FALSE(go.try_wait());
}

TEST(PlatformManualResetEvent, SignalWakesEveryWaiterAndStaysUntilReset)
{
    platform::manual_reset_event event;
    EXPECT_FALSE(event.wait_for(1));

    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] { woken += event.wait_for(10000) ? 1 : 0; });
    event.set();
    for (std::thread &t : waiters)
        t.join();
    EXPECT_EQ(woken.load(), 4);
    // A wait that begins after the signal still sees it.
    EXPECT_TRUE(event.wait_for(0));
    event.reset();
    EXPECT_FALSE(event.wait_for(1));
}
