// INI files on disk, in place of the platform's private-profile functions.
//
// A file that begins with FF FE is UTF-16LE; any other file, and a new one, is in the ANSI code
// page. A file is written back in the encoding it was read in, every line ending in CR LF; the
// lines a change does not touch keep their bytes.
// Section and key names match without regard to case; blanks and tabs around names and values
// are ignored; a value in a matching pair of double or single quotes loses them on reading.
// Lines beginning with ';' are comments; lines the layer does not understand are kept as they are.
//
// A change is written to a temporary file beside the INI file and renamed over it, under an
// advisory flock held from reading to the rename, so programs writing one file keep each other's
// changes.
#pragma once

#include <cstdint>

namespace platform
{
// The value of the key, cut to size - 1 characters and terminated; the default (null: empty)
// when the file, section or key is missing. With a null section: the section names, with a null
// key: the section's key names, each NUL-terminated and closed by one more NUL (no names: two
// NULs and 0); a listing that does not fit is cut to size - 2 characters and closed by two NULs.
// Returns the characters written, the final NUL left out.
uint32_t GetPrivateProfileStringW(const wchar_t *section, const wchar_t *key, const wchar_t *fallback,
                                  wchar_t *buffer, uint32_t size, const wchar_t *file);

// The section's "key=value" lines, listed like the key names.
uint32_t GetPrivateProfileSectionW(const wchar_t *section, wchar_t *buffer, uint32_t size, const wchar_t *file);

// Blanks, an optional sign, decimal digits or "0x" and hexadecimal digits, up to the first other
// character (no digits: 0), as an unsigned 32-bit value; the default when the key is missing.
uint32_t GetPrivateProfileIntW(const wchar_t *section, const wchar_t *key, int32_t fallback, const wchar_t *file);

// Creates the file and the section when missing, replaces the first matching key or appends it
// at the end of its section. A null value deletes the key, a null key the whole section.
// Non-zero on success; 0 with the thread's last error on failure.
int WritePrivateProfileStringW(const wchar_t *section, const wchar_t *key, const wchar_t *value, const wchar_t *file);
} // namespace platform
