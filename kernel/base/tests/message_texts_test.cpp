#include "kernel_strings_fake.h"

#include <orva/message_texts.h>

#include <platform/system_messages.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace ORVA;
using kernel_test::fake_kernel_strings;
using kernel_test::scripted_message_box;

std::wstring text(const CStringW &s)
{
    return s.GetString();
}

std::wstring system_text(uint32_t code)
{
    return platform::system_message_text(code);
}

HINSTANCE se_result(intptr_t value)
{
    return reinterpret_cast<HINSTANCE>(value);
}

TEST(Win32ErrorMessage, GivesTheSystemTextOrASubstitute)
{
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(2, 0)), system_text(2));
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(0, 0)), L"");
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(0, kWin32MessageForSuccess)), system_text(0));

    // Before the kernel's strings are loaded.
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(12345, 0)), L"Unknown Windows error: 12345");
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(12345, kWin32MessageNoSubstitute)), L"");

    fake_kernel_strings strings;
    strings.set(kstr_win32Error, L"Windows error {0}.");
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(12345, 0)), L"Windows error 12345.");
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(12345, kWin32MessageNoSubstitute)), L"");
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(2, 0)), system_text(2));
    strings.set(kstr_win32Error, L"");
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(12345, 0)), L"Unknown Windows error: 12345");
}

TEST(Win32ErrorMessage, FormatsOnlyTheSystemsMessages)
{
    EXPECT_EQ(text(ORVAFormatWin32Message(platform::FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, nullptr)),
              system_text(5));
    EXPECT_EQ(text(ORVAFormatWin32Message(platform::FORMAT_MESSAGE_FROM_STRING, L"x", 0, 0, nullptr)), L"");
    EXPECT_EQ(text(ORVAFormatWin32Message(platform::FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 12345, 0, nullptr)),
              L"");
}

TEST(Win32ErrorMessage, MessageBoxShowsTheCodesTextUnderTheText)
{
    scripted_message_box box;
    ORVAWin32MessageBox(L"Cannot open x.", 5);
    ORVAWin32MessageBox(L"Done.", 0);
    ASSERT_EQ(box.shown().size(), 2u);
    EXPECT_EQ(box.shown()[0].text, L"Cannot open x.\n" + system_text(5));
    EXPECT_EQ(box.shown()[0].type, platform::MB_ICONEXCLAMATION | platform::MB_OK);
    EXPECT_EQ(box.shown()[1].text, L"Done.");
    EXPECT_EQ(box.shown()[1].type, platform::MB_ICONEXCLAMATION | platform::MB_OK);
}

TEST(ShellExecuteMessage, MapsEveryFailureValue)
{
    EXPECT_EQ(text(ORVASEErrorMessage(se_result(42))), L"");
    EXPECT_EQ(text(ORVASEErrorMessage(se_result(33))), L"");
    // Without the kernel's strings the kernel texts are empty, the system's are not.
    EXPECT_EQ(text(ORVASEErrorMessage(se_result(0))), L"");
    EXPECT_EQ(text(ORVASEErrorMessage(se_result(31))), system_text(1155));

    fake_kernel_strings strings;
    const struct
    {
        intptr_t value;
        std::wstring text;
    } cases[] = {
        {0, L"<30>"},
        {2, system_text(2)},
        {3, system_text(3)},
        {5, system_text(5)},
        {8, system_text(8)},
        {11, system_text(11)},
        {26, system_text(32)},
        {27, L"<31>"},
        {28, L"<34>"},
        {29, L"<33>"},
        {30, L"<32>"},
        {31, system_text(1155)},
        {32, system_text(1157)},
        {1, L"<35>"},
        {4, L"<35>"},
        {25, L"<35>"},
        {-1, L"<35>"},
        // Only the low 32 bits count.
        {static_cast<intptr_t>(0x100000000ll), L"<30>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(ORVASEErrorMessage(se_result(c.value))), c.text) << c.value;
    EXPECT_EQ(text(ORVAOutOfMemoryMessage()), L"<3>");
}
} // namespace
