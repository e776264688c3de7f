// A label that paints one line of text on a coloured plate and keeps the painted picture, so
// that repaints only copy it. It keeps its text itself, and the mouse passes through it to the
// window beneath.
#pragma once

#include <orva/ui/drawing_contexts.h>
#include <orva/ui/wnd.h>

#include <orva/string_type.h>

namespace ORVA
{
class CORVAStaticPlate : public CWnd
{
public:
    // Bits 0-1: DT_LEFT, DT_CENTER or DT_RIGHT.
    static constexpr int kAlignMask = 0x3;
    // Button face with a shadow frame.
    static constexpr int kButtonPlate = 0x20000000;
    // Window colour without a frame.
    static constexpr int kWindowPlate = 0x10000000;

    CORVAStaticPlate() = default;

    // The default window class; the plate's text is set by SetWindowTextW or WM_SETTEXT only.
    int Create(const wchar_t *window_name, uint32_t style, const RECT &rect, CWnd *parent, unsigned id);
    void SetWindowTextW(const wchar_t *text);
    // At most size - 1 characters and a terminating zero; the count copied.
    int GetWindowTextW(wchar_t *buffer, int size) const;
    void GetWindowTextW(CString &text) const { text = m_text; }
    int GetWindowTextLengthW() const noexcept { return m_text.GetLength(); }
    void SetStyle(int style);
    int GetStyle() const noexcept { return m_style; }
    // Marks the cache invalid and invalidates the window.
    void Invalidate();
    // The text in the rectangle, aligned by the style, centred vertically on one line.
    virtual void PaintText(CDC &dc, const CRect &rect);

    // How often the cache was painted, for the owners that measure it.
    int cache_paints() const noexcept { return m_cache_paints; }

    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    void paint();
    void paint_cache(const CRect &rect);

    CString m_text;
    CORVAScreenDC m_cache;
    bool m_cache_valid = false;
    int m_style = 0;
    int m_cache_paints = 0;
};
} // namespace ORVA
