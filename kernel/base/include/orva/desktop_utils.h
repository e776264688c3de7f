// Small services the desktop programs and libraries share.
#pragma once

#include <orva/geometry/values.h>
#include <orva/string_type.h>

#include <platform/win32_codes.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace ORVA
{
class xbuffer;

// The four font slots of the user interface: a face name of at most 31 characters and a character
// set, each starting as "MS UI Gothic" with character set 128. A setter refuses a null name, one
// longer than 31 characters and a character set outside 0 to 255, and then leaves its slot as it
// was. The desktop sets the slots at start-up on the user-interface thread, before other threads
// read them; nothing is locked.
bool ORVASetUIFontFaceName(const wchar_t *face_name, int char_set);
const wchar_t *ORVAGetUIFontFaceName();
unsigned char ORVAGetUIFontCharSet();
bool ORVASetMenuFontFaceName(const wchar_t *face_name, int char_set);
const wchar_t *ORVAGetMenuFontFaceName();
unsigned char ORVAGetMenuFontCharSet();
bool ORVASetSansSerifFontFaceName(const wchar_t *face_name, int char_set);
const wchar_t *ORVAGetSansSerifFontFaceName();
unsigned char ORVAGetSansSerifFontCharSet();
bool ORVASetSerifFontFaceName(const wchar_t *face_name, int char_set);
const wchar_t *ORVAGetSerifFontFaceName();
unsigned char ORVAGetSerifFontCharSet();

// Typed clipboard access through the installed clipboard provider (platform/clipboard.h); without
// one every operation fails. The clipboard is open only within one call and is closed on every
// path. Text is the Unicode format (UTF-16 with its terminator).
class CORVAClipboard
{
public:
    explicit CORVAClipboard(platform::HWND owner = nullptr) noexcept : m_owner(owner) {}

    bool SetData(unsigned int format, const void *bytes, size_t size) const;
    // The clipboard's bytes of the format, whole; false when there are none or they are more
    // than a buffer can hold.
    bool GetData(unsigned int format, xbuffer &data) const;
    bool SetString(const CStringW &text) const;
    // The clipboard's text up to its first terminator; false (text unchanged) when it has none.
    bool GetString(CStringW &text) const;
    CStringW GetString() const;
    static unsigned int RegisterFormat(const wchar_t *format_name);

private:
    platform::HWND m_owner;
};

// ELF files carry no version resource: both outputs become 0 and the result is false.
bool GetModuleVersion(const wchar_t *path, uint32_t &most_significant, uint32_t &least_significant);

// "a.b", "a.b.c" or "a.b.c.d" (each 0 to 65535) as two values of two 16-bit parts, most
// significant first; false, outputs unchanged, for anything else.
bool ParseVersion(const wchar_t *text, uint32_t &most_significant, uint32_t &least_significant);

// A shortcut name such as "Ctrl+Shift+F5" as accelerator flags (0x01 virtual key, 0x04 Shift,
// 0x08 Ctrl, 0x10 Alt) and a virtual-key code. Modifier and key names compare without case;
// single keys are "0" to "9" and "A" to "Z" in upper case.
bool ParseKeyName(const wchar_t *text, unsigned char &flags, unsigned short &key);

// Rewrites backslashes before double quotes (and at the end) so that the text placed between two
// double quotes reads back whole under the Windows rules for splitting a command line. A pure text
// function: programs of the system are started with argument vectors.
CStringW EscapeCommandLine(const wchar_t *text);

// Replaces each "${name}" (name trimmed) by the lookup's answer; a null answer adds nothing, and a
// "${" without "}" drops the rest of the text. An empty lookup raises std::bad_function_call.
CStringW SubstituteVariables(const wchar_t *text, std::function<const wchar_t *(const CStringW &)> lookup);

// Milliseconds since the system started, counting suspended time (CLOCK_BOOTTIME).
unsigned long long GetTickCount64();

// A position for ReadFile and WriteFile: the transfer is one pread or pwrite there.
struct OVERLAPPED
{
    uint64_t Offset;
};

// Reads or writes size bytes of the file descriptor. Without a position, in chunks of at most
// 4 MiB until the size is done or a chunk transfers less (the end of the file when reading); a
// failing chunk fails with *count the bytes moved before it. Nonzero on success; a failure sets
// the thread's last error.
int ReadFile(int file, void *buffer, uint32_t size, uint32_t *count, OVERLAPPED *position);
int WriteFile(int file, const void *bytes, uint32_t size, uint32_t *count, OVERLAPPED *position);
// Writes to the stream in chunks of at most 4 MiB until all is written or a chunk falls short;
// the bytes written.
size_t write_buffer(FILE *stream, const void *bytes, size_t size);

// Entry n mod 34 of a fixed palette of distinct colours.
color_3<unsigned char> get_random_color(size_t n);
color_4<unsigned char> get_random_color(size_t n, unsigned char alpha);

// Whether a font family of the face name is installed. A null or empty name, and one of 32 or
// more characters (longer than a face name can be), are not installed without asking.
class CheckFontInstalled
{
public:
    explicit CheckFontInstalled(const wchar_t *face_name);
    CheckFontInstalled(const CheckFontInstalled &) = default;
    CheckFontInstalled &operator=(const CheckFontInstalled &) = default;
    CheckFontInstalled &operator=(CheckFontInstalled &&) = default;

    explicit operator bool() const noexcept { return m_installed; }

private:
    bool m_installed = false;
};

// Undoes the kernel's escapes: a backslash and "n" give a line feed, a backslash and any other
// character give that character, and a backslash at the end is dropped. A text without a
// backslash comes back as it is.
CStringW Unescape(const CStringW &text);
} // namespace ORVA
