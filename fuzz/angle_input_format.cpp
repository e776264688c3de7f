// The angle input's texts from the hand-editable resource file: the format text, turned into the
// picker's format of quoted literals and field runs, and the ';'-separated hemisphere letters.
// The input is one text; its first line feed, when any, separates the format from the letters.
#include "support.h"

#include <orva/ui/dms_input.h>

#include <platform/ui/dc.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring text = orva_fuzz::wide_text(data, size);
    const size_t split = text.find(L'\n');
    const std::wstring format = text.substr(0, split);
    const std::wstring signs = split == std::wstring::npos ? std::wstring() : text.substr(split + 1);
    static platform::ui::CDC dc;
    static const bool made = dc.CreateCompatibleDC(nullptr);
    if (made)
        (void)ORVA::CORVADmsInputCtrl::BuildFormat(dc, format.c_str());
    ORVA::CStringW parts[4];
    ORVA::CORVADmsInputCtrl::SplitSignChars(ORVA::CStringW(signs.c_str()), parts);
    return 0;
}
