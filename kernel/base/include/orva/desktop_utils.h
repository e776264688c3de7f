// Small services the desktop programs and libraries share.
#pragma once

#include <orva/string_type.h>

namespace ORVA
{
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
