/*
 * Checks that the core library reports version string 1.
 */
#include <platform/ui/ui_core.h>

#include <gtest/gtest.h>

namespace
{
TEST(UiCore, HasAVersion) { EXPECT_STREQ(platform::ui::core_version(), "1"); }
} // namespace
