// The program's string tables, one per user-interface language, generated at build time from
// res/strings.<LANG>.txt. The program's strings are registered once the user-interface language
// is known, as the platform picks a module's strings of the user's language.
#pragma once

#include <platform/string_resources.h>

#include <cstddef>

namespace rivora
{
struct program_string_table
{
    const wchar_t *language;
    const platform::string_resource *entries;
    size_t count;
};
// The first table is the one of a language the program has no table for.
extern const program_string_table kProgramStringTables[];
extern const size_t kProgramStringTableCount;

// The table of the language code ("JPN", "ENG"; compared without regard to case), else the first.
const program_string_table &program_strings(const wchar_t *language);
// Registers the program's strings of that language as the program module's texts.
void register_program_strings(const wchar_t *language);
} // namespace rivora
