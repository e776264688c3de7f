/*
 * Writes wide text to byte streams as UTF-8 and answers message boxes without waiting for a user.
 * The first test reads a temporary file back, the second captures standard error around each call.
 */
#include <platform/console.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(Console, WritesWideTextAsUtf8WithoutChangingTheOrientation)
{
    std::FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    platform::write_console(f, L"浸水 ok");
    std::fputs("|narrow", f);
    // A mode of 0 only asks for the orientation; a wide write would have fixed the stream as wide
    // and made the narrow fputs fail.
    EXPECT_EQ(fwide(f, 0), -1); // still byte-oriented
    // A stream open for update needs repositioning between writing and reading.
    std::rewind(f);
    char buffer[64] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buffer, n), "\xE6\xB5\xB8\xE6\xB0\xB4 ok|narrow");
}

TEST(Console, MessageBoxAnswersAtOnceByButtonSet)
{
    using namespace platform;
    struct row
    {
        uint32_t type;
        int answer;
    };
    // The answer depends on the button set alone, as the icon bits change nothing: sets with a
    // cancel button give IDCANCEL, yes/no gives IDNO.
    constexpr row rows[] = {{MB_OK | MB_ICONEXCLAMATION, IDOK}, {MB_OKCANCEL, IDCANCEL},
                            {MB_ABORTRETRYIGNORE, IDABORT},     {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
                            {MB_YESNO | MB_ICONQUESTION, IDNO}, {MB_RETRYCANCEL, IDCANCEL},
                            {MB_CANCELTRYCONTINUE, IDCANCEL}};
    for (const row &r : rows)
    {
        testing::internal::CaptureStderr();
        const int answer = console_message_box(L"質問", r.type);
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, r.answer) << r.type;
        EXPECT_EQ(written, "\xE8\xB3\xAA\xE5\x95\x8F\n");
    }
}
