// Small services the desktop programs and libraries share.
#include <orva/desktop_utils.h>

#include <platform/fonts.h>

#include <cwchar>

namespace ORVA
{
namespace
{
// A face name holds at most 31 characters.
constexpr size_t longest_face_name = 31;
} // namespace

CheckFontInstalled::CheckFontInstalled(const wchar_t *face_name)
{
    if (face_name == nullptr || face_name[0] == 0)
        return;
    const size_t length = std::wcslen(face_name);
    if (length > longest_face_name)
        return;
    m_installed = platform::is_font_family_installed(std::wstring_view(face_name, length));
}

CStringW Unescape(const CStringW &text)
{
    if (text.Find(L'\\') < 0)
        return text;
    CStringW out;
    const int length = text.GetLength();
    out.Preallocate(length);
    for (int i = 0; i < length; ++i)
    {
        wchar_t c = text[i];
        if (c == L'\\')
        {
            if (++i == length)
                break;
            c = text[i] == L'n' ? L'\n' : text[i];
        }
        out.AppendChar(c);
    }
    return out;
}
} // namespace ORVA
