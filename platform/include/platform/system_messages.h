// The system's message texts for Win32 codes, from a built-in table of short English texts, and
// the message formatting that reads them.
#pragma once

#include <cstdarg>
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

// Copies the text of message_id into buffer (size units, terminator included) and returns its
// length. Only FORMAT_MESSAGE_FROM_SYSTEM has a table here: other sources, and codes the table
// lacks, give 0 with ERROR_MR_MID_NOT_FOUND as the thread's last error; a text that does not fit
// gives 0 with ERROR_INSUFFICIENT_BUFFER. The table's texts hold no inserts, so the language and
// the arguments change nothing.
uint32_t format_message(uint32_t flags, const void *source, uint32_t message_id, uint32_t language_id,
                        wchar_t *buffer, uint32_t size, va_list *args);
} // namespace platform
