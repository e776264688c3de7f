// The records that window messages carry by pointer: the queued message, accelerator entries,
// the creation record of WM_NCCREATE/WM_CREATE, and the notification and item records of the
// standard controls. Field names and layouts follow the platform the user interface was first
// written for, so handlers read them as they always have; text is wide (wchar_t).
#pragma once

#include <platform/gdi_records.h>
#include <platform/win32_codes.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::ui
{
using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::POINT;
using platform::RECT;
using platform::WPARAM;

// A message as the queue holds it.
struct MSG
{
    HWND hwnd = nullptr;
    unsigned message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t time = 0;
    POINT pt{0, 0};
};

// One accelerator: flags (FVIRTKEY, FSHIFT, FCONTROL, FALT), key (virtual key or character) and the
// command it sends.
struct ACCEL
{
    uint8_t fVirt = 0;
    uint16_t key = 0;
    uint16_t cmd = 0;
};

// The creation record; WM_NCCREATE and WM_CREATE carry its address in LPARAM.
struct CREATESTRUCTW
{
    void *lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    // For a child window: its id, as the platform passes it in the menu field.
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    int32_t style = 0;
    const wchar_t *lpszName = nullptr;
    const wchar_t *lpszClass = nullptr;
    uint32_t dwExStyle = 0;
};

// WM_GETMINMAXINFO: the sizes a top-level window may take.
struct MINMAXINFO
{
    POINT ptReserved{0, 0};
    POINT ptMaxSize{0, 0};
    POINT ptMaxPosition{0, 0};
    POINT ptMinTrackSize{0, 0};
    POINT ptMaxTrackSize{0, 0};
};

// WM_WINDOWPOSCHANGING (a handler may change the fields) and WM_WINDOWPOSCHANGED.
struct WINDOWPOS
{
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    unsigned flags = 0;
};

// Files dropped on a window (WM_DROPFILES): the paths, as the backend hands them over.
struct drop_tag
{
    std::vector<std::wstring> paths;
};
using HDROP = drop_tag *;

// The head of every WM_NOTIFY record.
struct NMHDR
{
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    unsigned code = 0;
};

struct SCROLLINFO
{
    unsigned cbSize = sizeof(SCROLLINFO);
    unsigned fMask = 0;
    int nMin = 0;
    int nMax = 0;
    unsigned nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// List views.
inline wchar_t *const LPSTR_TEXTCALLBACKW = reinterpret_cast<wchar_t *>(-1);
struct LVITEMW
{
    unsigned mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    unsigned state = 0;
    unsigned stateMask = 0;
    wchar_t *pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
    int iIndent = 0;
};
struct LVCOLUMNW
{
    unsigned mask = 0;
    int fmt = 0;
    int cx = 0;
    wchar_t *pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
};
struct LVFINDINFOW
{
    unsigned flags = 0;
    const wchar_t *psz = nullptr;
    LPARAM lParam = 0;
};
struct LVHITTESTINFO
{
    POINT pt{0, 0};
    unsigned flags = 0;
    int iItem = -1;
    int iSubItem = 0;
    int iGroup = 0;
};
// Compares two items: their data (LVM_SORTITEMS) or indices (LVM_SORTITEMSEX), then the caller's value.
using PFNLVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sort);
struct NMLISTVIEW
{
    NMHDR hdr;
    int iItem = 0;
    int iSubItem = 0;
    unsigned uNewState = 0;
    unsigned uOldState = 0;
    unsigned uChanged = 0;
    POINT ptAction{0, 0};
    LPARAM lParam = 0;
};
struct NMLVKEYDOWN
{
    NMHDR hdr;
    uint16_t wVKey = 0;
    unsigned flags = 0;
};
struct NMLVDISPINFOW
{
    NMHDR hdr;
    LVITEMW item;
};
struct NMLVCACHEHINT
{
    NMHDR hdr;
    int iFrom = 0;
    int iTo = 0;
};
struct NMLVODSTATECHANGE
{
    NMHDR hdr;
    int iFrom = 0;
    int iTo = 0;
    unsigned uNewState = 0;
    unsigned uOldState = 0;
};

// Tree views.
struct TVITEMW
{
    unsigned mask = 0;
    HTREEITEM hItem = nullptr;
    unsigned state = 0;
    unsigned stateMask = 0;
    wchar_t *pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
};
struct TVINSERTSTRUCTW
{
    HTREEITEM hParent = nullptr;
    HTREEITEM hInsertAfter = nullptr;
    TVITEMW item;
};
struct TVHITTESTINFO
{
    POINT pt{0, 0};
    unsigned flags = 0;
    HTREEITEM hItem = nullptr;
};
using PFNTVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sort);
struct TVSORTCB
{
    HTREEITEM hParent = nullptr;
    PFNTVCOMPARE lpfnCompare = nullptr;
    LPARAM lParam = 0;
};
struct NMTREEVIEWW
{
    NMHDR hdr;
    unsigned action = 0;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag{0, 0};
};
struct NMTVDISPINFOW
{
    NMHDR hdr;
    TVITEMW item;
};
// Sent as TVN_ITEMCHANGEDW when an item's state bits change.
struct NMTVITEMCHANGE
{
    NMHDR hdr;
    unsigned uChanged = 0;
    HTREEITEM hItem = nullptr;
    unsigned uStateNew = 0;
    unsigned uStateOld = 0;
    LPARAM lParam = 0;
};

// Tab controls.
struct TCITEMW
{
    unsigned mask = 0;
    unsigned dwState = 0;
    unsigned dwStateMask = 0;
    wchar_t *pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};
struct TCHITTESTINFO
{
    POINT pt{0, 0};
    unsigned flags = 0;
};

// Up-down controls.
struct NMUPDOWN
{
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};
struct UDACCEL
{
    unsigned nSec = 0;
    unsigned nInc = 0;
};

// Date-time pickers.
struct SYSTEMTIME
{
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};
struct NMDATETIMECHANGE
{
    NMHDR nmhdr;
    uint32_t dwFlags = 0;
    SYSTEMTIME st;
};
// A callback field ("X" runs of the format) asks its parent for its text, its widest size and
// what a key does to the value; pszFormat is the run of X characters that names the field. The
// wide and narrow forms differ only in their character type.
template <class Char> struct nm_datetime_format
{
    NMHDR nmhdr;
    const Char *pszFormat = nullptr;
    SYSTEMTIME st;
    const Char *pszDisplay = nullptr;
    Char szDisplay[64] = {};
};
template <class Char> struct nm_datetime_format_query
{
    NMHDR nmhdr;
    const Char *pszFormat = nullptr;
    SIZE szMax{0, 0};
};
template <class Char> struct nm_datetime_wm_keydown
{
    NMHDR nmhdr;
    int nVirtKey = 0;
    const Char *pszFormat = nullptr;
    SYSTEMTIME st;
};
using NMDATETIMEFORMATW = nm_datetime_format<wchar_t>;
using NMDATETIMEFORMATA = nm_datetime_format<char>;
using NMDATETIMEFORMATQUERYW = nm_datetime_format_query<wchar_t>;
using NMDATETIMEFORMATQUERYA = nm_datetime_format_query<char>;
using NMDATETIMEWMKEYDOWNW = nm_datetime_wm_keydown<wchar_t>;
using NMDATETIMEWMKEYDOWNA = nm_datetime_wm_keydown<char>;

// Tooltips.
struct TOOLINFOW
{
    unsigned cbSize = sizeof(TOOLINFOW);
    unsigned uFlags = 0;
    HWND hwnd = nullptr;
    UINT_PTR uId = 0;
    RECT rect{0, 0, 0, 0};
    HINSTANCE hinst = nullptr;
    wchar_t *lpszText = nullptr;
    LPARAM lParam = 0;
};
// TTN_GETDISPINFOW: the tool's window fills szText or points lpszText at its text.
struct NMTTDISPINFOW
{
    NMHDR hdr;
    wchar_t *lpszText = nullptr;
    wchar_t szText[80] = {};
    HINSTANCE hinst = nullptr;
    unsigned uFlags = 0;
    LPARAM lParam = 0;
};
// Custom drawing of list and tree views: the stage, the drawing context, the item's rectangle,
// handle and item data; a tree adds its colours and the item's level.
struct dc_object;
struct NMCUSTOMDRAW
{
    NMHDR hdr;
    uint32_t dwDrawStage = 0;
    dc_object *hdc = nullptr;
    RECT rc{};
    uintptr_t dwItemSpec = 0;
    unsigned uItemState = 0;
    LPARAM lItemlParam = 0;
};
// A list view's custom drawing adds its colours and the sub-item being drawn.
struct NMLVCUSTOMDRAW
{
    NMCUSTOMDRAW nmcd;
    COLORREF clrText = 0;
    COLORREF clrTextBk = 0;
    int iSubItem = 0;
};
// NM_CLICK and the item activations of a list view: the row and sub-item under the point.
struct NMITEMACTIVATE
{
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    unsigned uNewState = 0;
    unsigned uOldState = 0;
    unsigned uChanged = 0;
    POINT ptAction{0, 0};
    LPARAM lParam = 0;
    unsigned uKeyFlags = 0;
};
struct NMTVCUSTOMDRAW
{
    NMCUSTOMDRAW nmcd;
    COLORREF clrText = 0;
    COLORREF clrTextBk = 0;
    int iLevel = 0;
};

// WM_DRAWITEM: what an owner-drawn control asks its owner (or, reflected, itself) to draw.
struct DRAWITEMSTRUCT
{
    unsigned CtlType = 0;
    unsigned CtlID = 0;
    unsigned itemID = 0;
    unsigned itemAction = 0;
    unsigned itemState = 0;
    HWND hwndItem = nullptr;
    // The device context (platform::ui::HDC) to draw into.
    void *hDC = nullptr;
    RECT rcItem{0, 0, 0, 0};
    UINT_PTR itemData = 0;
};

// WM_MEASUREITEM: the owner of an owner-drawn control answers the item's size.
struct MEASUREITEMSTRUCT
{
    unsigned CtlType = 0;
    unsigned CtlID = 0;
    unsigned itemID = 0;
    unsigned itemWidth = 0;
    unsigned itemHeight = 0;
    UINT_PTR itemData = 0;
};

// WM_STYLECHANGING and WM_STYLECHANGED carry the old and new styles; a WM_STYLECHANGING handler
// may change the new one.
struct STYLESTRUCT
{
    uint32_t styleOld = 0;
    uint32_t styleNew = 0;
};

// TrackMouseEvent: WM_MOUSELEAVE once the pointer leaves the window.
struct TRACKMOUSEEVENT
{
    uint32_t cbSize = sizeof(TRACKMOUSEEVENT);
    uint32_t dwFlags = 0;
    HWND hwndTrack = nullptr;
    uint32_t dwHoverTime = 0;
};
} // namespace platform::ui
