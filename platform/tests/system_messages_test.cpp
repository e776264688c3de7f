#include <platform/last_error.h>
#include <platform/system_messages.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace
{
using namespace platform;

TEST(SystemMessages, EveryCodeThePlatformProducesHasALineEndedText)
{
    const uint32_t codes[] = {0,   2,   3,    4,    5,    6,    8,    10,  11,  14,  17,  20,  29,  32,
                              33,  53,  80,   87,   89,   109,  112,  117, 120, 128, 132, 145, 170, 183,
                              206, 487, 1117, 1142, 1155, 1157, 4317, 31,  122, 123, 234, 1223};
    for (const uint32_t code : codes)
    {
        const wchar_t *text = system_message_text(code);
        ASSERT_NE(text, nullptr) << code;
        const size_t n = std::wcslen(text);
        ASSERT_GT(n, 1u) << code;
        EXPECT_EQ(text[n - 1], L'\n') << code;
        EXPECT_NE(text[n - 2], L'\n') << code;
    }
    EXPECT_EQ(system_message_text(12345), nullptr);
}

TEST(SystemMessages, FormatsFromTheSystemTable)
{
    wchar_t buffer[256];
    const uint32_t n = format_message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, 0, buffer, 256, nullptr);
    EXPECT_EQ(std::wstring(buffer, n), system_message_text(2));

    // No source named, or a module without a message table.
    for (const uint32_t flags : {FORMAT_MESSAGE_FROM_HMODULE, 0u})
    {
        set_last_error(0);
        EXPECT_EQ(format_message(flags, L"text", 2, 0, buffer, 256, nullptr), 0u);
        EXPECT_EQ(get_last_error(), ERROR_MR_MID_NOT_FOUND);
    }
    EXPECT_EQ(format_message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 12345, 0, buffer, 256, nullptr), 0u);
    EXPECT_EQ(get_last_error(), ERROR_MR_MID_NOT_FOUND);

    // The terminator must fit as well.
    const uint32_t length = static_cast<uint32_t>(std::wcslen(system_message_text(2)));
    EXPECT_EQ(format_message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, 0, buffer, length, nullptr), 0u);
    EXPECT_EQ(get_last_error(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(format_message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, 0, buffer, length + 1, nullptr), length);
}
} // namespace
