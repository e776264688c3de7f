/*
 * Turns errno values and Win32 codes into message text and logs failed deletions. PvxErrnoText
 * maps errno to a Win32 code first, while PvxCrtErrorText keeps the C library's wording.
 */
#include <pvx/pvx_error_text.h>

#include <orva/message_texts.h>
#include <orva/syslog.h>

#include <platform/last_error.h>

#include <cstdio>
#include <cstring>

std::string PvxCrtErrorText(int error)
{
    char buffer[256];
    // The GNU form returns the text, in the buffer or a static one.
    const char *text = error > 0 ? ::strerror_r(error, buffer, sizeof buffer) : nullptr;
    // Codes without a text of their own come out as their number, such as "error -5".
    if (text == nullptr || *text == 0 || std::strncmp(text, "Unknown error", 13) == 0)
    {
        std::snprintf(buffer, sizeof buffer, "error %d", error);
        return buffer;
    }
    return text;
}

ORVA::CStringW PvxSystemErrorText(uint32_t code)
{
    ORVA::CStringW text = ORVA::ORVAGetWin32ErrorMessage(code, 0);
    // Trailing line breaks would split the caller's log line.
    text.TrimRight();
    return text;
}

ORVA::CStringW PvxErrnoText(int error)
{
    return PvxSystemErrorText(platform::win32_error_from_errno(error));
}

void PvxLogDeleteFailed(const ORVA::pathname &path, uint32_t code)
{
    ORVA::ORVASysLog(ORVA::syslog_warning, L"Delete %s failed: %s\n", path.c_str(),
                     PvxSystemErrorText(code).GetString());
}
