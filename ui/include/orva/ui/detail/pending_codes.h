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
class CSize : public SIZE
{
public:
    constexpr CSize() noexcept : SIZE{0, 0} {}
    constexpr CSize(int32_t x, int32_t y) noexcept : SIZE{x, y} {}
};
class CPoint : public POINT
{
public:
    constexpr CPoint() noexcept : POINT{0, 0} {}
    constexpr CPoint(int32_t px, int32_t py) noexcept : POINT{px, py} {}
};
class CRect : public RECT
{
public:
    constexpr CRect() noexcept : RECT{0, 0, 0, 0} {}
    constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) noexcept : RECT{l, t, r, b} {}
    constexpr CRect(const RECT &r) noexcept : RECT(r) {}
    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
};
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
