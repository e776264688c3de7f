/*
 * Checks that the view module reports its name as orvaview.
 */
#include <orva/ui/view_module.h>

#include <gtest/gtest.h>

namespace
{
TEST(ViewModule, KnowsItsName) { EXPECT_STREQ(ORVA::ViewModuleName(), L"orvaview"); }
} // namespace
