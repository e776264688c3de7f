// Clipboard text another program put there, pasted into a 4 x 3 matrix control: the first byte
// picks the paste mode (0-4) and whether the current cell is cleared, the rest is the text as it
// comes. The fields, the size the text asks for and the table afterwards must agree: a paste that
// sizes the table never makes it take more than the memory bound, and a refused paste changes
// nothing. The windows have pictures, as a display draws them, and these go with the windows.
#include "support.h"

#include <orva/desktop_utils.h>
#include <orva/frame.h>
#include <orva/ui/matrix_ctrl.h>

#include <platform/ui/clipboard_model.h>
#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // A refused paste says so in a message box; here nobody reads it.
    static const ORVA::message_box_handler quiet =
        ORVA::set_message_box_handler([](const wchar_t *, unsigned) { return platform::IDOK; });
    (void)quiet;
    const int mode = data[0] % 5;
    const bool no_current = (data[0] & 0x80) != 0;
    const std::wstring text = orva_fuzz::wide_text(data + 1, size - 1);

    // The reader on its own: every field it gives is a piece of the text.
    int64_t breaks = 0, tabs = 0;
    ORVA::matrix_text::str_to_rowcol(text.c_str(), breaks, tabs);
    if (breaks < 0 || tabs < 0 || breaks > static_cast<int64_t>(text.size()) || tabs > static_cast<int64_t>(text.size()))
        std::abort();
    size_t fields = 0;
    std::wstring field;
    for (const wchar_t *p = text.c_str(); p != nullptr; ++fields)
    {
        const wchar_t *next = nullptr;
        const int separator = ORVA::matrix_text::strdiv(p, field, &next);
        if ((separator == 0) != (next == nullptr) || field.size() > text.size())
            std::abort();
        p = next;
    }
    if (fields > text.size() + 1)
        std::abort();

    platform::ui::window_table table;
    const size_t pictures = platform::ui::window_picture_count();
    ORVA::CWnd parent;
    if (!parent.CreateEx(0, nullptr, L"", platform::WS_POPUP, platform::RECT{0, 0, 300, 200}, nullptr, 0))
        return 0;
    {
        ORVA::CORVAMatrixCtrl matrix;
        if (matrix.Create(platform::RECT{0, 0, 300, 200}, &parent, platform::WS_CHILD | platform::WS_VISIBLE))
        {
            matrix.set_rowcol_max(4, 3);
            matrix.set_text(0, 1, L"head");
            if (no_current)
                matrix.set_pos(0, 0);
            matrix.set_paste_mode(mode);
            table.clipboard().put_text_from_outside(std::u16string(text.begin(), text.end()));
            const bool pasted = matrix.paste();
            if (ORVA::matrix_text::paste_bytes(matrix.get_row_max(), matrix.get_col_max(),
                                               static_cast<int64_t>(text.size())) >
                ORVA::matrix_text::kMaxPasteBytes)
                std::abort();
            if (!pasted && (matrix.get_row_max() != 4 || matrix.get_col_max() != 3 ||
                            std::wstring(matrix.get_text(0, 1)) != L"head"))
                std::abort();
            // Mode 0 without a current cell writes no header.
            if (mode == 0 && no_current && std::wstring(matrix.get_text(0, 1)) != L"head")
                std::abort();
            (void)matrix.copy();
            (void)platform::ui::window_picture(matrix.m_hWnd);
            matrix.DestroyWindow();
        }
    }
    (void)platform::ui::window_picture(parent.m_hWnd);
    parent.DestroyWindow();
    if (platform::ui::window_picture_count() != pictures)
        std::abort();
    return 0;
}
