// The system's message texts for Win32 codes, from a built-in table of short English texts, the
// modules' message tables, and the message formatting that reads them.
#pragma once

#include <platform/win32_codes.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace platform
{
inline constexpr uint32_t FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr uint32_t FORMAT_MESSAGE_FROM_STRING = 0x00000400;
inline constexpr uint32_t FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
inline constexpr uint32_t FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
inline constexpr uint32_t FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;

// The built-in text of a code, ending in "\n"; null when the table has none.
const wchar_t *system_message_text(uint32_t code);

// The message tables of the loaded modules, shaped like the string resources: a module adds its
// table of id -> text under its module handle (null stands for the program) and removes it when it
// unloads. Each module has one table, whatever the language asked for. Safe on any thread.
struct message_resource
{
    uint32_t id;
    const wchar_t *text;
};
void add_message_resources(HMODULE module, const message_resource *entries, size_t count);
void remove_message_resources(HMODULE module);

// The message formatting. The text comes from source (the wide message text itself) with
// FORMAT_MESSAGE_FROM_STRING; else from the message table of the module source (null: the program)
// with FORMAT_MESSAGE_FROM_HMODULE, then, for an id the module lacks, from the built-in table with
// FORMAT_MESSAGE_FROM_SYSTEM. A text that cannot be found gives 0 with ERROR_MR_MID_NOT_FOUND.
//
// Inserts: "%1" to "%99" take argument n, converted by an optional "!format!" after the number in
// the kernel formatter's dialect (text_format.h; "!s!", a wide text, by default). Arguments are
// pointer-sized values read in order up to the highest insert, from a uintptr_t array when
// FORMAT_MESSAGE_ARGUMENT_ARRAY is set (args is then that array), else from the va_list *args,
// which is left as it was, so that a caller may format again. Integer conversions use the low 32
// bits unless they are 64-bit forms ("I64", "I", "ll"); floating-point conversions and "*" widths
// cannot be read from pointer-sized values and are refused. "%0" ends the text; "%%", "%n", "%t",
// "%r", "%.", "%!" and "% " give "%", a line feed, a tab, a carriage return, ".", "!" and a blank.
// FORMAT_MESSAGE_IGNORE_INSERTS copies every insert, its "!format!" included, unchanged; without
// it, an insert with no arguments, an unterminated or refused "!format!" give 0 with
// ERROR_INVALID_PARAMETER.
//
// The text goes to buffer (size units, terminator included) and its length is returned; a text
// that does not fit gives 0 with ERROR_INSUFFICIENT_BUFFER.
uint32_t format_message(uint32_t flags, const void *source, uint32_t message_id, uint32_t language_id,
                        wchar_t *buffer, uint32_t size, va_list *args);
} // namespace platform
