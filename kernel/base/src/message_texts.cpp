#include <orva/format.h>
#include <orva/frame.h>
#include <orva/kernel_strings.h>
#include <orva/message_texts.h>

#include <platform/last_error.h>
#include <platform/system_messages.h>
#include <platform/text_format.h>
#include <platform/win32_codes.h>

#include <cstdint>

namespace ORVA
{
namespace
{
constexpr uint32_t kFirstBuffer = 1024;

// The shell-execute failure values (those above 25) and the codes whose texts stand for them.
constexpr int kSeErrShare = 26;
constexpr int kSeErrAssocIncomplete = 27;
constexpr int kSeErrDdeTimeout = 28;
constexpr int kSeErrDdeFail = 29;
constexpr int kSeErrDdeBusy = 30;
constexpr int kSeErrNoAssoc = 31;
constexpr int kSeErrDllNotFound = 32;

CStringW system_text_or_unknown(uint32_t code)
{
    CStringW text = ORVAGetWin32ErrorMessage(code, 0);
    return text.IsEmpty() ? kernel_string(kstr_seErrUnknown) : text;
}
} // namespace

CStringW ORVAFormatWin32Message(uint32_t flags, const void *source, uint32_t message_id, uint32_t language_id,
                                va_list *args)
{
    if (args == nullptr)
        flags |= platform::FORMAT_MESSAGE_IGNORE_INSERTS;
    // An empty text formats to 0 characters without an error of its own, so an error left over from
    // an earlier call must not read as "the buffer is too small" (the loop would never end).
    platform::set_last_error(0);
    wchar_t first[kFirstBuffer];
    if (platform::format_message(flags, source, message_id, language_id, first, kFirstBuffer, args) != 0)
        return CStringW(first);
    CStringW text;
    for (uint32_t size = 2 * kFirstBuffer; platform::get_last_error() == platform::ERROR_INSUFFICIENT_BUFFER;
         size += kFirstBuffer)
    {
        platform::set_last_error(0);
        wchar_t *buffer = text.GetBuffer(static_cast<int>(size));
        if (platform::format_message(flags, source, message_id, language_id, buffer, size, args) != 0)
        {
            text.ReleaseBuffer(-1);
            return text;
        }
        text.ReleaseBuffer(0);
    }
    return CStringW();
}

CStringW ORVAGetWin32ErrorMessage(uint32_t code, int options)
{
    if (code == 0 && (options & kWin32MessageForSuccess) == 0)
        return CStringW();
    CStringW text = ORVAFormatWin32Message(platform::FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, nullptr);
    if (!text.IsEmpty() || (options & kWin32MessageNoSubstitute) != 0)
        return text;
    if (kernel_strings_loaded())
    {
        wchar_t number[16];
        platform::format_text(number, 16, L"%d", static_cast<int>(code));
        const wchar_t *args[] = {number};
        text = FormatString(kernel_string(kstr_win32Error), args, 1);
    }
    if (text.IsEmpty())
        text.Format(L"Unknown Windows error: %u", code);
    return text;
}

void ORVAWin32MessageBox(const wchar_t *text, uint32_t code)
{
    const unsigned type = platform::MB_ICONEXCLAMATION | platform::MB_OK;
    if (code == 0)
    {
        ORVAMessageBox(text, type);
        return;
    }
    CStringW message;
    message.Format(L"%s\n%s", text ? text : L"", ORVAGetWin32ErrorMessage(code, 0).GetString());
    ORVAMessageBox(message, type);
}

CStringW ORVAOutOfMemoryMessage()
{
    return kernel_string(kstr_notEnoughMemory);
}

CStringW ORVASEErrorMessage(HINSTANCE result)
{
    const int value = static_cast<int>(reinterpret_cast<intptr_t>(result));
    if (value > 32)
        return CStringW();
    switch (value)
    {
    case 0:
        return kernel_string(kstr_seErrOOMR);
    case platform::ERROR_FILE_NOT_FOUND:
    case platform::ERROR_PATH_NOT_FOUND:
    case platform::ERROR_ACCESS_DENIED:
    case platform::ERROR_NOT_ENOUGH_MEMORY:
    case platform::ERROR_BAD_FORMAT:
        return system_text_or_unknown(static_cast<uint32_t>(value));
    case kSeErrShare:
        return system_text_or_unknown(platform::ERROR_SHARING_VIOLATION);
    case kSeErrAssocIncomplete:
        return kernel_string(kstr_seErrAssocIncomplete);
    case kSeErrDdeTimeout:
        return kernel_string(kstr_seErrDDETimeout);
    case kSeErrDdeFail:
        return kernel_string(kstr_seErrDDEFail);
    case kSeErrDdeBusy:
        return kernel_string(kstr_seErrDDEBusy);
    case kSeErrNoAssoc:
        return system_text_or_unknown(platform::ERROR_NO_ASSOCIATION);
    case kSeErrDllNotFound:
        return system_text_or_unknown(platform::ERROR_DLL_NOT_FOUND);
    default:
        return kernel_string(kstr_seErrUnknown);
    }
}
} // namespace ORVA
