// Formatted texts in an inline buffer, and in a heap string once they no longer fit.
#include <orva/ui/printf_fixed_string.h>

#include <gtest/gtest.h>

#include <string>

namespace ORVA
{
namespace
{
TEST(PrintfFixedString, FitsInlineOrMovesToTheHeap)
{
    const PrintfFixedString<16> fits(L"%u:%ls", 3016u, L"abc");
    EXPECT_STREQ(fits.Text(), L"3016:abc");
    const PrintfFixedString<16> edge(L"%ls", L"123456789012345"); // 15 characters and the terminator
    EXPECT_STREQ(edge.Text(), L"123456789012345");
    const std::wstring longer(40, L'x');
    const PrintfFixedString<16> spills(L"[%ls]", longer.c_str());
    EXPECT_EQ(std::wstring(spills.Text()), L"[" + longer + L"]");
    const PrintfFixedString<32> empty(L"%ls", L"");
    EXPECT_STREQ(empty.Text(), L"");
}
} // namespace
} // namespace ORVA
