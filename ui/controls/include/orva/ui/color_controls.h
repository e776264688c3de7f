// A static text and an edit box with colours of their own: fixed text and background colours,
// or a background that follows the system colours (a grey between the window and face colours,
// or the toolbar's icon-bar colour). They answer the colour question their window asks its
// parent (WM_CTLCOLOR..., reflected to them).
#pragma once

#include <orva/ui/controls.h>

#include <platform/ui/dc_types.h>

#include <algorithm>

namespace ORVA
{
using platform::ui::COLORREF;

// Per channel (window x (100 - percent) + face x percent) / 100 of the system colours.
COLORREF get_half_gray_color(int percent);
// The icon-bar (toolbar background) colour of the system colour record.
COLORREF get_iconbar_color();

template <class T> class CORVAColorCtl_Base : public T
{
public:
    static constexpr COLORREF kNotSet = 0xFFFFFFFF;

    explicit CORVAColorCtl_Base(COLORREF text = kNotSet, COLORREF back = kNotSet, int half_gray = -1)
        : m_text_color(text), m_back_color(back), m_half_gray(std::clamp(half_gray, -1, 100))
    {
    }

    // Takes effect at the next paint.
    void set_fore_color(COLORREF colour) noexcept { m_text_color = colour; }
    void set_back_color(COLORREF colour)
    {
        if (colour == m_back_color)
            return;
        m_back_color = colour;
        m_brush.DeleteObject();
    }
    // -1 (off) to 100; repaints when it changed.
    void set_half_gray(int percent)
    {
        percent = std::clamp(percent, -1, 100);
        if (percent == m_half_gray)
            return;
        m_half_gray = percent;
        if (this->m_hWnd != nullptr)
            this->Invalidate(false);
    }
    void set_is_toolbar(bool toolbar)
    {
        if (toolbar == m_toolbar)
            return;
        m_toolbar = toolbar;
        if (this->m_hWnd != nullptr)
            this->Invalidate(false);
    }
    COLORREF get_fore_color() const noexcept { return m_text_color; }
    COLORREF get_back_color() const noexcept { return m_back_color; }
    int get_half_gray() const noexcept { return m_half_gray; }
    bool is_toolbar() const noexcept { return m_toolbar; }

    // The colour answer: the fallback is the default handling's brush.
    platform::ui::HBRUSH CtlColor(platform::ui::CDC *dc, unsigned kind, platform::ui::HBRUSH fallback)
    {
        (void)kind;
        if (m_text_color != kNotSet)
            dc->SetTextColor(m_text_color);
        if (m_half_gray >= 0 || m_toolbar)
            set_back_color(m_half_gray >= 0 ? get_half_gray_color(m_half_gray) : get_iconbar_color());
        if (m_back_color == kNotSet)
            return fallback;
        dc->SetBkColor(m_back_color);
        if (m_brush.GetSafeHandle() == nullptr)
            m_brush.CreateSolidBrush(m_back_color);
        return static_cast<platform::ui::HBRUSH>(m_brush.GetSafeHandle());
    }

    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override
    {
        if (message < platform::WM_CTLCOLORMSGBOX || message > platform::WM_CTLCOLORSTATIC)
            return T::OnChildNotify(message, wparam, lparam, result);
        platform::ui::CDC *dc = platform::ui::CDC::FromHandle(reinterpret_cast<platform::ui::HDC>(wparam));
        const LRESULT fallback = this->DefWindowProc(message, wparam, lparam);
        platform::ui::HBRUSH brush =
            dc != nullptr ? CtlColor(dc, message - platform::WM_CTLCOLORMSGBOX,
                                     reinterpret_cast<platform::ui::HBRUSH>(fallback))
                          : reinterpret_cast<platform::ui::HBRUSH>(fallback);
        if (result != nullptr)
            *result = reinterpret_cast<LRESULT>(brush);
        return true;
    }

private:
    COLORREF m_text_color;
    COLORREF m_back_color;
    platform::ui::CBrush m_brush;
    int m_half_gray;
    bool m_toolbar = false;
};

class CORVAColorStatic : public CORVAColorCtl_Base<CStatic>
{
public:
    CORVAColorStatic() : CORVAColorCtl_Base<CStatic>(kNotSet, kNotSet, -1) {}
    CORVAColorStatic(COLORREF text, COLORREF back, int half_gray) : CORVAColorCtl_Base<CStatic>(text, back, half_gray)
    {
    }
};

class CORVAColorEdit : public CORVAColorCtl_Base<CEdit>
{
public:
    CORVAColorEdit() : CORVAColorCtl_Base<CEdit>(kNotSet, kNotSet, -1) {}
    CORVAColorEdit(COLORREF text, COLORREF back, int half_gray) : CORVAColorCtl_Base<CEdit>(text, back, half_gray) {}
};
} // namespace ORVA
