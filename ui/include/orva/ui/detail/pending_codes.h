// Numbers and records the framework needs that the platform's user-interface core does not
// define (yet); each goes when the core has it.
#pragma once

#include <platform/gdi_records.h>
#include <platform/win32_codes.h>

namespace platform
{
inline constexpr unsigned WM_QUERYENDSESSION = 0x0011;
inline constexpr unsigned WM_ENDSESSION = 0x0016;
inline constexpr unsigned WM_POWERBROADCAST = 0x0218;
} // namespace platform

namespace platform::ui
{
struct MINMAXINFO
{
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
struct WINDOWPOS
{
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    unsigned flags;
};
struct drop_tag;
using HDROP = drop_tag *;
} // namespace platform::ui
