// The ratio box: a small combo-box-like field for a ratio from 0 to 1 shown as a whole
// percentage, edited in place or with a popup slider; the popup panel base that places itself
// beside an anchor within the work area and closes when it loses the activation; and the popup
// slider.
#pragma once

#include <orva/ui/control_base.h>
#include <orva/ui/edit_ctrl.h>
#include <orva/ui/flat_controls.h>
#include <orva/ui/slider_ctrl.h>

#include <orva/string_type.h>

namespace ORVA
{
class CORVAPopupPanel : public CORVASyncActiveWnd<CWnd>
{
public:
    static constexpr COLORREF kNoColor = 0xFFFFFFFF;

    CORVAPopupPanel();

    // A hidden borderless popup whose client area is the rectangle (screen coordinates).
    bool Create(const CRect &client, CWnd *parent);
    // Shown below the anchor (screen coordinates), or above it when it would reach the work
    // area's bottom; left-aligned with it, or right-aligned when it would reach the right edge.
    void Popup(const CRect &anchor);
    void set_back_color(COLORREF colour) noexcept { m_back_color = colour; }
    COLORREF get_back_color() const noexcept { return m_back_color; }

    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

protected:
    COLORREF m_back_color = kNoColor;
};

class CORVAPopupSlider : public CORVAPopupPanel
{
public:
    CORVAPopupSlider() = default;

    // Where the reports go: wParam 1 with the slider's record when it moved, wParam 0 when the
    // popup closes (low word of lParam: cancelled, high word: closed by the mouse).
    void SetNotifyMessage(CWnd *window, unsigned message) noexcept
    {
        m_notify_wnd = window;
        m_notify_msg = message;
    }
    void SetPos(int position);
    int GetPos() const;
    void SetRange(int minimum, int maximum);
    void SetBackColor(COLORREF colour);
    void NotifyClose(unsigned low, unsigned high);
    CORVASliderCtrl &slider() noexcept { return m_slider; }

    bool PreTranslateMessage(MSG *message) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    LRESULT notify(WPARAM wparam, LPARAM lparam);
    CORVASliderCtrl m_slider;
    CWnd *m_notify_wnd = nullptr;
    unsigned m_notify_msg = 0;
};

// The record of the ratio box's -3000 notification.
struct NMORVARATIO
{
    NMHDR hdr;
    bool tracking = false;
    bool closed_by_mouse = false;
    float value = 0;
};

class CORVARatioCtrl : public CORVAFlatControl<CWnd>
{
public:
    static constexpr int kChanged = -3000;
    static constexpr unsigned kPopupMessage = platform::WM_APP + 1;
    static constexpr unsigned kEditorId = 1000;

    CORVARatioCtrl();
    ~CORVARatioCtrl() override;

    // A visible child "Ratio" of class "ORVARatioCtrl".
    bool Create(const RECT &rect, CWnd *parent, unsigned id);
    void SetLabel(const CString &label);
    // Clamped to 0..1; repaints on a change, notifies nobody.
    void SetValue(float value);
    float GetValue() const noexcept { return m_value; }
    // The width the box needs for the label at the screen's dots per inch.
    static int CalcWidth(const CString &label);

    bool is_editing() const noexcept { return m_editor.m_hWnd != nullptr; }
    bool is_popup_open() const noexcept { return m_popup.m_hWnd != nullptr; }
    CORVAEditCtrl &editor() noexcept { return m_editor; }
    CORVAPopupSlider &popup() noexcept { return m_popup; }
    const CRect &button_rect() const noexcept { return m_button_rect; }
    const CRect &value_rect() const noexcept { return m_value_rect; }
    int hover_part() const noexcept { return m_hover_part; }

    static CString ValueToString(float value);
    static float StringToValue(const wchar_t *text);

    bool PreTranslateMessage(MSG *message) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    void paint();
    void layout(int label_width);
    int label_width();
    void SetSliderValue(float value);
    void StartEdit();
    void EndEdit(bool cancel);
    void StartSlider();
    void EndSlider(bool cancel, bool closed_by_mouse);
    LRESULT OnPopupSlider(WPARAM wparam, LPARAM lparam);
    float NotifyParent(int code, float value, bool tracking, bool closed_by_mouse);
    void set_hover_part(int part);

    CORVAEditCtrl m_editor;
    CRect m_button_rect;
    CRect m_value_rect;
    bool m_guard = false;
    float m_value = 0;
    CString m_label;
    float m_saved = 0;
    CORVAPopupSlider m_popup;
    unsigned char m_hover_part = 0;
};
} // namespace ORVA
