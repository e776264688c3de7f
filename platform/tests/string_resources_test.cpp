#include <platform/string_resources.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
int g_marker;
}

TEST(StringResources, ModuleOfAnAddressIsItsLoadAddress)
{
    const platform::HINSTANCE self = platform::module_of(&g_marker);
    ASSERT_NE(self, nullptr);
    // The platform is a shared library of its own: its functions lie in its module, not the
    // program's, and every one of them in the same module.
    const platform::HINSTANCE platform_module =
        platform::module_of(reinterpret_cast<const void *>(&platform::module_of));
    ASSERT_NE(platform_module, nullptr);
    EXPECT_NE(platform_module, self);
    EXPECT_EQ(platform::module_of(reinterpret_cast<const void *>(&platform::find_string_resource_module)),
              platform_module);
    EXPECT_EQ(platform::module_of(nullptr), nullptr);
}

TEST(StringResources, LookupsWalkModulesInRegistrationOrder)
{
    // Two fake module handles; only their identity matters to the registry.
    int first_module = 0, second_module = 0;
    const platform::string_resource first[] = {{1, L"one"}, {2, L""}};
    const platform::string_resource second[] = {{1, L"uno"}, {2, L"dos"}, {3, L"tres"}};
    platform::add_string_resources(&first_module, first, 2);
    platform::add_string_resources(&second_module, second, 3);

    EXPECT_EQ(platform::find_string_resource_module(1), &first_module);
    EXPECT_EQ(platform::find_string_resource_module(2), &second_module); // an empty text does not count
    EXPECT_EQ(platform::find_string_resource_module(4), nullptr);

    std::wstring text = L"unchanged";
    EXPECT_FALSE(platform::load_string_resource(&first_module, 2, text));
    EXPECT_EQ(text, L"unchanged");
    EXPECT_TRUE(platform::load_string_resource(&second_module, 3, text));
    EXPECT_EQ(text, L"tres");

    const platform::string_resource replaced[] = {{2, L"two"}};
    platform::add_string_resources(&first_module, replaced, 1);
    EXPECT_EQ(platform::find_string_resource_module(2), &first_module);

    platform::remove_string_resources(&first_module);
    EXPECT_EQ(platform::find_string_resource_module(1), &second_module);
    platform::remove_string_resources(&second_module);
    EXPECT_EQ(platform::find_string_resource_module(1), nullptr);
}
