// The user's default language, from the locale variables.
#pragma once

#include <cstdint>

namespace platform
{
inline constexpr uint16_t LANGID_JAPANESE = 0x0411;
inline constexpr uint16_t LANGID_ENGLISH_US = 0x0409;

// The first non-empty of LC_ALL, LC_MESSAGES and LANG decides: a value starting with "ja" is
// Japanese, anything else (no value included) US English.
uint16_t GetUserDefaultLangID();

// The primary language of a language id (its low 10 bits): 0x11 Japanese, 0x09 English.
inline uint16_t PRIMARYLANGID(uint16_t id) { return uint16_t(id & 0x3FF); }
} // namespace platform
