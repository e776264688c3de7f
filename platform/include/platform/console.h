// Console output of wide text, and the message box of a program that has no window.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace platform
{
// Writes text to the stream as UTF-8 bytes through fwrite; the stream's orientation stays
// narrow, so narrow output to the same stream keeps working.
void write_console(std::FILE *stream, std::wstring_view text);

// Writes the text and a line feed to stderr and answers at once without reading input: IDOK for
// MB_OK, IDABORT for MB_ABORTRETRYIGNORE, IDNO for MB_YESNO and IDCANCEL for every type that has a
// Cancel button. A console run therefore never blocks on a question.
int console_message_box(const wchar_t *text, uint32_t type);
} // namespace platform
