/*
 * Finds a language's generated string table and registers its rows with the platform.
 */
#include "program_strings.h"

#include <orva/string_type.h>

namespace rivora
{
const program_string_table &program_strings(const wchar_t *language)
{
    // A null language skips the search and gets the first table.
    for (size_t i = 0; language != nullptr && i < kProgramStringTableCount; ++i)
        if (ORVA::CStringW(kProgramStringTables[i].language).CompareNoCase(language) == 0)
            return kProgramStringTables[i];
    return kProgramStringTables[0];
}

void register_program_strings(const wchar_t *language)
{
    const program_string_table &table = program_strings(language);
    // The module is found from the entries' address.
    platform::add_string_resources(platform::module_of(table.entries), table.entries, table.count);
}
} // namespace rivora
