#include "files_test_util.h"
#include "scratch_folder.h"

#include <orva/mapf.h>

#include <platform/last_error.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

using namespace files_test;
using ORVA::mapf;

namespace
{
class MappedFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
    std::wstring at(const std::string &name) { return wide(scratch.path() + "/" + name); }

    // Byte i of the patterned file is i * 7 modulo 251, so every offset is recognisable.
    static std::string pattern(size_t n)
    {
        std::string s(n, 0);
        for (size_t i = 0; i < n; ++i)
            s[i] = static_cast<char>(i * 7 % 251);
        return s;
    }

    platform_test::scratch_folder scratch;
};

TEST_F(MappedFile, OpensWholeFiles)
{
    write_file(scratch.path() + "/small", pattern(100));
    mapf small;
    ASSERT_TRUE(small.open(at("small").c_str()));
    ASSERT_TRUE(small);
    EXPECT_EQ(small.size(), 100u);
    EXPECT_EQ(std::string(static_cast<const char *>(small.base()), 100), pattern(100));

    write_file(scratch.path() + "/empty", "");
    mapf empty;
    EXPECT_TRUE(empty.open((scratch.path() + "/empty").c_str()));
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_FALSE(empty);

    mapf missing;
    EXPECT_FALSE(missing.open(at("missing").c_str()));
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_FILE_NOT_FOUND);
}

TEST_F(MappedFile, WindowsStartOnTheGranularity)
{
    const std::string bytes = pattern(100000);
    write_file(scratch.path() + "/big", bytes);
    mapf m;
    ASSERT_TRUE(m.open(at("big").c_str(), 0, true));
    EXPECT_FALSE(m);

    ASSERT_TRUE(m.map(mapf::map_read, 70000, 10));
    EXPECT_EQ(m.size(), 10u);
    const auto *data = static_cast<const char *>(m.base());
    // The view begins at 65536, so the data lies 4464 bytes into a 64 KiB-aligned view.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data - 4464) % 4096, 0u);
    EXPECT_EQ(std::string(data, 10), bytes.substr(70000, 10));
    const void *first = m.base();
    ASSERT_TRUE(m.map(mapf::map_read, 70000, 10));
    EXPECT_EQ(m.base(), first);

    ASSERT_TRUE(m.map(mapf::map_read, 99995, 10));
    EXPECT_EQ(m.size(), 5u);
    EXPECT_EQ(std::string(static_cast<const char *>(m.base()), 5), bytes.substr(99995));

    EXPECT_FALSE(m.map(mapf::map_read, 100000, 10));
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(m);

    ASSERT_TRUE(m.map(mapf::map_read, 0, 0));
    EXPECT_EQ(m.size(), 100000u);
    m.unmap();
    EXPECT_FALSE(m);
    EXPECT_EQ(m.size(), 0u);
}

TEST_F(MappedFile, ReadOnlyOpenRefusesWritableViews)
{
    write_file(scratch.path() + "/f", pattern(1000));
    mapf m;
    ASSERT_TRUE(m.open(at("f").c_str(), 0, true));
    EXPECT_FALSE(m.map(mapf::map_write, 0, 0));
    EXPECT_FALSE(m);
    EXPECT_TRUE(m.map(mapf::map_read, 0, 0));
}
} // namespace
