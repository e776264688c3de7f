// The user's default language from the locale variables.
#include <platform/user_language.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

// The rows give LC_ALL, LC_MESSAGES and LANG in that order. An empty string counts as unset, so
// the third row falls through to ja_JP; "C" is a value and ends the search with US English,
// although both later variables are Japanese.
TEST(UserLanguage, FirstNonEmptyLocaleVariableDecides)
{
    struct
    {
        const char *lc_all, *lc_messages, *lang;
        uint16_t expected;
    } cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", LANGID_JAPANESE},
        {nullptr, nullptr, "de_DE.UTF-8", LANGID_ENGLISH_US},
        {"", "ja_JP", "de_DE", LANGID_JAPANESE},
        {"C", "ja_JP", "ja_JP", LANGID_ENGLISH_US},
        {nullptr, "", "ja", LANGID_JAPANESE},
        {nullptr, nullptr, nullptr, LANGID_ENGLISH_US},
    };
    for (const auto &c : cases)
    {
        const char *values[] = {c.lc_all, c.lc_messages, c.lang};
        const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        // A null removes the variable, so neither the surrounding environment nor the row before
        // reaches this one.
        for (int i = 0; i < 3; ++i)
            values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
        EXPECT_EQ(GetUserDefaultLangID(), c.expected) << (c.lang ? c.lang : "-");
    }
    EXPECT_EQ(PRIMARYLANGID(LANGID_JAPANESE), 0x11);
}
