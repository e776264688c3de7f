// Menus: items with ids, texts, check and enable states and sub-menus, by handle, with the
// operations of the platform's menu functions. A popup menu runs headless: a test answers it
// with the id the user would pick (or 0 to dismiss it).
#pragma once

#include <platform/win32_codes.h>
#include <platform/gdi_records.h>

#include <functional>
#include <string>

namespace platform::ui
{
HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its sub-menus.
bool DestroyMenu(HMENU menu);
bool IsMenu(HMENU menu);
// Flags: MF_STRING, MF_SEPARATOR, MF_POPUP (the id is then the sub-menu's handle), MF_CHECKED,
// MF_GRAYED, MF_DISABLED, MFT_RADIOCHECK, MF_DEFAULT.
bool AppendMenuW(HMENU menu, unsigned flags, UINT_PTR id, const wchar_t *text);
// Inserts before the item at the position (MF_BYPOSITION) or with the id; -1 by position appends.
bool InsertMenuW(HMENU menu, unsigned item, unsigned flags, UINT_PTR id, const wchar_t *text);
bool ModifyMenuW(HMENU menu, unsigned item, unsigned flags, UINT_PTR id, const wchar_t *text);
// DeleteMenu destroys a sub-menu of the item; RemoveMenu keeps it.
bool DeleteMenu(HMENU menu, unsigned item, unsigned flags);
bool RemoveMenu(HMENU menu, unsigned item, unsigned flags);
int GetMenuItemCount(HMENU menu);
// The id of the item at the position; -1 (as unsigned) for a sub-menu or no item.
unsigned GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The previous check state (MF_CHECKED or MF_UNCHECKED), or -1 (as unsigned) for no item. Items
// by id are searched in sub-menus too.
unsigned CheckMenuItem(HMENU menu, unsigned item, unsigned flags);
// The previous enable state (MF_ENABLED, MF_GRAYED, MF_DISABLED), or -1 (as unsigned).
unsigned EnableMenuItem(HMENU menu, unsigned item, unsigned flags);
// Checks one item of a range (by id or position) as a radio item and unchecks the others.
bool CheckMenuRadioItem(HMENU menu, unsigned first, unsigned last, unsigned check, unsigned flags);
// The state flags of the item (with the number of items of a sub-menu in the high byte);
// -1 (as unsigned) for no item.
unsigned GetMenuState(HMENU menu, unsigned item, unsigned flags);
// The text's length; copies it, cut to the buffer, when a buffer is given.
int GetMenuStringW(HMENU menu, unsigned item, wchar_t *buffer, int size, unsigned flags);
bool SetMenuDefaultItem(HMENU menu, unsigned item, bool by_position);
// The id of the default item, or -1 (as unsigned).
unsigned GetMenuDefaultItem(HMENU menu);

// A menu from the bytes of a menu resource (RT_MENU): a header of two 16-bit words (version 0 and
// the offset of the items after it), then per item its 16-bit flags, for anything but a popup its
// 16-bit command id, and its text as UTF-16 ending in a zero unit. MF_POPUP starts a sub-menu whose
// items follow; MF_END (0x80) marks the last item of its level. An item with no flags, id 0 and no
// text is a separator. Null when the bytes end early, a level is never closed, or the nesting is
// deeper than a menu can show.
HMENU LoadMenuIndirectW(const void *bytes, size_t size);

// The answer a test gives for a popup menu: the menu, the screen point, and the owner window.
using popup_menu_answer = std::function<unsigned(HMENU menu, POINT screen, HWND owner)>;
popup_menu_answer set_popup_menu_answer(popup_menu_answer answer);
// Shows a popup menu: WM_ENTERMENULOOP and WM_INITMENUPOPUP go to the owner, then the answer is
// asked; a disabled, grayed, separator or unknown choice counts as none. With TPM_RETURNCMD the
// id is returned; otherwise WM_COMMAND with it is posted to the owner and the answer is true.
// Without an answer installed the menu is dismissed.
int TrackPopupMenu(HMENU menu, unsigned flags, int x, int y, HWND owner);
} // namespace platform::ui
