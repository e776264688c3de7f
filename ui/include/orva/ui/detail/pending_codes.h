// Numbers the framework needs before the platform's user-interface core provides them.
#pragma once

#include <platform/win32_codes.h>

namespace platform
{
inline constexpr unsigned WM_NOTIFY = 0x004E;
struct NMHDR
{
    HWND hwndFrom;
    UINT_PTR idFrom;
    unsigned code;
};
inline constexpr unsigned BN_CLICKED = 0;
inline constexpr unsigned BN_DOUBLECLICKED = 5;
inline constexpr unsigned EN_SETFOCUS = 0x0100;
inline constexpr unsigned EN_KILLFOCUS = 0x0200;
inline constexpr unsigned EN_CHANGE = 0x0300;
inline constexpr unsigned CBN_SELCHANGE = 1;
inline constexpr unsigned CBN_KILLFOCUS = 4;
inline constexpr unsigned CBN_EDITCHANGE = 5;
inline constexpr unsigned CBN_DROPDOWN = 7;
inline constexpr unsigned CBN_CLOSEUP = 8;
inline constexpr unsigned LBN_SELCHANGE = 1;
inline constexpr unsigned LBN_DBLCLK = 2;
} // namespace platform

namespace platform
{
struct brush_tag;
struct cursor_tag;
using HBRUSH = brush_tag *;
using HCURSOR = cursor_tag *;
} // namespace platform

namespace platform
{
struct CREATESTRUCTW;
struct MINMAXINFO;
struct WINDOWPOS;
struct drop_tag;
using HDROP = drop_tag *;
} // namespace platform
