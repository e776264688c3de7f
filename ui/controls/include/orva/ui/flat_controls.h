// Flat controls: combo box, edit, spin buttons and static text without 3-D borders, with a thin
// frame that lights up while the pointer is over the control or it (or a child) has the focus,
// in the colours of the system colour record.
//
// The template base keeps a state word: bit 0 hover, bit 1 focus, bits 8 and up the states of
// child windows shifted by 8. Only a change between zero and non-zero counts as a change of the
// control's active look.
#pragma once

#include <orva/ui/control_base.h>
#include <orva/ui/edit_ctrl.h>
#include <orva/ui/window_utils.h>

namespace ORVA
{
template <class T> class CORVAFlatControl_Base : public T
{
public:
    static constexpr int kHover = 1;
    static constexpr int kFocus = 2;

    using T::T;

    int dpi() const noexcept { return m_dpi; }
    int state() const noexcept { return m_state; }
    // Hover, focus or an active child.
    bool IsHovering() const noexcept { return m_state != 0; }
    // The state becomes (state without clear) with set; true when it changed between zero and
    // non-zero.
    virtual bool OnStateChange(int clear, int set)
    {
        const int before = m_state;
        m_state = (m_state & ~clear) | set;
        return (before != 0) != (m_state != 0);
    }
    bool OnChildStateChange(int clear, int set) { return OnStateChange(clear << 8, set << 8); }

    void PreSubclassWindow() override
    {
        T::PreSubclassWindow();
        m_dpi = GetDPI(this->m_hWnd);
    }

    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override
    {
        switch (message)
        {
        case platform::WM_CREATE:
            m_dpi = GetDPI(this->m_hWnd);
            break;
        case platform::WM_MOUSEMOVE:
            if ((m_state & kHover) == 0)
            {
                SetTracking();
                OnStateChange(0, kHover);
            }
            break;
        case platform::WM_MOUSELEAVE:
            if ((m_state & kHover) != 0)
                OnStateChange(kHover, 0);
            if (result != nullptr)
                *result = 0;
            return true;
        case platform::WM_SETFOCUS:
            if ((m_state & kFocus) == 0)
                OnStateChange(0, kFocus);
            break;
        case platform::WM_KILLFOCUS:
            if ((m_state & kFocus) != 0)
                OnStateChange(kFocus, 0);
            break;
        default:
            break;
        }
        return T::OnWndMsg(message, wparam, lparam, result);
    }

protected:
    void SetTracking()
    {
        platform::ui::TRACKMOUSEEVENT request;
        request.dwFlags = platform::TME_LEAVE;
        request.hwndTrack = this->m_hWnd;
        TrackMouseEvent(&request);
    }

    int m_state = 0;
    int m_dpi = 96;
};

// Repaints when the control's active look changes.
template <class T> class CORVAFlatControl : public CORVAFlatControl_Base<T>
{
public:
    using CORVAFlatControl_Base<T>::CORVAFlatControl_Base;

    bool OnStateChange(int clear, int set) override
    {
        const bool changed = CORVAFlatControl_Base<T>::OnStateChange(clear, set);
        if (changed && this->m_hWnd != nullptr)
            this->InvalidateRect(nullptr, false);
        return changed;
    }
};

// A child window of a flat control that reports its state to its parent control first.
template <class T, class Parent> class CORVAFlatControlChild : public CORVAFlatControl_Base<T>
{
public:
    using CORVAFlatControl_Base<T>::CORVAFlatControl_Base;

    bool OnStateChange(int clear, int set) override
    {
        if (auto *parent = dynamic_cast<Parent *>(this->GetParent()))
            parent->OnStateChange(clear << 8, set << 8);
        return CORVAFlatControl_Base<T>::OnStateChange(clear, set);
    }
};

class CORVAFlatSpinButtonCtrl;

class CORVAFlatComboBox : public CORVACtrl_Base<CORVAFlatControl<CComboBox>>
{
public:
    explicit CORVAFlatComboBox(bool plain_edit = false) : m_plain_edit(plain_edit) {}

    bool PreCreateWindow(CREATESTRUCTW &cs) override;
    void OnInitOnce() override;
    bool is_dropped() const noexcept { return m_dropped; }
    CORVAFlatControlChild<CORVAEditCtrl, CORVAFlatComboBox> &edit_field() noexcept { return m_edit; }

    void drawButton(CDC &dc, const CRect &rect, bool active);
    void DrawItem(platform::ui::DRAWITEMSTRUCT *item) override;
    void MeasureItem(platform::ui::MEASUREITEMSTRUCT *measure) override;
    // The text height of the window's parent's font (the window's own without a parent).
    static void measureItem(CWnd &window, platform::ui::MEASUREITEMSTRUCT *measure);
    int CompareItem(const void *) override { return 0; }

    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    void paint();

    bool m_dropped = false;
    bool m_plain_edit;
    CORVAFlatControlChild<CORVAEditCtrl, CORVAFlatComboBox> m_edit;
    platform::ui::CBrush m_brush;
    COLORREF m_brush_color = 0xFFFFFFFF;
};

class CORVAFlatEditCtrl : public CORVAFlatControl<CORVAEditCtrl>
{
public:
    CORVAFlatEditCtrl() = default;
    ~CORVAFlatEditCtrl() override;

    // Links the flat look to a spin (one to one; null unlinks).
    void SetBuddySpin(CORVAFlatSpinButtonCtrl *spin);
    CORVAFlatSpinButtonCtrl *GetBuddySpin() const noexcept { return link_valid() ? m_spin : nullptr; }
    // The frame recalculated and painted again.
    void OnFrameChanged();
    // Whether the frame is drawn hot: enabled and this or the buddy spin active.
    bool frame_active() const;
    // The frame's look as the non-client painting draws it: frame and fill colours.
    void frame_colours(COLORREF &frame, COLORREF &fill) const;

    bool OnStateChange(int clear, int set) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

protected:
    void FrameChanged();

private:
    friend class CORVAFlatSpinButtonCtrl;
    bool link_valid() const noexcept { return m_spin != kChanging; }
    static inline CORVAFlatSpinButtonCtrl *const kChanging = reinterpret_cast<CORVAFlatSpinButtonCtrl *>(~uintptr_t{0});
    void paint_frame();
    CORVAFlatSpinButtonCtrl *m_spin = nullptr;
};

class CORVAFlatSpinButtonCtrl : public CORVAFlatControl<CSpinButtonCtrl>
{
public:
    CORVAFlatSpinButtonCtrl() = default;
    ~CORVAFlatSpinButtonCtrl() override;

    void SetBuddyEdit(CORVAFlatEditCtrl *edit);
    CORVAFlatEditCtrl *GetBuddyEdit() const noexcept { return link_valid() ? m_edit : nullptr; }
    void OnFrameChanged();
    bool frame_active() const;

    bool OnStateChange(int clear, int set) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

protected:
    void FrameChanged();

private:
    friend class CORVAFlatEditCtrl;
    bool link_valid() const noexcept { return m_edit != kChanging; }
    static inline CORVAFlatEditCtrl *const kChanging = reinterpret_cast<CORVAFlatEditCtrl *>(~uintptr_t{0});
    void paint();
    CORVAFlatEditCtrl *m_edit = nullptr;
};

// A static drawn flat: the face colour and the text in the button text colour, laid out by the
// text type it was created with.
class CORVAFlatStatic : public CStatic
{
public:
    CORVAFlatStatic() = default;
    bool PreCreateWindow(CREATESTRUCTW &cs) override;
    void PreSubclassWindow() override;
    void DrawItem(platform::ui::DRAWITEMSTRUCT *item) override;
    uint32_t initial_type() const noexcept { return m_initial_type; }

private:
    void take_style(uint32_t style);
    uint32_t m_initial_type = 0;
};
} // namespace ORVA
