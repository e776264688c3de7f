// Helpers shared by the fuzz targets: the input as text of either width, and as a file for the
// readers that take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orva_fuzz
{
// The bytes as a NUL-terminated narrow text (embedded NULs end it early, as they would for the
// reader).
std::string narrow_text(const uint8_t *data, size_t size);
// Each byte one wide unit, except that bytes of 0x80 and above pair with the next byte into one
// unit of up to 15 bits, so the readers also see units beyond Latin-1 and lone surrogates.
std::wstring wide_text(const uint8_t *data, size_t size);
// Writes the bytes to this process's own scratch file (replaced on every call) and returns its
// path; the file is removed when the process ends.
const std::string &scratch_file(const uint8_t *data, size_t size, const char *suffix = "");
// The same file's path in wide units, as the kernel's paths take it (the scratch folder's path is
// plain ASCII unless TMPDIR says otherwise).
std::wstring scratch_file_wide(const uint8_t *data, size_t size, const char *suffix = "");
// Writes the bytes as the named file of the scratch folder; returns the folder's path with a final
// separator, in wide units.
std::wstring scratch_named(const char *name, const uint8_t *data, size_t size);
// A simulation log file set "run.zvqidx", "run.zvqdat" and "run.zvqext" in the scratch folder from
// one input: the index and data files' lengths (two little-endian 16-bit numbers), the index, the
// data and, when anything is left, the extension file. False for an input shorter than the two
// lengths; base takes the set's path without extension, with_extension whether bytes were left.
bool scratch_log_set(const uint8_t *data, size_t size, std::wstring &base, bool &with_extension);

// An input holding two files: its first byte times unit bytes (at most what follows) go to the
// first, the rest to the second.
struct two_parts
{
    const uint8_t *first;
    size_t first_size;
    const uint8_t *second;
    size_t second_size;
};
// Needs a non-empty input.
inline two_parts split_at_first_byte(const uint8_t *data, size_t size, size_t unit)
{
    const size_t n = size - 1 < size_t{data[0]} * unit ? size - 1 : size_t{data[0]} * unit;
    return {data + 1, n, data + 1 + n, size - 1 - n};
}
} // namespace orva_fuzz
