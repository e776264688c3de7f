// Dialog windows made from template bytes (dialog_template.h), as the platform's indirect dialog
// creation makes them: the dialog window, its font, its controls at the pixel rectangles of their
// dialog units, WM_SETFONT and then WM_INITDIALOG.
//
// Dialog units scale by the dialog font's base units, measured through the drawing context:
// base x = (extent of "A".."Z" and "a".."z" / 26 + 1) / 2 and base y = the font's cell height;
// x and cx scale by base x / 4, y and cy by base y / 8, rounded as MulDiv rounds.
#pragma once

#include <platform/ui/dc.h>
#include <platform/ui/dialog_template.h>
#include <platform/ui/window_table.h>

namespace platform::ui
{
struct dialog_base_units
{
    int x = 0;
    int y = 0;
};

// a * b / c rounded to the nearest, halves away from zero; -1 when c is 0.
int mul_div(int a, int b, int c) noexcept;

// The base units of a font (null: the default GUI font).
dialog_base_units font_base_units(HFONT font);
// A rectangle of dialog units in pixels.
RECT dialog_rect_to_pixels(const dialog_base_units &units, int x, int y, int cx, int cy) noexcept;
// MapDialogRect: left and right by base x / 4, top and bottom by base y / 8, under the font of
// the dialog window.
bool map_dialog_rect(window_table &table, HWND dialog, RECT &rect);

// The window class of a template field: the ordinals 0x80 to 0x85 are the standard controls,
// a text is a class of the registry; empty for an unknown ordinal.
std::wstring dialog_class_name(const name_or_ordinal &field);

struct dialog_creation
{
    // The owner of a popup dialog, the parent of a child one (WS_CHILD).
    HWND parent = nullptr;
    HINSTANCE module = nullptr;
    // WM_INITDIALOG's lParam and the creation parameter of the dialog window.
    LPARAM init_param = 0;
    // Installed on the dialog before its first message, as the class library's subclassing is.
    window_procedure procedure;
};

// Makes the dialog: the window of the template's class (the dialog class when it names none)
// with the style less WS_VISIBLE, sized from its dialog units and placed in the owner's client
// coordinates (the screen with DS_ABSALIGN or no owner; centred on the owner or the work area
// with DS_CENTER); the template's font (DS_SETFONT: its face, point size, weight, italic and
// character set), which the dialog owns; each control with WS_CHILD, its id, its title (an
// ordinal title gives an empty text) and its creation data as creation parameter, and
// WM_SETFONT; then WM_INITDIALOG with the first tab stop, whose focus follows a non-zero answer,
// and SW_SHOWNORMAL when the template has WS_VISIBLE. Null when the bytes are no template, a
// control cannot be made (unless DS_NOFAILCREATE) or the dialog destroyed itself on the way.
HWND create_dialog_indirect(window_table &table, const void *data, size_t size, const dialog_creation &how);
} // namespace platform::ui
