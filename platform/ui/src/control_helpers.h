// Pieces that several control models share (inside the user-interface core).
#pragma once

#include <platform/ui/controls.h>

#include <algorithm>
#include <string>

namespace platform::ui::detail
{
// Paints a static, an edit or a picker's field: the background and text colours the parent
// answers to colour_message (the fallback system colour when it gives no brush), then the text
// (the window's own unless shown is given) laid out by the window's style; an owner-drawn static
// asks its parent to draw instead.
void paint_text_control(window_table &table, HWND window, unsigned colour_message, int fallback_colour,
                        const std::wstring *shown = nullptr);

// Copies a text into a caller's buffer of `size` units, cut to fit and terminated; nothing for no
// buffer, a text-callback marker or a size under 1.
inline void copy_to_buffer(const std::wstring &text, wchar_t *buffer, int size)
{
    if (buffer == nullptr || buffer == LPSTR_TEXTCALLBACKW || size <= 0)
        return;
    const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = L'\0';
}

// The keyboard and focus answers of the common controls (list and tree views): arrows and
// characters are theirs, and focus changes go to the parent as NM_SETFOCUS and NM_KILLFOCUS.
// False when the message is none of these.
inline bool common_control_focus(HWND window, unsigned message, LRESULT &answer)
{
    if (message == WM_GETDLGCODE)
    {
        answer = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return true;
    }
    if (message != WM_SETFOCUS && message != WM_KILLFOCUS)
        return false;
    NMHDR header;
    send_notify(window, header, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
    answer = 0;
    return true;
}
// Takes the fields of `info` its mask names into `kept`; the page is at most the range, and the
// position stays inside the range less the page. The new position.
inline int apply_scroll_info(SCROLLINFO &kept, const SCROLLINFO &info)
{
    if ((info.fMask & SIF_RANGE) != 0)
    {
        kept.nMin = info.nMin;
        kept.nMax = info.nMax;
    }
    if ((info.fMask & SIF_PAGE) != 0)
        kept.nPage = std::min<unsigned>(info.nPage, static_cast<unsigned>(std::max(kept.nMax - kept.nMin + 1, 0)));
    if ((info.fMask & SIF_POS) != 0)
        kept.nPos = info.nPos;
    // The native bar tells the thumb's whole position while it is dragged this way.
    if ((info.fMask & SIF_TRACKPOS) != 0)
        kept.nTrackPos = info.nTrackPos;
    const int top = kept.nMax - std::max(static_cast<int>(kept.nPage) - 1, 0);
    kept.nPos = std::clamp(kept.nPos, kept.nMin, std::max(kept.nMin, top));
    return kept.nPos;
}

// Copies the fields the mask of `info` names out of `kept`.
inline void read_scroll_info(const SCROLLINFO &kept, SCROLLINFO &info)
{
    if ((info.fMask & SIF_RANGE) != 0)
    {
        info.nMin = kept.nMin;
        info.nMax = kept.nMax;
    }
    if ((info.fMask & SIF_PAGE) != 0)
        info.nPage = kept.nPage;
    if ((info.fMask & SIF_POS) != 0)
        info.nPos = kept.nPos;
    if ((info.fMask & SIF_TRACKPOS) != 0)
        info.nTrackPos = kept.nTrackPos;
}
} // namespace platform::ui::detail
