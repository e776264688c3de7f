// A combo-box-like text field on the custom control base: its text is edited in place by an
// edit created on demand, and its drop button asks the parent to open a popup of its own.
#pragma once

#include <orva/ui/edit_ctrl.h>
#include <orva/ui/flat_controls.h>

namespace ORVA
{
// The record of -3500: the edit ended, applied or cancelled.
struct NMORVAPOPUPABLEEDIT
{
    NMHDR hdr;
    bool cancelled = false;
};

class CORVAPopupableEditCtrl : public CORVAFlatControl<CORVAControlBase>
{
public:
    static constexpr int kEditEnded = -3500;
    static constexpr int kButtonClicked = -3501;
    static constexpr unsigned kEditorId = 1;

    CORVAPopupableEditCtrl();
    ~CORVAPopupableEditCtrl() override;

    unsigned GetEditStyle() const noexcept { return m_edit_style; }
    // Extra styles of the editor; ES_CENTER and ES_RIGHT also align the drawn text.
    void SetEditStyle(unsigned style) noexcept { m_edit_style = style; }
    // The parent's popup closed: the button is no longer drawn dropped.
    void EndPopup();

    bool is_editing() const noexcept { return m_editor.m_hWnd != nullptr; }
    bool is_popped_up() const noexcept { return m_popped; }
    CORVAEditCtrl &editor() noexcept { return m_editor; }
    const CRect &button_rect() const noexcept { return m_button_rect; }
    const CRect &text_rect() const noexcept { return m_text_rect; }

    const wchar_t *class_name() const override;
    void draw_control(CORVAMemDC &dc) const override;
    bool on_lbutton_down(unsigned flags, const CPoint &point) override;
    bool on_lbutton_up(unsigned flags, const CPoint &point) override;
    bool on_set_focus(CWnd *old_focus) override;
    bool on_kill_focus(CWnd *new_focus) override;
    bool on_mouse_move(unsigned flags, const CPoint &point) override;
    bool on_setcursor(CWnd *window, unsigned hit_test, unsigned message) override;
    bool OnStateChange(int clear, int set) override;
    bool PreTranslateMessage(MSG *message) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    bool StartEdit();
    void EndEdit(bool cancelled);
    void layout() const;

    CORVAEditCtrl m_editor;
    unsigned m_edit_style = 0;
    mutable int m_hover_part = 0;
    mutable CRect m_button_rect;
    mutable CRect m_text_rect;
    bool m_guard = false;
    bool m_popped = false;
};
} // namespace ORVA
