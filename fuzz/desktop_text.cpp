// Texts the desktop reads from settings and menus: shortcut names, version texts, variables to
// substitute, command-line escaping, and message texts with inserts.
#include "support.h"

#include <orva/desktop_utils.h>
#include <orva/message_texts.h>

#include <platform/system_messages.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring text = orva_fuzz::wide_text(data, size);
    unsigned char flags = 0;
    unsigned short key = 0;
    (void)ORVA::ParseKeyName(text.c_str(), flags, key);
    uint32_t high = 0;
    uint32_t low = 0;
    (void)ORVA::ParseVersion(text.c_str(), high, low);
    (void)ORVA::EscapeCommandLine(text.c_str());
    (void)ORVA::SubstituteVariables(text.c_str(), [](const ORVA::CStringW &name) -> const wchar_t * {
        return name.GetLength() % 2 ? L"value" : nullptr;
    });

    // Every insert a text can name has an argument: a wide text that also reads as a narrow one.
    static const wchar_t kArgument[] = L"x";
    uintptr_t arguments[99];
    for (uintptr_t &a : arguments)
        a = reinterpret_cast<uintptr_t>(kArgument);
    (void)ORVA::ORVAFormatWin32Message(platform::FORMAT_MESSAGE_FROM_STRING | platform::FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                       text.c_str(), 0, 0, reinterpret_cast<va_list *>(arguments));
    (void)ORVA::ORVAFormatWin32Message(platform::FORMAT_MESSAGE_FROM_STRING, text.c_str(), 0, 0, nullptr);
    return 0;
}
