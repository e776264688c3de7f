// The text form of a dialog template, which the build compiles (dlgc) into the extended template
// bytes that a module carries as its RT_DIALOG resource. One dialog per file, UTF-8, one
// statement per line, "#" starts a comment outside quotes:
//
//   DIALOG 2000
//   STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
//   EXSTYLE 0
//   RECT 0 0 186 95
//   CAPTION "Data folder"
//   FONT 9 400 0 128 "MS UI Gothic"          point size, weight, italic, charset, face
//   CONTROL Button 1 0x50010001 75 74 50 14 "OK"
//   CONTROL Static 3040 WS_CHILD|WS_VISIBLE|SS_ICON 7 7 21 20 #101
//   END
//
// Optional dialog lines: MENU and CLASS (a "text" or #ordinal), HELPID n. A control is its class
// (Button, Edit, Static, ListBox, ScrollBar and ComboBox become their ordinals, #n is an ordinal,
// any other word or "text" a class name), id, style, x, y, cx, cy and title ("text" or #ordinal),
// then optionally EXSTYLE n and HELPID n. Numbers are decimal or 0x hexadecimal, styles numbers
// or known names joined by "|". Strings take \" \\ \n and \t.
#pragma once

#include <platform/ui/dialog_template.h>

#include <string>

namespace platform::ui::dlgc
{
// Reads the text; on failure false with "line N: what is wrong" in error.
bool parse_dlg_text(const std::string &text, dialog_template &out, unsigned &dialog_id, std::string &error);
} // namespace platform::ui::dlgc
