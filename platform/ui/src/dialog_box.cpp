// Dialog windows from template bytes.
#include <platform/ui/dialog_box.h>

#include "dc_internal.h"

#include <cstdlib>
#include <memory>

namespace platform::ui
{
int mul_div(int a, int b, int c) noexcept
{
    if (c == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t divisor = c;
    int64_t q = product / divisor;
    const int64_t r = product % divisor;
    // Halves away from zero.
    if (std::llabs(r) * 2 >= std::llabs(divisor))
        q += ((product < 0) != (divisor < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

dialog_base_units font_base_units(HFONT font)
{
    CDC dc;
    dialog_base_units units{8, 16};
    if (!dc.CreateCompatibleDC(nullptr))
        return units;
    if (font != nullptr)
        dc.SelectObject(font);
    else
        dc.SelectStockObject(DEFAULT_GUI_FONT);
    static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{0, 0};
    TEXTMETRICW metrics{};
    if (dc.GetTextExtentPoint32(letters, 52, &extent) && dc.GetTextMetrics(&metrics))
    {
        units.x = (extent.cx / 26 + 1) / 2;
        units.y = metrics.tmHeight;
    }
    return units;
}

RECT dialog_rect_to_pixels(const dialog_base_units &units, int x, int y, int cx, int cy) noexcept
{
    const int left = mul_div(x, units.x, 4);
    const int top = mul_div(y, units.y, 8);
    return RECT{left, top, left + mul_div(cx, units.x, 4), top + mul_div(cy, units.y, 8)};
}

bool map_dialog_rect(window_table &table, HWND dialog, RECT &rect)
{
    if (!table.exists(dialog))
        return false;
    const dialog_base_units units = font_base_units(static_cast<HFONT>(table.stored_font(dialog)));
    rect.left = mul_div(rect.left, units.x, 4);
    rect.right = mul_div(rect.right, units.x, 4);
    rect.top = mul_div(rect.top, units.y, 8);
    rect.bottom = mul_div(rect.bottom, units.y, 8);
    return true;
}

std::wstring dialog_class_name(const name_or_ordinal &field)
{
    if (!field.is_ordinal)
        return std::wstring(field.text.begin(), field.text.end());
    switch (field.ordinal)
    {
    case kButtonOrdinal:
        return BUTTON_CLASS;
    case kEditOrdinal:
        return EDIT_CLASS;
    case kStaticOrdinal:
        return STATIC_CLASS;
    case kListBoxOrdinal:
        return LISTBOX_CLASS;
    case kScrollBarOrdinal:
        return SCROLLBAR_CLASS;
    case kComboBoxOrdinal:
        return COMBOBOX_CLASS;
    default:
        return {};
    }
}

namespace
{
std::wstring wide(const std::u16string &s)
{
    return std::wstring(s.begin(), s.end());
}

// Where a popup dialog goes: dialog units count from the owner's client origin unless
// DS_ABSALIGN says the screen; DS_CENTER centres it on the owner, or on the work area.
RECT place_dialog(window_table &table, const dialog_template &t, const dialog_base_units &units, HWND parent)
{
    RECT rect = dialog_rect_to_pixels(units, t.x, t.y, t.cx, t.cy);
    if ((t.style & WS_CHILD) != 0)
        return rect;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if ((t.style & (DS_CENTER | DS_CENTERMOUSE)) != 0)
    {
        const RECT area = parent != nullptr && table.exists(parent) ? table.screen_rect(parent) : table.work_area();
        const int left = area.left + (area.right - area.left - width) / 2;
        const int top = area.top + (area.bottom - area.top - height) / 2;
        return RECT{left, top, left + width, top + height};
    }
    if ((t.style & DS_ABSALIGN) == 0 && parent != nullptr && table.exists(parent))
    {
        POINT origin{0, 0};
        table.client_to_screen(parent, origin);
        rect.left += origin.x;
        rect.right += origin.x;
        rect.top += origin.y;
        rect.bottom += origin.y;
    }
    return rect;
}

// The first control with WS_TABSTOP, WS_VISIBLE and without WS_DISABLED, by its own style: the
// dialog itself is not shown yet when WM_INITDIALOG asks.
HWND first_tab_stop(window_table &table, HWND dialog)
{
    for (HWND child : table.children(dialog))
    {
        const uint32_t style = table.style(child);
        if ((style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE))
            return child;
    }
    return nullptr;
}
} // namespace

HWND create_dialog_indirect(window_table &table, const void *data, size_t size, const dialog_creation &how)
{
    dialog_template t;
    if (!parse_dialog_template(data, size, t))
        return nullptr;

    // The font lives as long as the dialog: the procedure that wraps the caller's lets it go
    // after WM_NCDESTROY, when the controls that use it are gone.
    std::shared_ptr<CFont> font;
    if ((t.style & DS_SETFONT) != 0)
    {
        LOGFONTW lf{};
        lf.lfHeight = -mul_div(t.point_size != 0 ? t.point_size : 8, table.screen_dpi(), 72);
        lf.lfWeight = t.extended && t.weight != 0 ? t.weight : 400;
        lf.lfItalic = t.extended ? t.italic : 0;
        lf.lfCharSet = t.extended ? t.charset : 1;
        const std::wstring face = wide(t.face);
        for (size_t i = 0; i < face.size() && i < 31; ++i)
            lf.lfFaceName[i] = face[i];
        font = std::make_shared<CFont>();
        if (!font->CreateFontIndirect(&lf))
            font.reset();
    }
    const HFONT font_handle = font ? font->GetSafeHandle() : nullptr;
    const dialog_base_units units = font_base_units(font_handle);

    const std::wstring class_name = t.window_class.empty() ? std::wstring(DIALOG_CLASS) : dialog_class_name(t.window_class);
    const std::wstring title = wide(t.title);
    window_params params;
    params.class_name = class_name.c_str();
    params.text = title.c_str();
    params.style = t.style & ~WS_VISIBLE;
    params.ex_style = t.ex_style;
    params.rect = place_dialog(table, t, units, how.parent);
    const bool child = (t.style & WS_CHILD) != 0;
    params.parent = child ? how.parent : nullptr;
    params.owner = child ? nullptr : how.parent;
    params.module = how.module;
    params.create_param = reinterpret_cast<void *>(how.init_param);

    window_procedure inner = how.procedure;
    window_procedure procedure = [inner, font, &table](HWND window, unsigned message, WPARAM wparam,
                                                       LPARAM lparam) mutable
    {
        const LRESULT result =
            inner ? inner(window, message, wparam, lparam) : table.default_handling(window, message, wparam, lparam);
        if (message == WM_NCDESTROY)
            font.reset();
        return result;
    };
    HWND dialog = table.create_window(params, std::move(procedure));
    if (dialog == nullptr)
        return nullptr;
    if (font_handle != nullptr)
        table.send(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font_handle), 0);

    for (const dialog_item_template &item : t.items)
    {
        const std::wstring item_class = dialog_class_name(item.window_class);
        const std::wstring item_title = item.title.is_ordinal ? std::wstring() : wide(item.title.text);
        window_params control;
        control.class_name = item_class.c_str();
        control.text = item_title.c_str();
        control.style = item.style | WS_CHILD;
        control.ex_style = item.ex_style;
        control.rect = dialog_rect_to_pixels(units, item.x, item.y, item.cx, item.cy);
        control.parent = dialog;
        control.id = static_cast<int>(item.id);
        control.module = how.module;
        control.create_param = item.extra.empty() ? nullptr : const_cast<unsigned char *>(item.extra.data());
        HWND made = item_class.empty() ? nullptr : table.create_window(control);
        if (made == nullptr)
        {
            if ((t.style & DS_NOFAILCREATE) != 0)
                continue;
            table.destroy_window(dialog);
            return nullptr;
        }
        if (font_handle != nullptr)
            table.send(made, WM_SETFONT, reinterpret_cast<WPARAM>(font_handle), 0);
    }

    HWND first = first_tab_stop(table, dialog);
    const LRESULT focus = table.send(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), how.init_param);
    if (!table.exists(dialog) || table.is_dead(dialog))
        return nullptr;
    if (focus != 0)
    {
        first = first_tab_stop(table, dialog);
        if (first != nullptr)
            table.set_focus(first);
    }
    if ((t.style & WS_VISIBLE) != 0)
        table.show_window(dialog, SW_SHOWNORMAL);
    return dialog;
}
} // namespace platform::ui
