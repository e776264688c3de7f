// The binary resources of the loaded modules: files that the build compiles into a module as a
// table (the CMake function orva_add_resources), which the module registers when it loads, under
// its module handle, and removes when it unloads. Safe to use from any thread.
#pragma once

#include <platform/win32_codes.h>

#include <cstddef>
#include <cstdint>

namespace platform
{
// A resource name or type: a text, or an integer id when the text is null. Texts compare without
// regard to ASCII case, ids by value.
struct resource_key
{
    const wchar_t *text;
    uint16_t id;
};

struct binary_resource_entry
{
    resource_key type;
    resource_key name;
    const unsigned char *bytes;
    size_t size;
};

// Registers the module's one table, which must stay valid while the module is loaded; a later
// table of the same module replaces it.
void add_binary_resources(HMODULE module, const binary_resource_entry *entries, size_t count);
void remove_binary_resources(HMODULE module);

// The bytes of the module's resource (the program itself for a null module); false, with null
// and 0, when the module has none of that type and name.
bool find_binary_resource(HMODULE module, resource_key type, resource_key name, const unsigned char **bytes,
                          size_t *size);

// The module handle of the running program.
HMODULE main_module();
} // namespace platform
