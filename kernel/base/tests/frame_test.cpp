#include <orva/frame.h>

#include <platform/string_resources.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <new>
#include <regex>
#include <string>

namespace
{
int g_calls = 0;
void counting_handler()
{
    ++g_calls;
}
[[noreturn]] void throwing_handler()
{
    throw 42;
}

std::wstring g_box_text;
unsigned g_box_type = 0;
int recording_box(const wchar_t *text, unsigned type)
{
    g_box_text = text;
    g_box_type = type;
    return platform::IDYES;
}
} // namespace

TEST(KernelFrame, DefaultOutOfMemoryHandlerThrowsBadAllocation)
{
    try
    {
        ORVA::no_memory();
        FAIL() << "no_memory returned";
    }
    catch (const std::bad_alloc &e)
    {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
}

TEST(KernelFrame, ReplacedOutOfMemoryHandlers)
{
    EXPECT_EQ(ORVA::set_no_memory_handler(throwing_handler) != nullptr, true);
    EXPECT_THROW(ORVA::no_memory(), int);

    // A handler that returns still leaves no_memory by the prepared exception.
    ORVA::set_no_memory_handler(counting_handler);
    EXPECT_THROW(ORVA::no_memory(), std::bad_alloc);
    EXPECT_EQ(g_calls, 1);

    EXPECT_EQ(ORVA::set_no_memory_handler(nullptr), counting_handler);
    EXPECT_THROW(ORVA::no_memory(), std::bad_alloc);
    EXPECT_EQ(g_calls, 1);
}

TEST(KernelFrame, MessageBoxGoesThroughTheHook)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(ORVA::ORVAMessageBox(L"続けますか", platform::MB_YESNO | platform::MB_ICONQUESTION),
              platform::IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\xE7\xB6\x9A\xE3\x81\x91\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B\n");

    const ORVA::message_box_handler previous = ORVA::set_message_box_handler(recording_box);
    EXPECT_EQ(ORVA::ORVAMessageBox(L"text", 0x24), platform::IDYES);
    EXPECT_EQ(g_box_text, L"text");
    EXPECT_EQ(g_box_type, 0x24u);
    EXPECT_EQ(ORVA::set_message_box_handler(previous), recording_box);
}

TEST(KernelFrame, BuildIdentificationHasItsFixedForms)
{
    const std::wstring id = ORVA::GetGitCommitID();
    const std::wstring date = ORVA::GetGitCommitDate();
    EXPECT_TRUE(std::regex_match(id, std::wregex(L"[0-9a-f]{40}"))) << id.c_str();
    EXPECT_TRUE(std::regex_match(date, std::wregex(L"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [-+]\\d{4}")));
}

TEST(KernelFrame, LoadingSetsOnlyTheCharacterClassesLocale)
{
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST(KernelFrame, KernelModuleIsFirstInStringResourceLookups)
{
    const ORVA::HINSTANCE kernel = ORVA::kernel_module_handle();
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(kernel, platform::module_of(reinterpret_cast<const void *>(&ORVA::GetGitCommitID)));
    int other_module = 0;
    EXPECT_NE(kernel, platform::module_of(&other_module));

    // The other module registers later, so the kernel's text of the same id wins.
    const platform::string_resource other[] = {{50001, L"other"}};
    platform::add_string_resources(&other_module, other, 1);
    const platform::string_resource mine[] = {{50001, L"kernel"}};
    platform::add_string_resources(kernel, mine, 1);
    EXPECT_EQ(ORVA::StrTraitORVA<wchar_t>::FindStringResourceInstance(50001), kernel);
    const platform::string_resource cleared[] = {{50001, L""}};
    platform::add_string_resources(kernel, cleared, 1);
    EXPECT_EQ(ORVA::StrTraitORVA<char>::FindStringResourceInstance(50001), &other_module);
    platform::remove_string_resources(&other_module);
}

TEST(KernelFrame, AnsiCodePageRefusesUnknownCodePages)
{
    EXPECT_EQ(ORVA::get_ansi_code_page(), 932u);
    EXPECT_FALSE(ORVA::set_ansi_code_page(12345));
    EXPECT_EQ(ORVA::get_ansi_code_page(), 932u);
    ASSERT_TRUE(ORVA::set_ansi_code_page(1252));
    EXPECT_EQ(ORVA::CStringW("\xE9"), L"é");
    ASSERT_TRUE(ORVA::set_ansi_code_page(932));
}
