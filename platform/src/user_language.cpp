/*
 * Picks the language from the locale environment: the first variable set and non-empty decides
 * alone, so LC_ALL=C gives English even with LANG=ja_JP.
 */
#include <platform/user_language.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform
{
uint16_t GetUserDefaultLangID()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char *value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return std::strncmp(value, "ja", 2) == 0 ? LANGID_JAPANESE : LANGID_ENGLISH_US;
    }
    return LANGID_ENGLISH_US;
}
} // namespace platform
