// The string resources of the loaded modules: each module adds its table of id -> text when it
// loads, under its module handle (its load address), and lookups walk the modules in the order
// they registered. Safe to use from any thread.
#pragma once

#include <platform/win32_codes.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform
{
// The handle of the module (executable or shared library) that holds address; null when the
// address lies in no loaded module.
HINSTANCE module_of(const void *address);

struct string_resource
{
    uint32_t id;
    const wchar_t *text;
};

// Registers the module (once; later calls keep its place in the order) and adds or replaces the
// texts of the given entries; an empty table only registers the module.
void add_string_resources(HINSTANCE module, const string_resource *entries, size_t count);

// Forgets the module and its texts, for a module that is unloaded.
void remove_string_resources(HINSTANCE module);

// The first registered module with a non-empty text for id; null when none has one.
HINSTANCE find_string_resource_module(uint32_t id);

// Copies the module's text for id to out; false (out unchanged) when the module has none or
// its text is empty.
bool load_string_resource(HINSTANCE module, uint32_t id, std::wstring &out);
} // namespace platform
