// The plain records and numbers of drawing in the user-interface core: points, sizes and
// rectangles with the members the user-interface code calls on them, colour words, and the
// style, mode and flag numbers of pens, brushes, text output, raster operations and blending, with
// the values the system's drawing code was written with.
#pragma once

#include <platform/gdi_records.h>
#include <platform/win32_codes.h>

#include <algorithm>
#include <cstdint>

namespace platform::ui
{
using platform::COLORREF;
using platform::HWND;
using platform::POINT;
using platform::RECT;
using platform::SIZE;
using UINT = unsigned;
using DWORD = uint32_t;
using BYTE = uint8_t;
using LPRECT = RECT *;
using LPCRECT = const RECT *;

// Each channel is cut to its low 8 bits, so 300 becomes 44 instead of spilling into the next
// channel. Red sits in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412. The top byte stays 0,
// so no result can equal CLR_INVALID, CLR_NONE or CLR_DEFAULT.
constexpr COLORREF RGB(int r, int g, int b) noexcept
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// The three getters ignore the top byte, so CLR_NONE splits into 255, 255, 255 and CLR_DEFAULT
// into 0, 0, 0. Compare a colour with these special values before splitting it.
constexpr BYTE GetRValue(COLORREF c) noexcept { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) noexcept { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) noexcept { return static_cast<BYTE>((c >> 16) & 0xFF); }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// Same number as CLR_INVALID, so only the place where the value turns up tells "no colour" from
// "failed".
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// Adds no fields to SIZE, so it can be passed wherever a SIZE is read.
class CSize : public SIZE
{
public:
    constexpr CSize() noexcept : SIZE{0, 0} {}
    constexpr CSize(int32_t x, int32_t y) noexcept : SIZE{x, y} {}
    // Not explicit, so a plain SIZE converts on its own where a CSize is expected.
    constexpr CSize(const SIZE &s) noexcept : SIZE(s) {}
    constexpr bool operator==(const SIZE &o) const noexcept { return cx == o.cx && cy == o.cy; }
    constexpr bool operator!=(const SIZE &o) const noexcept { return !(*this == o); }
    constexpr CSize operator+(const SIZE &o) const noexcept { return {cx + o.cx, cy + o.cy}; }
    constexpr CSize operator-(const SIZE &o) const noexcept { return {cx - o.cx, cy - o.cy}; }
};

class CPoint : public POINT
{
public:
    constexpr CPoint() noexcept : POINT{0, 0} {}
    constexpr CPoint(int32_t px, int32_t py) noexcept : POINT{px, py} {}
    constexpr CPoint(const POINT &p) noexcept : POINT(p) {}
    constexpr bool operator==(const POINT &o) const noexcept { return x == o.x && y == o.y; }
    constexpr bool operator!=(const POINT &o) const noexcept { return !(*this == o); }
    constexpr CPoint operator+(const SIZE &s) const noexcept { return {x + s.cx, y + s.cy}; }
    constexpr CPoint operator-(const SIZE &s) const noexcept { return {x - s.cx, y - s.cy}; }
    // The operand type picks the overload: subtracting a point gives the distance as a CSize,
    // subtracting a SIZE gives a moved CPoint. (10, 7) minus the point (4, 2) is the size 6 by 5.
    constexpr CSize operator-(const POINT &p) const noexcept { return {x - p.x, y - p.y}; }
    void Offset(int32_t dx, int32_t dy) noexcept
    {
        x += dx;
        y += dy;
    }
};

// The edges are half-open: left and top belong to the rectangle, right and bottom do not. No
// constructor orders the edges, so reversed ones are kept until NormalizeRect.
class CRect : public RECT
{
public:
    constexpr CRect() noexcept : RECT{0, 0, 0, 0} {}
    constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) noexcept : RECT{l, t, r, b} {}
    constexpr CRect(const RECT &r) noexcept : RECT(r) {}
    // The type of the second argument decides its meaning. From (10, 20), a SIZE of 30 by 40 gives
    // {10, 20, 40, 60}, while a POINT of (30, 40) gives {10, 20, 30, 40}.
    constexpr CRect(const POINT &p, const SIZE &s) noexcept : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    constexpr CRect(const POINT &tl, const POINT &br) noexcept : RECT{tl.x, tl.y, br.x, br.y} {}

    // Negative when left and right are reversed; the same holds for Height and Size.
    constexpr int32_t Width() const noexcept { return right - left; }
    constexpr int32_t Height() const noexcept { return bottom - top; }
    constexpr CSize Size() const noexcept { return {right - left, bottom - top}; }
    constexpr CPoint TopLeft() const noexcept { return {left, top}; }
    constexpr CPoint BottomRight() const noexcept { return {right, bottom}; }
    // Integer division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give
    // -2. The sum of two opposite edges has to fit in 32 bits.
    constexpr CPoint CenterPoint() const noexcept { return {(left + right) / 2, (top + bottom) / 2}; }
    // Reversed edges count as empty too, so normalize a rectangle dragged backwards before asking.
    // {5, 5, 5, 9} is empty but not null; IsRectNull wants all four edges 0.
    constexpr bool IsRectEmpty() const noexcept { return right <= left || bottom <= top; }
    constexpr bool IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr bool PtInRect(const POINT &p) const noexcept
    {
        // Leaving out right and bottom means that two rectangles sharing an edge never both
        // contain a point. An empty rectangle contains none.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool operator==(const RECT &o) const noexcept
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const RECT &o) const noexcept { return !(*this == o); }
    // The pointer refers to this object itself, so a function taking RECT * writes straight into
    // it. It is never null, so a CRect used as a condition is true even when empty.
    operator RECT *() noexcept { return this; }
    operator const RECT *() const noexcept { return this; }

    void SetRect(int32_t l, int32_t t, int32_t r, int32_t b) noexcept { *this = CRect(l, t, r, b); }
    void SetRectEmpty() noexcept { *this = CRect(); }
    void OffsetRect(int32_t dx, int32_t dy) noexcept
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(const POINT &p) noexcept { OffsetRect(p.x, p.y); }
    // Each side moves, so the width grows by twice dx: {10, 10, 20, 20} inflated by 2 and 3
    // becomes {8, 7, 22, 23}.
    void InflateRect(int32_t dx, int32_t dy) noexcept
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    // Here every side has its own amount, positive meaning outwards; the width grows by l + r.
    void InflateRect(int32_t l, int32_t t, int32_t r, int32_t b) noexcept
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Deflating by more than half the width crosses the edges: {0, 0, 10, 10} by 6 and 0 gives
    // left 6 and right 4. Nothing is clamped, and IsRectEmpty then answers true.
    void DeflateRect(int32_t dx, int32_t dy) noexcept { InflateRect(-dx, -dy); }
    void DeflateRect(int32_t l, int32_t t, int32_t r, int32_t b) noexcept { InflateRect(-l, -t, -r, -b); }
    void NormalizeRect() noexcept
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // The overlap of both; empty (all 0) when they do not overlap.
    bool IntersectRect(const RECT &a, const RECT &b) noexcept
    {
        // The result is built apart before this object is written, so a or b may be this
        // rectangle. {0, 0, 10, 10} with {5, 5, 20, 20} gives {5, 5, 10, 10}; rectangles that only
        // touch give equal edges and so count as not overlapping.
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        *this = r.IsRectEmpty() ? CRect() : r;
        return !IsRectEmpty();
    }
    // The bounding rectangle of both; an empty one does not count.
    bool UnionRect(const RECT &a, const RECT &b) noexcept
    {
        // Both inputs are tested for emptiness first, otherwise an all-zero rectangle would
        // stretch the result to the origin: {0, 0, 0, 0} with {5, 5, 8, 8} stays {5, 5, 8, 8}. Two
        // empty inputs give all zeros and false.
        const CRect ra(a), rb(b);
        if (ra.IsRectEmpty())
            *this = rb.IsRectEmpty() ? CRect() : rb;
        else if (rb.IsRectEmpty())
            *this = ra;
        else
            *this = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                          std::max(a.bottom, b.bottom));
        return !IsRectEmpty();
    }
};

// A GDI-style world transform: x' = x eM11 + y eM21 + eDx, y' = x eM12 + y eM22 + eDy.
struct XFORM
{
    // There are no default values, so fill all six. The identity has eM11 and eM22 at 1 and the
    // rest at 0; with both at 2 and eDx at 10, the point (3, 4) maps to (16, 8).
    float eM11, eM12, eM21, eM22, eDx, eDy;
};

struct LOGBRUSH
{
    UINT lbStyle;
    COLORREF lbColor;
    // Wide enough for a handle: an HS_ number for BS_HATCHED, a bitmap handle for BS_PATTERN.
    uintptr_t lbHatch;
};

struct TEXTMETRICW
{
    int32_t tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth, tmMaxCharWidth,
        tmWeight, tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
    wchar_t tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar;
    BYTE tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily, tmCharSet;
};

struct BITMAP
{
    // bmWidthBytes is the step from one row to the next and may include padding, so do not derive
    // it from bmWidth: five 24-bit pixels need 15 bytes but commonly take 16.
    int32_t bmType, bmWidth, bmHeight, bmWidthBytes;
    uint16_t bmPlanes, bmBitsPixel;
    void *bmBits;
};

// Colours of gradient vertices: 16 bits per channel, the byte in the high 8 bits.
struct TRIVERTEX
{
    int32_t x, y;
    // A byte channel has to be shifted up by 8: 0x80 is stored as 0x8000. Storing it unshifted
    // gives almost black.
    uint16_t Red, Green, Blue, Alpha;
};
struct GRADIENT_RECT
{
    // Indices into the array of TRIVERTEX records passed along with it, not coordinates.
    uint32_t UpperLeft, LowerRight;
};
struct GRADIENT_TRIANGLE
{
    uint32_t Vertex1, Vertex2, Vertex3;
};

struct BLENDFUNCTION
{
    // SourceConstantAlpha fades the whole source, 255 leaving it as it is. AC_SRC_ALPHA belongs in
    // AlphaFormat and expects colours already multiplied by their alpha.
    BYTE BlendOp, BlendFlags, SourceConstantAlpha, AlphaFormat;
};

// Pen styles; the first six are also the line styles of stored map styles.
inline constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
                     PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0xF;
// Style, end cap, join and type share one number, each in its own hex digit. PS_GEOMETRIC,
// PS_JOIN_MITER, PS_ENDCAP_FLAT and PS_DASH combine to 0x12201. The round forms are 0, so mask a
// field and compare it rather than testing a bit.
inline constexpr int PS_ENDCAP_ROUND = 0, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00;
inline constexpr int PS_JOIN_ROUND = 0, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000;
inline constexpr int PS_COSMETIC = 0, PS_GEOMETRIC = 0x10000, PS_TYPE_MASK = 0xF0000;

// BS_NULL and BS_HOLLOW are one number, so a switch can hold only one of them.
inline constexpr UINT BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3;
inline constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
                     HS_DIAGCROSS = 5;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
                     NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
                     SYSTEM_FONT = 13, DEFAULT_GUI_FONT = 17;

// These groups of modes reuse the same small numbers as plain ints: TRANSPARENT, ALTERNATE and
// BLACKONWHITE are all 1, so the compiler does not notice a mode given to the wrong setter.
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
inline constexpr int ALTERNATE = 1, WINDING = 2;
inline constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;
inline constexpr int GM_COMPATIBLE = 1, GM_ADVANCED = 2;
// Points multiply from the left in XFORM's formula, so a left multiply applies the new transform
// before the current one and a right multiply applies it after.
inline constexpr int MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3;

// The number less 1 is a truth table whose bit index is 2 * pen + destination. R2_COPYPEN gives
// 12, binary 1100, set just where the pen is 1; R2_XORPEN gives 6, binary 0110, set where the two
// differ.
inline constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
                     R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
                     R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;

// Ternary raster operations: bits 16-23 are the truth table over pattern, source and destination.
inline constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                       SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6,
                       MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021,
                       PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042,
                       WHITENESS = 0x00FF0062;

inline constexpr BYTE AC_SRC_OVER = 0, AC_SRC_ALPHA = 1;
inline constexpr UINT DIB_RGB_COLORS = 0;
// Consecutive numbers, not flags. The two RECT modes read GRADIENT_RECT records, the triangle mode
// GRADIENT_TRIANGLE ones.
inline constexpr UINT GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1, GRADIENT_FILL_TRIANGLE = 2;

// DT_TOP and DT_LEFT are 0 and cannot be tested as bits; they hold when the other alignments of
// their direction are absent. DT_VCENTER and DT_BOTTOM take effect together with DT_SINGLELINE.
inline constexpr UINT DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
                      DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80,
                      DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
                      DT_INTERNAL = 0x1000, DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000,
                      DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000, DT_RTLREADING = 0x20000,
                      DT_WORD_ELLIPSIS = 0x40000, DT_NOFULLWIDTHCHARBREAK = 0x80000, DT_HIDEPREFIX = 0x100000,
                      DT_PREFIXONLY = 0x200000;

inline constexpr UINT ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4;
// TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM. Mask with 6 or 24 and
// compare the whole field, or centred text passes for right-aligned.
inline constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0,
                      TA_BOTTOM = 8, TA_BASELINE = 24;

// Region combination and results.
inline constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
// NULLREGION is a success with an empty area, so a non-zero answer does not mean there is
// something to draw.
inline constexpr int RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;

// Device capabilities.
inline constexpr int HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, LOGPIXELSX = 88, LOGPIXELSY = 90;

// Font weights and character sets.
inline constexpr int FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
                     FW_SEMIBOLD = 600, FW_BOLD = 700, FW_HEAVY = 900;
// A zeroed character set means ANSI_CHARSET, not DEFAULT_CHARSET.
inline constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SHIFTJIS_CHARSET = 128;

// Image lists.
inline constexpr UINT ILC_MASK = 0x1, ILC_COLOR = 0, ILC_COLOR4 = 0x4, ILC_COLOR8 = 0x8, ILC_COLOR16 = 0x10,
                      ILC_COLOR24 = 0x18, ILC_COLOR32 = 0x20;
// ILD_FOCUS and ILD_SELECTED are the same bits as the two blends, so the pairs cannot be told
// apart.
inline constexpr UINT ILD_NORMAL = 0, ILD_TRANSPARENT = 0x1, ILD_BLEND25 = 0x2, ILD_FOCUS = 0x2,
                      ILD_BLEND50 = 0x4, ILD_SELECTED = 0x4, ILD_MASK = 0x10;
} // namespace platform::ui
