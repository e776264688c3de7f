#include <platform/console.h>
#include <platform/utf.h>
#include <platform/win32_codes.h>

#include <cwchar>
#include <string>

namespace platform
{
void write_console(std::FILE *stream, std::wstring_view text)
{
    const std::string bytes = to_utf8(text);
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

int console_message_box(const wchar_t *text, uint32_t type)
{
    std::wstring line = text ? text : L"";
    line.push_back(L'\n');
    write_console(stderr, line);
    std::fflush(stderr);
    switch (type & MB_TYPEMASK)
    {
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
    case MB_CANCELTRYCONTINUE:
        return IDCANCEL;
    default:
        return IDOK;
    }
}
} // namespace platform
