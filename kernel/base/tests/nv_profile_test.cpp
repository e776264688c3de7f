/*
 * Checks that creating a driver profile fails, clears the caller's flag and accepts a null flag
 * pointer.
 */
#include <orva/nv_profile.h>

#include <gtest/gtest.h>

namespace
{
using ORVA::NvCreateProfile;

TEST(NvCreateProfile, HasNoDriverSettingsHere)
{
    bool created = true;
    EXPECT_FALSE(NvCreateProfile(L"Rivora", L"rivoradesk", &created));
    EXPECT_FALSE(created);
    EXPECT_FALSE(NvCreateProfile(L"Rivora", L"rivoradesk", nullptr));
}
} // namespace
