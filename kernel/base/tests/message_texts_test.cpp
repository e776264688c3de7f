/*
 * Tests the texts made for Windows error codes, message formats, ShellExecute results and message
 * boxes. Expected values are literals or come from system_text, which stands for the system's own
 * table. Creating a fake_kernel_strings object makes the kernel's strings available, and an entry
 * that a test has not set reads as a number in angle brackets, such as <35>. The order inside a
 * test therefore matters: checks placed before that object see the fallbacks used without kernel
 * strings.
 */
#include "kernel_strings_fake.h"

#include <orva/message_texts.h>

#include <platform/last_error.h>
#include <platform/system_messages.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace
{
using namespace ORVA;
using kernel_test::fake_kernel_strings;
using kernel_test::scripted_message_box;
using kernel_test::system_text;

std::wstring text(const CStringW &s)
{
    return s.GetString();
}

// ShellExecute reports its status as a number inside a handle, so the tests build such handles
// from plain integers.
HINSTANCE se_result(intptr_t value)
{
    return reinterpret_cast<HINSTANCE>(value);
}

TEST(Win32ErrorMessage, GivesTheSystemTextOrASubstitute)
{
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(2, 0)), system_text(2));
    // Code 0 means success and gives no text unless the flag asks for the system's wording.
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(0, 0)), L"");
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(0, kWin32MessageForSuccess)), system_text(0));

    // Before the kernel's strings are loaded.
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(12345, 0)), L"Unknown Windows error: 12345");
    // The flag turns the substitute off, so an unknown code can be told from a known one by the
    // empty text.
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(12345, kWin32MessageNoSubstitute)), L"");

    fake_kernel_strings strings;
    // The {0} in the template is replaced by the code in decimal.
    strings.set(kstr_win32Error, L"Windows error {0}.");
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(12345, 0)), L"Windows error 12345.");
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(12345, kWin32MessageNoSubstitute)), L"");
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(2, 0)), system_text(2));
    // An empty template counts as a missing one: the built-in English wording returns instead of
    // an empty message.
    strings.set(kstr_win32Error, L"");
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(12345, 0)), L"Unknown Windows error: 12345");
}

// The message formatting through a va_list, as a caller with its own arguments would call it.
CStringW format_with(uint32_t flags, const void *source, uint32_t id, ...)
{
    va_list args;
    va_start(args, id);
    // The text must be complete before va_end, because the arguments can be read only until then.
    CStringW text = ORVAFormatWin32Message(flags, source, id, 0, &args);
    va_end(args);
    return text;
}

// With the array flag the last parameter really points to pointer-sized values, and the cast only
// satisfies its declared type. %1 reads values[0], so the array needs an entry for the highest
// insert used.
CStringW format_array(const wchar_t *message, const uintptr_t *values)
{
    return ORVAFormatWin32Message(platform::FORMAT_MESSAGE_FROM_STRING | platform::FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                  message, 0, 0, reinterpret_cast<va_list *>(const_cast<uintptr_t *>(values)));
}

TEST(Win32FormatMessage, FillsInsertsFromEitherArgumentForm)
{
    constexpr uint32_t from_string = platform::FORMAT_MESSAGE_FROM_STRING;
    EXPECT_EQ(text(format_with(from_string, L"%1 of %2!d!%n", 0, L"a", 5)), L"a of 5\n");
    // An insert without a format is a string and travels as a pointer; !d! reads its entry as a
    // number.
    const uintptr_t values[] = {reinterpret_cast<uintptr_t>(L"a"), 5};
    EXPECT_EQ(text(format_array(L"%1 of %2!d!%n", values)), L"a of 5\n");

    struct row
    {
        const wchar_t *message;
        const wchar_t *expected;
    };
    // The third value has bits in both halves, so the width read is visible: !d! takes the low 32
    // bits and gives 7, while !I64x! gives all sixteen digits.
    const uintptr_t three[] = {reinterpret_cast<uintptr_t>(L"x"), reinterpret_cast<uintptr_t>(L"y"),
                               0xFFFFFFFF00000007u};
    // Inserts may come in any order, %0 ends the message and drops what follows, and a percent
    // sign before a space, a point or an exclamation mark yields that character.
    const row rows[] = {
        {L"%2 %1", L"y x"},
        {L"100%% done%0 rest", L"100% done"},
        {L"%t%r%.%!% |", L"\t\r.! |"},
        {L"[%1!5s!]", L"[    x]"},
        {L"%3!d! %3!I64x!", L"7 ffffffff00000007"},
        {L"%3!04X!", L"0007"},
    };
    for (const row &r : rows)
        EXPECT_EQ(text(format_array(r.message, three)), r.expected) << r.message;

    // Inserts of numbers above 9 take two digits.
    uintptr_t twelve[12] = {};
    // Reading just one digit would take %12 as insert 1 followed by a literal 2; entry 11 holds
    // the expected string.
    twelve[11] = reinterpret_cast<uintptr_t>(L"L");
    EXPECT_EQ(text(format_array(L"%12%1!d!", twelve)), L"L0");
}

TEST(Win32FormatMessage, IgnoredInsertsAndRefusedFormats)
{
    constexpr uint32_t from_string = platform::FORMAT_MESSAGE_FROM_STRING;
    // Ignoring inserts leaves them in the text with their formats, but escapes such as %n are
    // still carried out.
    EXPECT_EQ(text(format_with(from_string | platform::FORMAT_MESSAGE_IGNORE_INSERTS, L"%1!d! %2%n", 0, 5)),
              L"%1!d! %2\n");
    // Without arguments this function hands the insert back as written, whereas the platform call
    // below refuses it.
    EXPECT_EQ(text(ORVAFormatWin32Message(from_string, L"%1!d!", 0, 0, nullptr)), L"%1!d!");
    EXPECT_EQ(text(ORVAFormatWin32Message(from_string, L"plain", 0, 0, nullptr)), L"plain");

    // Straight to the platform: no arguments, an unterminated or a floating-point conversion.
    wchar_t buffer[64];
    // A star, a huge width and a huge precision are refused too. The value passed is 1, which is
    // no valid string pointer, so the last format has to be rejected before its argument is read.
    for (const wchar_t *message : {L"%1", L"%1!d", L"%1!f!", L"%1!*d!", L"%1!563477777x!", L"%1!.70000s!"})
    {
        uintptr_t one[] = {1};
        // The bare %1 gets no arguments; the others get one, so that it is the conversion that
        // fails.
        va_list *args = message[1] == L'1' && message[2] == 0 ? nullptr : reinterpret_cast<va_list *>(one);
        EXPECT_EQ(platform::format_message(from_string | platform::FORMAT_MESSAGE_ARGUMENT_ARRAY, message, 0, 0,
                                           buffer, 64, args),
                  0u)
            << message;
        EXPECT_EQ(platform::get_last_error(), platform::ERROR_INVALID_PARAMETER) << message;
    }
    // Four characters need five places with the terminator, so a buffer of four is one short.
    EXPECT_EQ(platform::format_message(from_string, L"abcd", 0, 0, buffer, 4, nullptr), 0u);
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_INSUFFICIENT_BUFFER);
}

TEST(Win32FormatMessage, LongTextsComeBackWhole)
{
    const std::wstring long_text(3000, L'w');
    EXPECT_EQ(text(ORVAFormatWin32Message(platform::FORMAT_MESSAGE_FROM_STRING, long_text.c_str(), 0, 0, nullptr)),
              long_text);
    // The arguments are read again for every buffer size tried.
    EXPECT_EQ(text(format_with(platform::FORMAT_MESSAGE_FROM_STRING, (long_text + L"%1").c_str(), 0, L"!")),
              long_text + L"!");
}

// An empty text is an empty message, also when an earlier call left "the buffer is too small" as
// the thread's last error (the growing loop used to take that for its own and never end).
TEST(Win32FormatMessage, EmptyTextAfterAnInsufficientBufferEndsAtOnce)
{
    platform::set_last_error(platform::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_TRUE(ORVAFormatWin32Message(platform::FORMAT_MESSAGE_FROM_STRING, L"", 0, 0, nullptr).IsEmpty());
    // Here the source is not empty, but %0 stops the output before its first character.
    EXPECT_TRUE(ORVAFormatWin32Message(platform::FORMAT_MESSAGE_FROM_STRING, L"%0text", 0, 0, nullptr).IsEmpty());
}

TEST(Win32FormatMessage, ModuleTablesBeforeTheSystemTable)
{
    // The address of this static serves as the module handle.
    static int test_module;
    const platform::message_resource table[] = {{70001, L"Module text %1.%n"}};
    platform::add_message_resources(&test_module, table, 1);
    constexpr uint32_t both = platform::FORMAT_MESSAGE_FROM_HMODULE | platform::FORMAT_MESSAGE_FROM_SYSTEM;
    // Id 70001 is found in the module, 2 falls through to the system table, and 70002 is in
    // neither and gives an empty text. Without the system flag, 2 is not found either.
    EXPECT_EQ(text(format_with(both, &test_module, 70001, L"x")), L"Module text x.\n");
    EXPECT_EQ(text(format_with(both, &test_module, 2)), system_text(2));
    EXPECT_EQ(text(format_with(both, &test_module, 70002)), L"");
    EXPECT_EQ(text(format_with(platform::FORMAT_MESSAGE_FROM_HMODULE, &test_module, 2)), L"");

    // The program's own table stands behind a null module.
    const platform::message_resource own[] = {{70003, L"Program text"}};
    platform::add_message_resources(nullptr, own, 1);
    EXPECT_EQ(text(format_with(platform::FORMAT_MESSAGE_FROM_HMODULE, nullptr, 70003)), L"Program text");
    platform::remove_message_resources(nullptr);

    platform::remove_message_resources(&test_module);
    // Once removed, the module acts like one that was never added: the lookup ends in an empty
    // text.
    EXPECT_EQ(text(format_with(both, &test_module, 70001, L"x")), L"");
    static int unknown_module;
    EXPECT_EQ(text(format_with(platform::FORMAT_MESSAGE_FROM_HMODULE, &unknown_module, 70001)), L"");
}

TEST(Win32ErrorMessage, MessageBoxShowsTheCodesTextUnderTheText)
{
    scripted_message_box box;
    ORVAWin32MessageBox(L"Cannot open x.", 5);
    ORVAWin32MessageBox(L"Done.", 0);
    ASSERT_EQ(box.shown().size(), 2u);
    // The code's text follows on a new line; code 0 adds nothing, not even the line break.
    EXPECT_EQ(box.shown()[0].text, L"Cannot open x.\n" + system_text(5));
    EXPECT_EQ(box.shown()[0].type, platform::MB_ICONEXCLAMATION | platform::MB_OK);
    EXPECT_EQ(box.shown()[1].text, L"Done.");
    EXPECT_EQ(box.shown()[1].type, platform::MB_ICONEXCLAMATION | platform::MB_OK);
}

TEST(ShellExecuteMessage, MapsEveryFailureValue)
{
    // Values above 32 mean success and have no text, so 33 is the first of them.
    EXPECT_EQ(text(ORVASEErrorMessage(se_result(42))), L"");
    EXPECT_EQ(text(ORVASEErrorMessage(se_result(33))), L"");
    // Without the kernel's strings the kernel texts are empty, the system's are not.
    EXPECT_EQ(text(ORVASEErrorMessage(se_result(0))), L"");
    EXPECT_EQ(text(ORVASEErrorMessage(se_result(31))), system_text(1155));

    fake_kernel_strings strings;
    // Codes 2, 3, 5, 8 and 11 use the system text of the same number, while 26, 31 and 32 are
    // translated to 32, 1155 and 1157. The rest have kernel texts, with <35> for values that have
    // no text of their own. The comparison is signed: taken as unsigned, -1 would be far above 32
    // and pass for success.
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
