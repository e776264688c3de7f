// The popup property panel shown modally next to a point or a rectangle, which ends as soon as
// the user clicks outside it.
#pragma once

#include <orva/ui/control_base.h>
#include <orva/ui/dialog.h>

#include <vector>

namespace ORVA
{
class CORVAPropertyPanel : public CORVASyncActiveWnd<CORVADialog>
{
public:
    CORVAPropertyPanel(const POINT &pt, CWnd *parent);
    CORVAPropertyPanel(const RECT &rc, int beside, CWnd *parent);

    intptr_t DoModal() override;
    platform::ui::COLORREF GetBackColor() const;
    // True when the panel was not cancelled and the click that ended it lies outside rc.
    bool is_prop_lost_focus(const CRect &rc) const;
    CPoint last_point() const noexcept { return m_last_point; }
    int dpi() const noexcept { return m_dpi; }
    bool cancelled() const noexcept { return m_cancelled; }
    // Does nothing: the compositor draws any shadow, there is no shadow window to keep below.
    void FixSysShadow() {}

    // The in-memory template: WS_POPUP | WS_BORDER | DS_SETFONT, 200 x 100 dialog units, class
    // "CORVAPropertyPanel", font 9 "MS UI Gothic".
    static const std::vector<unsigned char> &panel_template();
    static constexpr const wchar_t *class_name = L"CORVAPropertyPanel";

protected:
    virtual CSize calc_win_size() = 0;
    virtual void on_initdialog() {}
    virtual void on_activate(unsigned state, CWnd *other, bool minimized)
    {
        (void)state, (void)other, (void)minimized;
    }
    virtual void on_lbuttondown(unsigned flags, CPoint point) { (void)flags, (void)point; }
    virtual void on_lbuttonup(unsigned flags, CPoint point) { (void)flags, (void)point; }
    virtual void on_mousemove(unsigned flags, CPoint point) { (void)flags, (void)point; }
    virtual void on_paint(platform::ui::CDC &dc) { (void)dc; }
    virtual void lbuttondown_end(unsigned flags, CPoint point);

    bool OnInitDialog() override;
    void OnCancel() override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    void init_dpi(CWnd *parent);
    bool m_cancelled = false;
    int m_dpi = 96;
    CPoint m_pos;
    CRect m_anchor;
    bool m_by_point = false;
    int m_beside = 0;
    CPoint m_last_point{0, 0};
};
} // namespace ORVA
