// The C runtime's pseudo-random sequence: the published first values of seed 1, and a reseed
// replaying them.
#include <platform/crt_rand.h>

#include <gtest/gtest.h>

TEST(PlatformCrtRand, FollowsTheRuntimeSequence)
{
    // The well-known output of the Microsoft C runtime's rand() after srand(1).
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int round = 0; round < 2; ++round)
    {
        platform::crt_srand_for_tests(1);
        for (int v : expected)
            EXPECT_EQ(platform::crt_rand(), v);
    }
    // Seed 0 starts with the increment alone: 2531011 >> 16 = 38.
    platform::crt_srand_for_tests(0);
    EXPECT_EQ(platform::crt_rand(), 38);
    platform::crt_srand_for_tests(1);
}
