// The library's horizontal slider: a thin sunken bar with one or more house-shaped grippers, each
// moving in a range of its own inside a common range, on a linear or logarithmic scale. Every
// move is reported to the parent (WM_NOTIFY), which may correct or veto it.
#pragma once

#include <orva/ui/wnd.h>

#include <vector>

namespace ORVA
{
class CORVASliderCtrl : public CWnd
{
public:
    static constexpr int kMoved = -2001;
    static constexpr int kMoving = -2002;
    static constexpr int kMoveEnded = -2003;

    enum direction : int
    {
        // Hangs below the bar's centre line and points up.
        dir_up = 1,
        // Stands above the centre line and points down.
        dir_down = 2
    };

    struct gripper_info
    {
        int position;
        int minimum;
        int maximum;
        int step;
        int direction;
    };

    // What the parent gets: for -2002 the proposed change, which it may rewrite (answering
    // non-zero) or leave to the step's snapping (answering 0).
    struct notify_info
    {
        NMHDR hdr;
        uint32_t gripper;
        int position;
        int change;
    };

    CORVASliderCtrl();
    ~CORVASliderCtrl() override;

    // A visible child window "slider" of class "ORVASliderCtrl".
    bool create(const RECT &rect, CWnd *parent, unsigned id);
    bool set_all_range(int minimum, int maximum);
    void get_all_range(int &minimum, int &maximum) const noexcept
    {
        minimum = m_minimum;
        maximum = m_maximum;
    }
    void set_gripper_count(int count);
    int get_gripper_count() const noexcept { return static_cast<int>(m_grippers.size()); }
    bool set_range(int index, int minimum, int maximum, int step);
    bool get_range(int index, int &minimum, int &maximum, int *step = nullptr) const;
    bool set_pos(int index, int position);
    bool get_pos(int index, int &position) const;
    bool set_direction(int index, int direction);
    int get_direction(int index) const;
    void set_log_scale(bool on);
    bool is_log_scale() const noexcept { return m_log_scale; }
    void set_back_color(COLORREF colour) noexcept { m_back_color = colour; }
    COLORREF get_back_color() const noexcept { return m_back_color; }

    // Geometry, open for the owners that place things beside it.
    int get_grip_half_size() const noexcept { return (4 * m_dpi + 48) / 96; }
    CRect get_bar_rect() const;
    // Empty when the control is too narrow.
    CRect get_gripper_rect(int index) const;
    // The gripper under the point (the last one first), -1 for none, -2 when too narrow.
    int hittest(const CPoint &point) const;
    int dragged_gripper() const noexcept { return m_dragged; }

    void PreSubclassWindow() override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    bool too_narrow() const;
    bool setval(int index, int position, bool update_now);
    int notify_parent(int code, int index, int position, int change);
    void notify_end_pos(int index);
    void refresh();
    // The position under x for the dragged gripper.
    int getval(int x) const;
    void end_drag(bool notify);
    void paint();
    void on_button_down(CPoint point);
    void on_mouse_move(unsigned flags, CPoint point);
    void on_key_down(unsigned key);

    int m_minimum = 0;
    int m_maximum = 100;
    int m_dragged = -1;
    int m_keyboard = -1;
    int m_last_x = -1;
    std::vector<gripper_info> m_grippers;
    bool m_log_scale = false;
    HWND m_previous_capture = nullptr;
    COLORREF m_back_color = 0xFFFFFFFF;
    int m_dpi = 96;
};
} // namespace ORVA
