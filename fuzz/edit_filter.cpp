// Clipboard text another program put there, pasted into the filtering edit control, and the same
// text judged as a whole: the first four bytes are the filter flags (little-endian), the next two
// the digit and fraction-digit limits and the text limit, the rest the clipboard's bytes as they
// are. Whatever the paste leaves in the edit must be a text the filter accepts, within the limit.
#include "support.h"

#include <orva/ui/edit_ctrl.h>

#include <platform/ui/clipboard_model.h>
#include <platform/ui/window_table.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 7)
        return 0;
    const int flags =
        static_cast<int>(static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                         (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24));
    const int digits = data[4] & 0x0F;
    const int fraction = data[4] >> 4;
    const unsigned limit = data[5];
    const bool read_only = (data[6] & 1) != 0;
    std::vector<unsigned char> bytes(data + 7, data + size);

    platform::ui::window_table table;
    ORVA::CWnd parent;
    if (!parent.CreateEx(0, platform::ui::DIALOG_CLASS, L"", platform::WS_POPUP,
                         platform::RECT{0, 0, 200, 50}, nullptr, 0))
        return 0;
    {
        ORVA::CORVAEditCtrl edit(flags, digits, fraction);
        if (edit.Create(platform::WS_VISIBLE | (read_only ? platform::ES_READONLY : 0u),
                        platform::RECT{0, 0, 100, 20}, &parent, 100))
        {
            edit.SetLimitText(limit);
            edit.SetWindowText(L"");
            table.clipboard().put_from_outside(platform::CF_UNICODETEXT, bytes, bytes.size());
            edit.SendMessage(platform::WM_PASTE);
            const std::wstring shown = table.get_window_text(edit.m_hWnd);
            if (!read_only && (!edit.IsAcceptedText(shown.c_str()) || (limit != 0 && shown.size() > limit)))
                std::abort();
            (void)edit.IsAcceptedText(orva_fuzz::wide_text(data + 7, size - 7).c_str());
            edit.DestroyWindow();
        }
    }
    parent.DestroyWindow();
    ORVA::CWnd::DeleteTempMap();
    return 0;
}
