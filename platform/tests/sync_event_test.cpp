#include <platform/sync_event.h>

#include <gtest/gtest.h>

#include <thread>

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
