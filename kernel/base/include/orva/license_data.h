// The acknowledgements the about box shows: credit lines of the geographic data and the notices of
// the libraries the system is built on, each a brief line with an optional full text. Indexes 0 to
// 8 are built into the kernel; notices added by programs and modules follow from index 9. The
// list of added notices has no lock: adding and reading must not overlap (the about box reads it
// on the user-interface thread).
#pragma once

#include <orva/string_type.h>

#include <platform/win32_codes.h>

#include <cstddef>

namespace ORVA
{
namespace xml
{
class CConfiguration;
}

struct LicenseData
{
    CStringW brief;
    CStringW text; // empty when the notice has none
};

// Loads the module's string string_number (at most 1,023 characters) as the brief line and, when
// resource_number is not 0 and the module has it, the resource of that number and type, read as
// UTF-16 (a byte-order mark stays its first character), as the text. False, notice unchanged,
// when the string is missing or empty.
bool LoadLicenseData(platform::HMODULE module, LicenseData &notice, unsigned int string_number,
                     unsigned int resource_number, const wchar_t *resource_type);

// Appends a copy of the notice unless its brief line is empty.
void AddLicenseData(const LicenseData &notice);
// Appends the "license" elements of the section "licenses": the trimmed attribute "brief" and the
// trimmed text, each pair that is not empty on both sides. False when the section yields no node
// list; a failure reading one element is logged and the next is read.
bool AddLicenseData(const xml::CConfiguration &configuration);

// Empties both strings, then fills the notice of the index: 0 to 8 the built-in ones (true even
// when their texts are missing), from 9 the added ones (false past the last).
bool GetLicenseData(size_t index, LicenseData &notice);
} // namespace ORVA
