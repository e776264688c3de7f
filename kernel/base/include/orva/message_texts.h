// Readable texts of platform failures: message formatting of any length, the text of a Win32
// error code with substitutes, a message box with an error's text, the out-of-memory text and
// the text of a failed shell execute. The fixed wordings are kernel strings (kernel_strings.h),
// empty until the kernel's resource strings are loaded. Safe on any thread.
#pragma once

#include <orva/string_type.h>

#include <cstdarg>
#include <cstdint>

namespace ORVA
{
// ORVAGetWin32ErrorMessage options.
inline constexpr int kWin32MessageForSuccess = 1; // a text also for code 0
inline constexpr int kWin32MessageNoSubstitute = 2;

// The system's message formatting (platform/system_messages.h) into a string of any length;
// without arguments inserts are ignored. Empty when the message cannot be formatted.
CStringW ORVAFormatWin32Message(uint32_t flags, const void *source, uint32_t message_id, uint32_t language_id,
                                va_list *args);

// The system's text of the code, as the system ends it (with a line feed). Code 0 gives an empty
// text unless kWin32MessageForSuccess is set. A code the system has no text for gives kernel
// string 4 with the code in its placeholder when the kernel's strings are loaded, else (or when
// that is empty) "Unknown Windows error: <code>"; kWin32MessageNoSubstitute leaves it empty.
CStringW ORVAGetWin32ErrorMessage(uint32_t code, int options);

// Shows the text, with the code's text on the next line unless the code is 0, through the
// message-box hook with the exclamation icon and an OK button.
void ORVAWin32MessageBox(const wchar_t *text, uint32_t code);

// Kernel string 3.
CStringW ORVAOutOfMemoryMessage();

// The text of a failed shell execute (its result taken as a signed 32-bit number); empty for a
// success (above 32).
CStringW ORVASEErrorMessage(HINSTANCE result);
} // namespace ORVA
